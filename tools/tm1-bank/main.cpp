// tm1-bank: writes Tidemill1 bank files without a host.
//
//   tm1-bank --demo FILE.fxb
//
// writes an 'FBCh' bank whose first program, "Demo", gates fully wet: pattern A opens on every
// beat and closes on every off-beat (eighth notes), pattern B plays eighth-note triplets that
// decay from open to closed, and A and B are chained so that they alternate bar by bar. The other
// fifteen programs keep their default state. Load it with `tm1-render --load-bank FILE.fxb`.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/plugin_id.h"
#include "plugin/program_record.h"
#include "tools/host/fx_bank_file.h"

namespace {

void fillDemoProgram(ProgramRecord& program) {
  std::snprintf(program.name, sizeof program.name, "%s", "Demo");
  program.values[kDryWet] = 1.0f;  // all gated signal, so the rhythm is plain to hear

  PatternRecord& eighths = program.patterns[0];
  for (int tick = 0; tick < kLaneTicks; ++tick)
    eighths.lanes[0][tick] = (tick / 72) % 2 == 0 ? 1.0f : 0.0f;
  eighths.nextLink = 2;  // B follows A

  PatternRecord& triplets = program.patterns[1];
  triplets.stepKind = 1;
  triplets.stepCount = 12;
  for (int tick = 0; tick < kLaneTicks; ++tick)
    triplets.lanes[0][tick] = 1.0f - static_cast<float>(tick % 48) / 48.0f;
  triplets.nextLink = 1;  // and A follows B
}

int usage(FILE* out) {
  std::fputs("usage: tm1-bank --demo FILE.fxb\n"
             "  writes a Tidemill1 bank whose program \"Demo\" holds an eighth-note gate (A)\n"
             "  chained with decaying triplets (B)\n", out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return usage(stdout);
  if (argc != 3 || std::strcmp(argv[1], "--demo") != 0) return usage(stderr);

  auto programs = std::make_unique<ProgramRecord[]>(kNumPrograms);
  for (int i = 0; i < kNumPrograms; ++i) setDefaultProgram(programs[i]);
  fillDemoProgram(programs[0]);

  fxbank::BankFile bank;
  bank.kind = fxbank::kChunkBankMagic;
  bank.effectId = kTidemillUniqueId;
  bank.effectVersion = 1;
  bank.numPrograms = kNumPrograms;
  const auto* bytes = reinterpret_cast<const unsigned char*>(programs.get());
  bank.chunk.assign(bytes, bytes + kBankSize);

  std::string error;
  if (!fxbank::writeBankFile(argv[2], bank, error)) {
    std::fprintf(stderr, "tm1-bank: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
