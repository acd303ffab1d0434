// tm1-render: an offline VST 2 host. Loads a plug-in through its entry point, sets its state,
// prints what it reports, shows its editor and writes a snapshot of it, loads and saves banks and
// renders audio through it at a given tempo, transport state, loop and MIDI input.

#include <cstdio>
#include <string>

#include "host/platform/whole_file.h"
#include "tools/host/fx_bank_file.h"
#include "tools/host/plugin_host.h"
#include "tools/tm1-render/info.h"
#include "tools/tm1-render/options.h"
#include "tools/tm1-render/render.h"
#include "tools/tm1-render/snapshot.h"

namespace {

int fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "tm1-render: %s\n", message.c_str());
  return status;
}

// The state the options ask for, in the order a host restores a project: bank, program,
// parameters.
bool applyState(const PluginHost& host, const Options& options, std::string& error) {
  const AEffect* effect = host.effect();
  if (!options.loadBank.empty()) {
    fxbank::BankFile bank;
    // Only the programs the plug-in has are kept: a bank may announce millions.
    const size_t keep = static_cast<size_t>(effect->numPrograms > 0 ? effect->numPrograms : 1);
    if (!fxbank::readBankFile(options.loadBank, bank, error, keep)) return false;
    if (!fxbank::applyBank(host, bank, error)) {
      error = "bank " + options.loadBank + ": " + error;
      return false;
    }
  }
  if (!options.program.empty()) {
    const int index = programIndex(host, options.program);
    if (index < 0) {
      const bool number = options.program.find_first_not_of("0123456789") == std::string::npos;
      error = "--program " + options.program + ": " +
              (number ? std::string("no such program") : "no program of that name") +
              "; the plug-in has " + std::to_string(effect->numPrograms) + " programs" +
              (effect->numPrograms > 0
                   ? ", numbered 1 to " + std::to_string(effect->numPrograms) +
                         " (see --info), or give a program's name"
                   : "");
      return false;
    }
    host.dispatch(effBeginSetProgram);
    host.dispatch(effSetProgram, 0, index);
    host.dispatch(effEndSetProgram);
  }
  for (const ParamOption& param : options.params) {
    if (param.index >= effect->numParams) {
      error = "--param " + std::to_string(param.index) + ": the plug-in has " +
              std::to_string(effect->numParams) + " parameters";
      return false;
    }
    host.setParameter(param.index, param.value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return fail(error, 2);
  if (options.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (!options.info && options.saveBank.empty() && !options.wantsRender() &&
      options.snapshot.empty() && options.loadBank.empty() && options.params.empty() &&
      options.program.empty())
    return fail("nothing to do: give --info, --snapshot, --save-bank, --out, --report or --plot "
                "(see --help)",
                2);

  // The render's rate is known before the plug-in is opened, so that it hears only that one.
  double rate = options.rate;
  if ((options.wantsRender() || options.snapshotPlaying) && !renderRate(options, rate, error))
    return fail(error);
  options.rate = rate;
  // A length the options ask for that gives no frame or an absurd count is a usage error.
  int64_t frames = 0;
  if (options.wantsRender() && (options.inFile.empty() || options.seconds >= 0 || options.bars >= 0) &&
      !renderFrames(options, rate, -1, frames, error))
    return fail(error, 2);

  if (!isRegularFile(options.plugin.c_str()))
    return fail("plug-in file " + options.plugin + " does not exist");

  PluginHost host;
  host.sampleRate = options.rate;
  host.blockSize = options.block;
  if (!host.load(options.plugin)) return fail(host.error());
  // What a host does straight after opening an effect.
  host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.rate));
  host.dispatch(effSetBlockSize, 0, options.block);

  if (!applyState(host, options, error)) return fail(error);
  if (options.info) printInfo(host, options.plugin, stdout);
  std::fflush(stdout);
  // The editor runs on the state set above; what its input changes is in the bank and the audio.
  if (!options.snapshot.empty() && !snapshotEditor(host, options, error)) return fail(error);
  if (!options.saveBank.empty()) {
    fxbank::BankFile bank;
    if (!fxbank::captureBank(host, bank, error) ||
        !fxbank::writeBankFile(options.saveBank, bank, error))
      return fail(error);
  }
  if (options.wantsRender() && !render(host, options, error)) return fail(error);
  return 0;
}
