// The mixing kernels' AVX2 form against their SSE2 form, bit for bit: every kernel over lengths
// that leave every tail (0..70 frames), on inputs with NaNs, infinities, negative zeros and
// denormals, in separate buffers and in place. Skipped where the processor has no AVX2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "base/float_bits.h"
#include "plugin/mix_kernels.h"

namespace {

using kernels::KernelPath;

// Samples of noise with the values a kernel must pass through unchanged in kind.
std::vector<float> awkwardSamples(int n, uint32_t seed) {
  std::vector<float> v(static_cast<size_t>(n) + 8);
  for (size_t i = 0; i < v.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    float x = static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
    switch (seed % 29) {
      case 0: x = std::numeric_limits<float>::quiet_NaN(); break;
      case 1: x = std::numeric_limits<float>::infinity(); break;
      case 2: x = -0.0f; break;
      case 3: x = 1e-40f; break;
      default: break;
    }
    v[i] = x;
  }
  return v;
}

// What a kernel leaves: both outputs (and the envelope buffer it wrote), the peaks, the levels,
// its answer.
struct Outcome {
  std::vector<uint32_t> bits;
};

// Runs kernel on fresh copies of the inputs with the given form; the outputs are the inputs when
// inPlace.
Outcome run(KernelPath path, int n, bool inPlace,
            const std::function<float(float*, float*, float*, float*, int, float&, float&)>& k) {
  EXPECT_TRUE(kernels::selectKernelPath(path));
  std::vector<float> l = awkwardSamples(n, 1), r = awkwardSamples(n, 2);
  std::vector<float> ol(l.size(), 7.f), orr(r.size(), 7.f);
  float* outL = inPlace ? l.data() : ol.data();
  float* outR = inPlace ? r.data() : orr.data();
  float inPeak = 0.25f, outPeak = 0.125f;
  const float answer = k(l.data(), r.data(), outL, outR, n, inPeak, outPeak);
  Outcome o;
  for (int i = 0; i < n; ++i) {
    o.bits.push_back(bitsOf(outL[i]));
    o.bits.push_back(bitsOf(outR[i]));
  }
  o.bits.push_back(bitsOf(inPeak));
  o.bits.push_back(bitsOf(outPeak));
  o.bits.push_back(bitsOf(answer));
  return o;
}

TEST(KernelForms, AvxGivesTheSseBitsForEveryKernelAndLength) {
  if (!kernels::avx2Available()) GTEST_SKIP() << "no AVX2 on this processor or in this build";
  const KernelPath saved = kernels::kernelPath();
  std::vector<float> env = awkwardSamples(80, 3), powers(80);
  for (size_t i = 0; i < powers.size(); ++i) powers[i] = std::pow(0.93f, static_cast<float>(i + 1));
  std::vector<float> written(88);
  struct Case {
    const char* name;
    std::function<float(float*, float*, float*, float*, int, float&, float&)> kernel;
  };
  const Case cases[] = {
      {"applyOneGain",
       [&](float* l, float* r, float* ol, float* orr, int n, float& ip, float& op) {
         kernels::applyOneGain(l, r, ol, orr, n, -0.75f, ip, op);
         return 0.f;
       }},
      {"applyEnvelopeGains",
       [&](float* l, float* r, float* ol, float* orr, int n, float& ip, float& op) {
         kernels::applyEnvelopeGains(l, r, ol, orr, n, env.data(), 0.3f, 0.6f, ip, op);
         return 0.f;
       }},
      {"mixSteadyRun",
       [&](float* l, float* r, float* ol, float* orr, int n, float& ip, float& op) {
         if (n < 1) return 0.f;
         return kernels::mixSteadyRun(l, r, ol, orr, n, 0.9f, -0.7f, powers.data(), 0.1f, 0.8f,
                                      ip, op);
       }},
      {"applyMovingLevels",
       [&](float* l, float* r, float* ol, float* orr, int n, float& ip, float& op) {
         kernels::MovingLevels m{0.2f, 0.9f, 0.5f, 0.25f, 1.0f, 0.5f};
         kernels::applyMovingLevels(l, r, ol, orr, n, env.data(), powers.data(), m, ip, op);
         return m.mix + m.dry + m.wet;
       }},
      {"mixMovingRun",
       [&](float* l, float* r, float* ol, float* orr, int n, float& ip, float& op) {
         if (n < 1) return 0.f;
         kernels::MovingLevels m{0.2f, 0.9f, 0.5f, 0.25f, 1.0f, 0.5f};
         const float e = kernels::mixMovingRun(l, r, ol, orr, n, 0.6f, 0.3f, powers.data(),
                                               powers.data(), m, ip, op);
         return e + m.mix + m.dry + m.wet;
       }},
      {"peakOf",
       [&](float* l, float*, float*, float*, int n, float&, float&) {
         return kernels::peakOf(l, n, 0.5f);
       }},
      {"writeRun",
       [&](float*, float*, float*, float*, int n, float&, float&) {
         std::fill(written.begin(), written.end(), 0.f);
         kernels::writeRun(written.data(), n, 0.4f, 0.5f, powers.data());
         float sum = 0;  // the frames of the run, and what a store past it left
         for (int i = 0; i < n + 3 && i < static_cast<int>(written.size()); ++i)
           sum = sum * 3.f + written[static_cast<size_t>(i)];
         return sum;
       }},
  };
  for (const Case& c : cases)
    for (int n = 0; n <= 70; ++n)
      for (bool inPlace : {false, true}) {
        const Outcome sse = run(KernelPath::kSse2, n, inPlace, c.kernel);
        const Outcome avx = run(KernelPath::kAvx2, n, inPlace, c.kernel);
        EXPECT_EQ(sse.bits, avx.bits) << c.name << " over " << n << " frames"
                                      << (inPlace ? " in place" : "");
      }
  kernels::selectKernelPath(saved);
}

// The two-run mix at every split of every length: the frame that straddles the runs' boundary
// falls on every lane of an eight-frame step, and in the tails.
TEST(KernelForms, AvxGivesTheSseBitsForTwoRunsAtEverySplit) {
  if (!kernels::avx2Available()) GTEST_SKIP() << "no AVX2 on this processor or in this build";
  const KernelPath saved = kernels::kernelPath();
  std::vector<float> powers(88), env(88);
  for (size_t i = 0; i < powers.size(); ++i) powers[i] = std::pow(0.93f, static_cast<float>(i + 1));
  for (int n = 2; n <= 70; ++n)
    for (int first = 1; first < n; ++first)
      for (bool inPlace : {false, true}) {
        const auto twoRuns = [&](float* l, float* r, float* ol, float* orr, int frames, float& ip,
                                 float& op) {
          kernels::mixTwoRuns(l, r, ol, orr, frames, first, 0.9f, -0.7f, powers.data() + 5, 0.2f,
                              0.65f, powers.data(), env.data(), 0.1f, 0.8f, ip, op);
          return 0.f;
        };
        const Outcome sse = run(KernelPath::kSse2, n, inPlace, twoRuns);
        const Outcome avx = run(KernelPath::kAvx2, n, inPlace, twoRuns);
        EXPECT_EQ(sse.bits, avx.bits) << "split at " << first << " of " << n << " frames"
                                      << (inPlace ? " in place" : "");
      }
  kernels::selectKernelPath(saved);
}

TEST(KernelForms, TheFallbackCanAlwaysBeChosen) {
  const KernelPath saved = kernels::kernelPath();
  EXPECT_TRUE(kernels::selectKernelPath(KernelPath::kSse2));
  EXPECT_EQ(kernels::kernelPath(), KernelPath::kSse2);
  EXPECT_EQ(kernels::selectKernelPath(KernelPath::kAvx2), kernels::avx2Available());
  kernels::selectKernelPath(saved);
}

}  // namespace
