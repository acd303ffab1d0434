// tm1-bank: Tidemill1 bank files without a host.
//
//   tm1-bank --write BANK.tm1bank OUT.fxb   the text of a bank (presets/README.md) as an 'FBCh'
//   bank tm1-bank --check BANK.tm1bank           only reads the text and reports its first fault
//   tm1-bank --print IN.fxb [OUT.tm1bank]   a Tidemill1 bank ('FBCh' or 'FxBk') as that text
//   tm1-bank --demo FILE.fxb                the small demo bank: program "Demo" gates fully wet,
//                                           eighths (A) chained with decaying triplets (B)
//
// A fault in the text is reported as "FILE:LINE: message" and a status of 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "plugin/plugin_id.h"
#include "plugin/program_record.h"
#include "tools/host/fx_bank_file.h"
#include "tools/tm1-bank/bank_text.h"

namespace {

// Text banks are small; anything this large is not one.
constexpr std::streamoff kMaxTextSize = 64 << 20;

using Programs = std::unique_ptr<ProgramRecord[]>;

Programs defaultPrograms() {
  Programs programs = std::make_unique<ProgramRecord[]>(kNumPrograms);
  for (int i = 0; i < kNumPrograms; ++i) setDefaultProgram(programs[i]);
  return programs;
}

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

int fail(const std::string& message) {
  std::fprintf(stderr, "tm1-bank: %s\n", message.c_str());
  return 1;
}

bool readText(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxTextSize) {
    error = path + " is not a bank text (too large or not a file)";
    return false;
  }
  in.seekg(0, std::ios::beg);
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

// Reads and parses a text bank; reports "FILE:LINE: message" on a fault.
bool parseFile(const std::string& path, ProgramRecord* programs) {
  std::string text, error;
  if (!readText(path, text, error)) return fail(error), false;
  banktext::ParseError parseError;
  if (!banktext::parseBankText(text, programs, parseError)) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), parseError.line, parseError.message.c_str());
    return false;
  }
  return true;
}

bool writeChunkBank(const std::string& path, const ProgramRecord* programs, std::string& error) {
  fxbank::BankFile bank;
  bank.kind = fxbank::kChunkBankMagic;
  bank.effectId = kTidemillUniqueId;
  bank.effectVersion = 1;
  bank.numPrograms = kNumPrograms;
  const auto* bytes = reinterpret_cast<const unsigned char*>(programs);
  bank.chunk.assign(bytes, bytes + kBankSize);
  return fxbank::writeBankFile(path, bank, error);
}

// The programs a Tidemill1 bank file holds: its chunk, or the names and values of an 'FxBk'
// bank over default patterns.
bool readPrograms(const std::string& path, ProgramRecord* programs, std::string& error) {
  fxbank::BankFile bank;
  if (!fxbank::readBankFile(path, bank, error)) return false;
  if (bank.effectId != kTidemillUniqueId) {
    error =
        path + " belongs to the plug-in " + fxbank::formatId(bank.effectId) + ", not to Tidemill1";
    return false;
  }
  if (bank.kind == fxbank::kChunkBankMagic) {
    if (bank.chunk.size() != static_cast<size_t>(kBankSize)) {
      error = path + ": its chunk holds " + std::to_string(bank.chunk.size()) +
              " bytes, a Tidemill1 bank " + std::to_string(kBankSize);
      return false;
    }
    std::memcpy(static_cast<void*>(programs), bank.chunk.data(), kBankSize);
    return true;
  }
  for (size_t i = 0; i < bank.programs.size() && i < static_cast<size_t>(kNumPrograms); ++i) {
    const fxbank::BankProgram& source = bank.programs[i];
    std::memset(programs[i].name, 0, kProgramNameSize);
    std::memcpy(programs[i].name, source.name.data(),
                std::min<size_t>(source.name.size(), kProgramNameSize - 1));
    for (size_t j = 0; j < source.values.size() && j < static_cast<size_t>(kNumParams); ++j)
      programs[i].values[j] = source.values[j];
  }
  return true;
}

int usage(FILE* out) {
  std::fputs(
      "usage: tm1-bank --write BANK.tm1bank OUT.fxb\n"
      "       tm1-bank --check BANK.tm1bank\n"
      "       tm1-bank --print IN.fxb [OUT.tm1bank]\n"
      "       tm1-bank --demo FILE.fxb\n"
      "  --write  writes the text of a bank (format: presets/README.md) as an 'FBCh' bank\n"
      "  --check  reads the text and reports its first fault as FILE:LINE: message\n"
      "  --print  prints a Tidemill1 bank file as that text (to OUT, or standard output)\n"
      "  --demo   writes a bank whose program \"Demo\" holds an eighth-note gate (A)\n"
      "           chained with decaying triplets (B)\n",
      out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 2 && (mode == "--help" || mode == "-h")) return usage(stdout);
  Programs programs = defaultPrograms();
  std::string error;

  if (mode == "--write" && argc == 4) {
    if (!parseFile(argv[2], programs.get())) return 1;
    return writeChunkBank(argv[3], programs.get(), error) ? 0 : fail(error);
  }
  if (mode == "--check" && argc == 3) return parseFile(argv[2], programs.get()) ? 0 : 1;
  if (mode == "--print" && (argc == 3 || argc == 4)) {
    if (!readPrograms(argv[2], programs.get(), error)) return fail(error);
    const std::string text = banktext::printBankText(programs.get());
    if (argc == 3) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? 0 : fail(std::string("cannot write ") + argv[3]);
  }
  if (mode == "--demo" && argc == 3) {
    fillDemoProgram(programs[0]);
    return writeChunkBank(argv[2], programs.get(), error) ? 0 : fail(error);
  }
  return usage(stderr);
}
