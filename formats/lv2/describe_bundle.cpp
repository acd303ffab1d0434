// tm1-lv2-ttl: writes the description of the Tidemill1.lv2 bundle from the shipped default bank.
//
//   tm1-lv2-ttl BANK.fxb BUNDLE_FOLDER MINOR MICRO
//
// manifest.ttl names the plug-in, its UI and the presets; tidemill1.ttl describes the plug-in
// (ports, their defaults = program 1 of the bank) and the UI; presets.ttl holds the bank's
// sixteen programs as presets. Run at build time, so the defaults always follow the bank.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "formats/lv2/lv2_uris.h"
#include "formats/lv2/port_values.h"
#include "plugin/parameter_values.h"
#include "plugin/plugin_id.h"
#include "plugin/program_record.h"
#include "tools/host/fx_bank_file.h"

namespace {

constexpr char kVendor[] = "Vantrel - Ferro Quintal";
// These are relative references in the Turtle text, so a host looks for both binaries in the
// folder that holds manifest.ttl.
constexpr char kDspBinary[] = "tidemill1_dsp.so";
constexpr char kUiBinary[] = "tidemill1_ui.so";

// Written at the head of all three files, because prefix declarations hold only within the Turtle
// document that makes them.
const char kPrefixes[] =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A Turtle string literal's body: quotes, backslashes and control characters escaped, bytes
// outside ASCII (a bank's names are 8-bit text) as '?'.
std::string quoted(const char* text) {
  // The result includes its surrounding quotes, so callers insert it bare. A name A"B comes out as
  // "A\"B".
  std::string out = "\"";
  for (const char* c = text; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\') {
      out += '\\';
      out += *c;
    } else if (u < 0x20 || u >= 0x7f) {
      // Replacement is byte by byte, so a character stored in two bytes becomes two question
      // marks.
      out += '?';
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

// Nine significant digits are enough to read the same float back. A result without point or
// exponent gets one added, so 1 becomes 1.0 and Turtle reads a decimal rather than an integer;
// 1e-05 stays as it is.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s = text;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Program indexes count from 0 and the names from 1, so program 0 is #preset1. The manifest and
// presets.ttl both take the URI from here, since a host joins the two descriptions of a preset by
// it.
std::string presetUri(int program) { return std::string(kTm1PluginUri) + "#preset" + std::to_string(program + 1); }

// The name is copied so that its last byte can be set to zero, which ends the text even where the
// record's field is full. An empty name at index 2 gives "Program 3", so no preset has an empty
// label.
std::string programName(const ProgramRecord& program, int index) {
  char name[kProgramNameSize];
  std::memcpy(name, program.name, sizeof name);
  name[kProgramNameSize - 1] = 0;
  if (!name[0]) return "Program " + std::to_string(index + 1);
  return name;
}

void writeManifest(std::ostream& out, const ProgramRecord* programs) {
  out << kPrefixes;
  out << "<" << kTm1PluginUri << ">\n  a lv2:Plugin ;\n  lv2:binary <" << kDspBinary
      << "> ;\n  rdfs:seeAlso <tidemill1.ttl> .\n\n";
  out << "<" << kTm1UiUri << ">\n  a ui:X11UI ;\n  ui:binary <" << kUiBinary
      << "> ;\n  rdfs:seeAlso <tidemill1.ttl> .\n";
  // The manifest holds just what a host needs to list a preset; its port values and state are
  // behind the seeAlso link.
  for (int p = 0; p < kNumPrograms; ++p)
    out << "\n<" << presetUri(p) << ">\n  a pset:Preset ;\n  lv2:appliesTo <" << kTm1PluginUri
        << "> ;\n  rdfs:label " << quoted(programName(programs[p], p).c_str())
        << " ;\n  rdfs:seeAlso <presets.ttl> .\n";
}

// One entry of the plug-in's port list. kind is the class name without its lv2 prefix. last picks
// the separator: a comma when another port follows, a semicolon to go on with the plug-in's other
// properties.
void writeAudioPort(std::ostream& out, int index, const char* kind, const char* symbol,
                    const char* name, bool last) {
  out << "  [\n    a lv2:AudioPort, lv2:" << kind << " ;\n    lv2:index " << index
      << " ;\n    lv2:symbol \"" << symbol << "\" ;\n    lv2:name \"" << name << "\"\n  ]"
      << (last ? " ;\n" : " ,\n");
}

void writePlugin(std::ostream& out, const ProgramRecord& first, int minor, int micro) {
  out << kPrefixes;
  out << "<" << kTm1PluginUri << ">\n"
      << "  a lv2:Plugin, lv2:GatePlugin, doap:Project ;\n"
      << "  doap:name \"Tidemill1\" ;\n"
      << "  doap:maintainer [ foaf:name " << quoted(kVendor) << " ] ;\n"
      << "  lv2:minorVersion " << minor << " ;\n  lv2:microVersion " << micro << " ;\n"
      << "  lv2:requiredFeature urid:map ;\n"
      << "  lv2:optionalFeature lv2:hardRTCapable ;\n"
      << "  lv2:extensionData state:interface ;\n"
      << "  ui:ui <" << kTm1UiUri << "> ;\n"
      << "  lv2:port\n";
  // The indexes come from the same constants that Lv2Effect::connectPort switches on, so
  // description and binary agree on each port's number.
  writeAudioPort(out, lv2ports::kInLeft, "InputPort", "in_l", "In L", false);
  writeAudioPort(out, lv2ports::kInRight, "InputPort", "in_r", "In R", false);
  writeAudioPort(out, lv2ports::kOutLeft, "OutputPort", "out_l", "Out L", false);
  writeAudioPort(out, lv2ports::kOutRight, "OutputPort", "out_r", "Out R", false);
  out << "  [\n    a lv2:InputPort, atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n"
      << "    atom:supports midi:MidiEvent ;\n    lv2:index " << lv2ports::kMidiIn
      << " ;\n    lv2:symbol \"midi_in\" ;\n    lv2:name \"MIDI In\"\n  ] ,\n";
  out << "  [\n    a lv2:InputPort, atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n"
      << "    atom:supports time:Position ;\n    lv2:index " << lv2ports::kTime
      << " ;\n    lv2:symbol \"time\" ;\n    lv2:name \"Time\"\n  ] ,\n";
  // The control ports close the list, and the last one ends the whole plug-in statement with a
  // full stop. Further properties of the plug-in therefore have to be written before the port
  // list.
  for (int i = 0; i < kNumParams; ++i) {
    const lv2ports::ControlPort& port = lv2ports::controlPort(i);
    // The stored value is sanitized, then converted to the port's own units, the ones minimum and
    // maximum are given in.
    const float value = lv2ports::portValue(i, params::sanitized(first.values[i]));
    out << "  [\n    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index "
        << lv2ports::kFirstControl + i << " ;\n    lv2:symbol \"" << port.symbol
        << "\" ;\n    lv2:name " << quoted(port.name) << " ;\n    lv2:default " << number(value)
        << " ;\n    lv2:minimum " << number(port.minimum) << " ;\n    lv2:maximum "
        << number(port.maximum);
    // The maximum above is left without a separator, so each optional part starts with its own
    // semicolon and can be absent without breaking the syntax.
    if (port.unit) out << " ;\n    units:unit units:" << port.unit;
    if (port.integer)
      out << " ;\n    lv2:portProperty lv2:integer, "
          << (i == kTransport ? "lv2:toggled" : "lv2:enumeration");
    // A label's value is its position in the list: the first stands for 0.0, the second for 1.0.
    // The first entry names the property and the others follow it after commas.
    for (int s = 0; s < port.scalePointCount; ++s)
      out << (s == 0 ? " ;\n    lv2:scalePoint " : " ,\n      ") << "[ rdfs:label "
          << quoted(port.scalePoints[s]) << " ; rdf:value " << number(static_cast<float>(s))
          << " ]";
    out << "\n  ]" << (i + 1 < kNumParams ? " ,\n" : " .\n");
  }
  // The two properties of the saved state (and of the presets' state).
  out << "\n<" << kTm1StateBankUri << ">\n  a rdf:Property ;\n  rdfs:label \"bank\" ;\n"
      << "  rdfs:comment \"The sixteen programs, as the VST 2 bank chunk's bytes.\" ;\n"
      << "  rdfs:range atom:Chunk .\n";
  out << "\n<" << kTm1StateProgramUri << ">\n  a rdf:Property ;\n  rdfs:label \"program\" ;\n"
      << "  rdfs:comment \"The current program, 0 to 15.\" ;\n  rdfs:range atom:Int .\n";
  // Instance access is required because the UI opens the editor on the effect object itself, which
  // lives in the DSP instance.
  out << "\n<" << kTm1UiUri << ">\n"
      << "  a ui:X11UI ;\n"
      << "  lv2:requiredFeature ui:idleInterface, ui:parent, "
         "<http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "  lv2:optionalFeature ui:resize, ui:noUserResize ;\n"
      << "  lv2:extensionData ui:idleInterface .\n";
}

// Each preset carries its program twice: as port values and as an index in the state. The index
// counts from 0, so #preset3 carries 2, and restoreState turns it into a setProgram call on the
// bank the instance holds.
void writePresets(std::ostream& out, const ProgramRecord* programs) {
  out << kPrefixes;
  for (int p = 0; p < kNumPrograms; ++p) {
    out << "<" << presetUri(p) << ">\n  a pset:Preset ;\n  lv2:appliesTo <" << kTm1PluginUri
        << "> ;\n  rdfs:label " << quoted(programName(programs[p], p).c_str())
        << " ;\n  lv2:port";
    for (int i = 0; i < kNumParams; ++i)
      out << (i == 0 ? " [\n" : " , [\n") << "    lv2:symbol \""
          << lv2ports::controlPort(i).symbol << "\" ;\n    pset:value "
          << number(lv2ports::portValue(i, params::sanitized(programs[p].values[i]))) << "\n  ]";
    out << " ;\n  state:state [\n    <" << kTm1StateProgramUri << "> \"" << p
        << "\"^^xsd:int\n  ] .\n\n";
  }
}

// Binary mode keeps the line ends as written on every platform, and an existing file is replaced.
bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tm1-lv2-ttl BANK.fxb BUNDLE_FOLDER MINOR MICRO\n");
    return 2;
  }
  fxbank::BankFile bank;
  std::string error;
  if (!fxbank::readBankFile(argv[1], bank, error)) {
    std::fprintf(stderr, "tm1-lv2-ttl: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // The exact size matters: the copy below reads kBankSize bytes from the chunk straight into the
  // program records.
  if (bank.kind != fxbank::kChunkBankMagic || bank.effectId != kTidemillUniqueId ||
      bank.chunk.size() != static_cast<size_t>(kBankSize)) {
    std::fprintf(stderr, "tm1-lv2-ttl: %s: not a Tidemill1 chunk bank\n", argv[1]);
    return 1;
  }
  auto programs = std::make_unique<ProgramRecord[]>(kNumPrograms);
  std::memcpy(programs.get(), bank.chunk.data(), kBankSize);

  const std::string folder = argv[2];
  // All three texts are complete in memory before the first file is opened, so a rejected bank
  // leaves an existing bundle untouched.
  std::ostringstream manifest, plugin, presets;
  writeManifest(manifest, programs.get());
  writePlugin(plugin, programs[0], std::atoi(argv[3]), std::atoi(argv[4]));
  writePresets(presets, programs.get());
  // The first failure skips the remaining files, but those already written stay.
  if (!writeFile(folder + "/manifest.ttl", manifest.str()) ||
      !writeFile(folder + "/tidemill1.ttl", plugin.str()) ||
      !writeFile(folder + "/presets.ttl", presets.str())) {
    std::fprintf(stderr, "tm1-lv2-ttl: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
