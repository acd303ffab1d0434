// The gate through the plug-in's binary interface: the built module loaded by the project's host,
// the pattern handed over as a bank chunk, time information answered per block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/program_record.h"
#include "tests/common/test_platform.h"
#include "tests/engine/signal_checks.h"
#include "tools/host/plugin_host.h"

namespace {

std::string pluginPath() { return tm1test::builtPluginPath(); }

TEST(PluginEntry, EighthGateThroughTheBinaryInterface) {
  tm1test::useNoDefaultBank();
  PluginHost host;
  ASSERT_TRUE(host.load(pluginPath())) << host.error();
  const double rate = 48000;
  const int block = 480;
  host.sampleRate = rate;
  host.blockSize = block;

  // The bank with program 0's pattern A as an eighth-note gate, fully wet at unity.
  void* data = nullptr;
  const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
  ASSERT_EQ(size, kBankSize);
  std::vector<ProgramRecord> bank(kNumPrograms);
  std::memcpy(bank.data(), data, kBankSize);
  bank[0].values[kDryWet] = 1.0f;
  bank[0].values[kWetLvl] = 0.5f;
  for (int t = 0; t < kLaneTicks; ++t)
    bank[0].patterns[0].lanes[0][t] = (t / 72) % 2 == 0 ? 1.0f : 0.0f;
  ASSERT_EQ(host.dispatch(effSetChunk, 0, kBankSize, bank.data()), 1);

  host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  host.dispatch(effSetBlockSize, 0, block);
  host.dispatch(effMainsChanged, 0, 1);
  EXPECT_GE(host.wantEventsCalls, 1);

  host.timeInfo = VstTimeInfo{};
  host.timeInfo.tempo = 120;
  host.timeInfo.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  std::vector<float> in(block, 1.0f), left(block), right(block), out;
  for (int done = 0; done < 48000; done += block) {
    host.timeInfo.ppqPos = done * 120.0 / (60.0 * rate);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    host.processReplacing(ins, outs, block);
    out.insert(out.end(), left.begin(), left.end());
    ASSERT_EQ(left, right);
  }
  // Steps of 12000 frames, each edge half way after the smoothing's first frames.
  const int lag =
      static_cast<int>(std::ceil(std::log(0.5) / std::log(1.0 - referenceCoeff(rate)))) - 1;
  std::vector<int> opens = crossings(out, 0.5f, true), closes = crossings(out, 0.5f, false);
  ASSERT_EQ(opens.size(), 2u);
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_NEAR(opens[0], lag, 3);
  EXPECT_NEAR(closes[0], 12000 + lag, 3);
  EXPECT_NEAR(opens[1], 24000 + lag, 3);
  EXPECT_NEAR(closes[1], 36000 + lag, 3);
  EXPECT_EQ(out[6000], 1.0f);
  EXPECT_EQ(out[18000], 0.0f);
}

}  // namespace
