/*
 * Turns a plug-in's effect record and its dispatcher's answers into a text listing, and resolves
 * the text a user gives for a program into an index counted from 0. Neither entry point does
 * anything for a host without an effect. They share one name lookup, which may have to switch
 * programs to read a name, so each asks for the current program first and hands it along to be
 * restored.
 */
#include "tools/tm1-render/info.h"

#include <algorithm>
#include <vector>

#include "tools/host/fx_bank_file.h"
#include "tools/host/plugin_host.h"

namespace {

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// A program's name without switching to it where the plug-in answers the indexed query; else
// through effSetProgram and back, as hosts do with plug-ins of the 1.0 interface.
std::string programName(const PluginHost& host, VstInt32 index, VstInt32 current) {
  // The buffer starts zeroed and its last byte is set to 0 after the call, so the text ends inside
  // it even if the plug-in fills all 1024 bytes.
  char text[1024] = {};
  if (host.dispatch(effGetProgramNameIndexed, index, -1, text) != 0) {
    text[sizeof text - 1] = 0;
    return text;
  }
  // The query without an index answers for the selected program, hence the order: select, read the
  // name, then go back to current.
  host.dispatch(effSetProgram, 0, index);
  std::string name = host.getString(effGetProgramName);
  host.dispatch(effSetProgram, 0, current);
  return name;
}

}  // namespace

int programIndex(const PluginHost& host, const std::string& program) {
  const AEffect* effect = host.effect();
  if (!effect || program.empty()) return -1;
  // Digits alone are taken as a number, so a program whose name is "12" is not found by name; 12
  // means the twelfth program.
  if (program.find_first_not_of("0123456789") == std::string::npos) {
    // Nine digits, at most 999999999, fit even a 32-bit long, so std::stol cannot throw for range.
    // "1" becomes index 0; "0" and numbers past numPrograms give -1.
    if (program.size() > 9) return -1;
    const long number = std::stol(program);
    return number >= 1 && number <= effect->numPrograms ? static_cast<int>(number - 1) : -1;
  }
  const VstInt32 current = static_cast<VstInt32>(host.dispatch(effGetProgram));
  for (VstInt32 i = 0; i < effect->numPrograms; ++i)
    if (programName(host, i, current) == program) return static_cast<int>(i);
  return -1;
}

void printInfo(const PluginHost& host, const std::string& path, std::FILE* out) {
  const AEffect* effect = host.effect();
  if (!effect) return;
  std::fprintf(out, "Plug-in:         %s\n", path.c_str());
  std::fprintf(out, "Effect name:     %s\n", host.getString(effGetEffectName).c_str());
  std::fprintf(out, "Vendor:          %s\n", host.getString(effGetVendorString).c_str());
  std::fprintf(out, "Product:         %s\n", host.getString(effGetProductString).c_str());
  std::fprintf(out, "Vendor version:  %ld\n", static_cast<long>(host.dispatch(effGetVendorVersion)));
  std::fprintf(out, "Unique ID:       %s\n", fxbank::formatId(effect->uniqueID).c_str());
  std::fprintf(out, "Effect version:  %d\n", effect->version);
  std::fprintf(out, "VST version:     %ld\n", static_cast<long>(host.dispatch(effGetVstVersion)));
  std::fprintf(out, "Inputs:          %d\n", effect->numInputs);
  std::fprintf(out, "Outputs:         %d\n", effect->numOutputs);
  std::fprintf(out, "Flags:           replacing %s, program chunks %s, editor %s%s%s\n",
               yesNo(effect->flags & effFlagsCanReplacing),
               yesNo(effect->flags & effFlagsProgramChunks), yesNo(effect->flags & effFlagsHasEditor),
               (effect->flags & effFlagsIsSynth) ? ", synth" : "",
               (effect->flags & effFlagsNoSoundInStop) ? ", no sound in stop" : "");

  const VstInt32 current = static_cast<VstInt32>(host.dispatch(effGetProgram));
  // Programs are numbered from 1, as --program takes them and a bank text writes them.
  std::fprintf(out, "Programs:        %d (current %d)\n", effect->numPrograms, current + 1);

  struct Row {
    std::string name, label, display;
  };
  std::vector<Row> rows;
  // The starting widths are the lengths of the headings "name" and "display". The rows are
  // collected before printing because the longest text in a column sets its width.
  size_t nameWidth = 4, displayWidth = 7;
  for (VstInt32 i = 0; i < effect->numParams; ++i) {
    Row row{host.getString(effGetParamName, i), host.getString(effGetParamLabel, i),
            host.getString(effGetParamDisplay, i)};
    nameWidth = std::max(nameWidth, row.name.size());
    displayWidth = std::max(displayWidth, row.display.size());
    rows.push_back(row);
  }
  std::fprintf(out, "Parameters:      %d\n", effect->numParams);
  if (!rows.empty()) {
    std::fprintf(out, "  %5s  %-*s  %-*s  %s\n", "index", static_cast<int>(nameWidth), "name",
                 static_cast<int>(displayWidth), "display", "label");
    for (size_t i = 0; i < rows.size(); ++i)
      std::fprintf(out, "  %5zu  %-*s  %-*s  %s\n", i, static_cast<int>(nameWidth),
                   rows[i].name.c_str(), static_cast<int>(displayWidth), rows[i].display.c_str(),
                   rows[i].label.c_str());
  }
  std::fprintf(out, "Program names:\n");
  for (VstInt32 i = 0; i < effect->numPrograms; ++i)
    std::fprintf(out, "  %5d  %s\n", i + 1, programName(host, i, current).c_str());
}
