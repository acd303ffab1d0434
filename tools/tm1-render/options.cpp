/*
 * Turns the command line into an Options record and works out how many frames a render has. One
 * table holds each option's name, help text and a function that checks and stores its value; the
 * parser looks up the arguments in it, and the usage text is built from the same rows, so the two
 * agree. Editor steps go into one list and timed changes into another, in command-line order.
 * Checks that involve several options wait until all arguments are read. The first error ends the
 * parsing with one line of text.
 */
#include "tools/tm1-render/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts only text that strtod consumes to its end, so "12x" fails. "inf" and "nan" parse without
// an error code, which is why isfinite is tested too. On false, value may still have been written.
bool parseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  // strtod reports a range error through errno but does not clear it on success, so a value left
  // by an earlier call would look like a failure.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == 0 && std::isfinite(value);
}

// Base 10 is fixed: "010" is ten and "0x10" fails at the x. A number too large for long sets errno
// and is refused; narrower limits are up to the caller.
bool parseInt(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == 0;
}

// "A:B" or "I=V": the two halves around the first separator.
bool split(const std::string& text, char separator, std::string& left, std::string& right) {
  // Only the first separator counts: "1,2,3" gives "1" and "2,3", and the second half then fails
  // as a number. Without a separator both outputs keep what they held. left must not be the same
  // string as text, since it is written before the right half is read.
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  left = text.substr(0, at);
  right = text.substr(at + 1);
  return true;
}

// "X,Y" with both whole numbers from 0 to 16383 (a point of a window).
bool parsePoint(const std::string& text, int& x, int& y) {
  std::string left, right;
  long a, b;
  if (!split(text, ',', left, right) || !parseInt(left, a) || !parseInt(right, b)) return false;
  if (a < 0 || b < 0 || a > 16383 || b > 16383) return false;
  x = static_cast<int>(a);
  y = static_cast<int>(b);
  return true;
}

// One row per option: its name, the value it takes (null for a flag), its help text (lines after
// the first are continued under it) and what it does to the options. --help is printed from this
// table in its order, the headings before their first rows.
struct OptionSpec {
  const char* heading;  // printed before this row when not null
  const char* name;
  const char* value;
  const char* help;
  // Takes the option's value (empty for a flag). False with error set to a one-line reason.
  bool (*apply)(const std::string& name, const std::string& value, Options& options,
                std::string& error);
};

// Both ends of the range are included, except low when lowOpen is set. On failure out keeps its
// old value.
bool numberIn(const std::string& name, const std::string& text, double& out, double low,
              double high, bool lowOpen, std::string& error) {
  double parsed;
  if (!parseDouble(text, parsed) || parsed < low || parsed > high || (lowOpen && parsed == low)) {
    error = name + ": '" + text + "' is not a number in range";
    return false;
  }
  out = parsed;
  return true;
}

// The keys held through a drag: "shift", "ctrl" or "shift+ctrl" (either order).
bool parseModifiers(const std::string& text, int& modifiers) {
  modifiers = 0;
  std::string rest = text;
  while (!rest.empty()) {
    std::string key = rest, after;
    if (split(rest, '+', key, after)) {
      rest = after;
      // "shift+" leaves nothing after the plus and is refused; without this test the loop would
      // end and accept it.
      if (rest.empty()) return false;
    } else {
      rest.clear();
    }
    if (key == "shift")
      modifiers |= PointerAction::kShift;
    else if (key == "ctrl")
      modifiers |= PointerAction::kControl;
    else
      return false;
  }
  return modifiers != 0;
}

// Serves --click and --drag, told apart by name. For "10,20:30,40:shift" the first split gives
// "10,20" and "30,40:shift", the second "30,40" and "shift".
bool pointerAction(const std::string& name, const std::string& text, Options& options,
                   std::string& error) {
  PointerAction action;
  action.drag = name == "--drag";
  std::string first = text, second, keys;
  // A drag without a colon has no second point; clearing first makes parsePoint fail below, so it
  // ends in the ordinary format error.
  if (action.drag && !split(text, ':', first, second)) first.clear();
  // second is both the text to split and the output for the left half, so split reads a temporary
  // copy; otherwise the keys would be looked for in text already cut short. Without a second colon
  // the modifiers stay as they were.
  if (action.drag && split(std::string(second), ':', second, keys) &&
      !parseModifiers(keys, action.modifiers)) {
    error = "--drag: '" + keys + "' is not shift, ctrl or shift+ctrl";
    return false;
  }
  if (!parsePoint(first, action.x1, action.y1) ||
      (action.drag && !parsePoint(second, action.x2, action.y2))) {
    error = name + ": '" + text + "' is not " + (action.drag ? "X1,Y1:X2,Y2[:KEYS]" : "X,Y") +
            " in window pixels";
    return false;
  }
  options.pointer.push_back(action);
  return true;
}

// "ctrl+shift+z,ctrl+y": keys with modifiers (shift, alt, ctrl), a letter or digit each.
bool parseKeys(const std::string& text, std::vector<KeyStroke>& keys) {
  // "ctrl+shift+z,ctrl+y" becomes two strokes: z with modifiers 8 | 1 = 9, then y with 8.
  std::string rest = text;
  while (!rest.empty()) {
    std::string one, after;
    if (!split(rest, ',', one, after)) {
      one = rest;
      after.clear();
    }
    KeyStroke stroke;
    for (std::string left = one; !left.empty();) {
      std::string part, tail;
      if (!split(left, '+', part, tail)) part = left;
      left = tail;
      // A letter or digit must be the last part, so "z+ctrl" is refused. It is stored in lower
      // case; shift has to be spelled out as a modifier. The casts to unsigned char keep bytes
      // above 127 valid for isalnum and tolower.
      if (part == "shift") stroke.modifiers |= 1;
      else if (part == "alt") stroke.modifiers |= 2;
      else if (part == "ctrl") stroke.modifiers |= 8;
      else if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0])) &&
               tail.empty())
        stroke.character = std::tolower(static_cast<unsigned char>(part[0]));
      else return false;
    }
    // Modifiers alone, as in "ctrl", make no stroke, and neither does an empty item such as the
    // first in ",z".
    if (!stroke.character) return false;
    keys.push_back(stroke);
    rest = after;
  }
  return !keys.empty();
}

// Keys join the same list as clicks and drags, which keeps the order between them as typed. One
// action holds all the strokes of its option.
bool keyAction(const std::string& name, const std::string& text, Options& options,
               std::string& error) {
  PointerAction action;
  action.kind = name == "--key" ? PointerAction::key : PointerAction::hostKey;
  if (!parseKeys(text, action.keys)) {
    error = name + ": '" + text + "' is not keys like ctrl+z or ctrl+shift+z,ctrl+y";
    return false;
  }
  options.pointer.push_back(action);
  return true;
}

// The host's own steps of the editor script: --reopen, and --wait N idle calls.
bool hostStep(const std::string& name, const std::string& text, Options& options,
              std::string& error) {
  PointerAction action;
  action.kind = name == "--reopen" ? PointerAction::reopen : PointerAction::wait;
  long idles = 0;
  // --reopen takes no value, so only --wait has its count parsed and checked before the cast to
  // int; for --reopen idles stays 0.
  if (action.kind == PointerAction::wait &&
      (!parseInt(text, idles) || idles < 0 || idles > 100000)) {
    error = name + ": '" + text + "' is not a count from 0 to 100000";
    return false;
  }
  action.idles = static_cast<int>(idles);
  options.pointer.push_back(action);
  return true;
}

// Serves --automate and --tempo-at. "4:7=0.5" sets parameter 7 to 0.5 at quarter 4; "8:90" gives
// 90 BPM from quarter 8.
bool timedValue(const std::string& name, const std::string& text, Options& options,
                std::string& error) {
  std::string left, right, indexText, valueText;
  double q, v;
  long index = 0;
  const bool automate = name == "--automate";
  // ok guards each further step, so q and v are compared only after parseDouble has set them, and
  // both are set if ok is still true at the end. For a tempo the index remains 0.
  bool ok = split(text, ':', left, right) && parseDouble(left, q) && q >= 0 && q <= 1e9;
  if (ok && automate)
    ok = split(right, '=', indexText, valueText) && parseInt(indexText, index) && index >= 0 &&
         index <= 0x7fffffff && parseDouble(valueText, v) && v >= 0 && v <= 1;
  else if (ok)
    ok = parseDouble(right, v) && v > 0 && v <= 10000;
  if (!ok) {
    error = name + ": '" + text + "' is not " +
            (automate ? "Q:I=V with Q >= 0 and a value from 0 to 1"
                      : "Q:BPM with Q >= 0 and a tempo above 0 up to 10000");
    return false;
  }
  TimedChange change;
  change.ppq = q;
  change.kind = automate ? TimedChange::Kind::parameter : TimedChange::Kind::tempo;
  change.index = static_cast<int>(index);
  change.value = v;
  options.changes.push_back(change);
  return true;
}

bool transportAt(const std::string& name, const std::string& text, Options& options,
                 std::string& error) {
  TimedChange change;
  if (!numberIn(name, text, change.ppq, 0, 1e9, false, error)) return false;
  change.kind = name == "--stop-at" ? TimedChange::Kind::stop : TimedChange::Kind::play;
  options.changes.push_back(change);
  return true;
}

using S = const std::string&;

// The lambdas capture nothing, so they convert to the plain function pointer of the row. Where a
// value needs no check, a comma expression stores it and returns true. Functions shared by several
// rows tell them apart by name, so a renamed row needs the same change in the function.
const OptionSpec kOptions[] = {
    {"Plug-in and state (applied in this order, before printing or processing):", "--plugin",
     "PATH", "the plug-in library (.so; on Windows the .dll)",
     [](S, S v, Options& o, std::string&) { return o.plugin = v, true; }},
    {nullptr, "--load-bank", "FILE",
     "load an .fxb bank ('FBCh' through setChunk, 'FxBk' program by\n"
     "program through setProgram and setParameter)",
     [](S, S v, Options& o, std::string&) { return o.loadBank = v, true; }},
    {nullptr, "--program", "N|NAME",
     "select program N, counted from 1 as --info lists them (and as a\n"
     "bank text numbers them), or the first program named NAME",
     [](S n, S v, Options& o, std::string& e) {
       // An empty name is refused because an empty program string stands for "not given", and the
       // option would be dropped without a word.
       if (v.empty()) {
         e = n + ": no program given";
         return false;
       }
       o.program = v;
       return true;
     }},
    {nullptr, "--param", "I=V", "set parameter I to V (0..1); repeatable",
     [](S n, S v, Options& o, std::string& e) {
       std::string left, right;
       long index;
       double parsed;
       // The upper limit is the largest 32-bit int, so the cast below keeps the index. Whether the
       // plug-in has that parameter is checked once it is loaded.
       if (!split(v, '=', left, right) || !parseInt(left, index) || index < 0 ||
           index > 0x7fffffff || !parseDouble(right, parsed) || parsed < 0 || parsed > 1) {
         e = n + ": '" + v + "' is not INDEX=VALUE with a value from 0 to 1";
         return false;
       }
       o.params.push_back({static_cast<int>(index), static_cast<float>(parsed)});
       return true;
     }},
    {nullptr, "--info", nullptr,
     "print name, vendor, product, version, unique ID, pins, flags,\n"
     "every parameter (index, name, label, display) and program name",
     [](S, S, Options& o, std::string&) { return o.info = true; }},
    {nullptr, "--save-bank", "FILE",
     "save the state as an .fxb bank ('FBCh' from getChunk, or 'FxBk'\n"
     "for a plug-in without program chunks); taken before rendering",
     [](S, S v, Options& o, std::string&) { return o.saveBank = v, true; }},

    {"Editor (needs an X display, e.g. under xvfb-run; after the state options, before\n"
     "--save-bank and the audio, on the same instance):",
     "--snapshot", "FILE.png",
     "open the editor in a window of the size it reports, give it\n"
     "idle time at about 30 Hz, play the pointer input below, write\n"
     "the window's pixels as PNG and close the editor; the editor's\n"
     "audioMasterIdle calls are answered with its idle, from inside\n"
     "its mouse loops, as Ardour and Qtractor do",
     [](S, S v, Options& o, std::string&) { return o.snapshot = v, true; }},
    {nullptr, "--idle", "N", "idle calls after opening and after the input (default 10)",
     [](S n, S v, Options& o, std::string& e) {
       long idles;
       if (!parseInt(v, idles) || idles < 0 || idles > 100000) {
         e = n + ": '" + v + "' is not a count from 0 to 100000";
         return false;
       }
       o.idles = static_cast<int>(idles);
       // Kept apart from the count so that "--idle 10", equal to the default, still counts as
       // given when the parser checks for --snapshot.
       o.idlesGiven = true;
       return true;
     }},
    {nullptr, "--click", "X,Y", "press and release the left button at X,Y; repeatable",
     pointerAction},
    {nullptr, "--drag", "X1,Y1:X2,Y2[:KEYS]",
     "press at X1,Y1, move to X2,Y2, release; KEYS (shift,\n"
     "ctrl or shift+ctrl) are held through the drag; repeatable",
     pointerAction},
    {nullptr, "--key", "KEYS",
     "type keys into the editor's window (XTest, keyboard focus on\n"
     "it), e.g. ctrl+z or ctrl+shift+z,ctrl+y; repeatable, played\n"
     "in order with the pointer input",
     keyAction},
    {nullptr, "--host-key", "KEYS", "the same keys through effEditKeyDown and effEditKeyUp",
     keyAction},
    {nullptr, "--reopen", nullptr, "close the editor and open it again at that point of the input",
     hostStep},
    {nullptr, "--wait", "N", "N idle calls at that point of the input", hostStep},
    {nullptr, "--fixed-window", nullptr,
     "refuse the editor's requests for another window size\n"
     "(granted by default, the window resized)",
     [](S, S, Options& o, std::string&) { return o.fixedWindow = true; }},
    {nullptr, "--snapshot-playing", nullptr,
     "play while the editor is open, as a host does: before every\n"
     "idle call, the blocks that bring the played audio to 33 ms\n"
     "per idle call so far (in whole --block blocks), with the input,\n"
     "rate, tempo, transport, loop, notes and timed changes of the\n"
     "audio options (without --in or --signal: the tone); with\n"
     "--idle N and no pointer input, N x 33 ms have played at the picture.\n"
     "A render asked for afterwards starts afresh at --start-ppq",
     [](S, S, Options& o, std::string&) { return o.snapshotPlaying = true; }},

    {"Audio (processed when one of --in, --signal, --out, --report, --plot is given):", "--in",
     "FILE", "input file, WAV, AIFF or FLAC; a mono file feeds every input",
     [](S, S v, Options& o, std::string&) { return o.inFile = v, true; }},
    {nullptr, "--signal", "KIND", "tone (440 Hz), noise or dc, each at 0.5 (-6.02 dBFS)",
     [](S n, S v, Options& o, std::string& e) {
       if (v == "tone") {
         o.signal = Signal::tone;
       } else if (v == "noise") {
         o.signal = Signal::noise;
       } else if (v == "dc") {
         o.signal = Signal::dc;
       } else {
         e = n + ": '" + v + "' is not tone, noise or dc";
         return false;
       }
       return true;
     }},
    {nullptr, "--seconds", "S", "length; with --in the file's length unless given",
     [](S n, S v, Options& o, std::string& e) {
       // At most 86400 seconds. A negative length stands for "not given", and the lower limit of 0
       // keeps that out of reach of the command line; 0 itself passes here and is refused by
       // renderFrames.
       return numberIn(n, v, o.seconds, 0, 24 * 3600, false, e);
     }},
    {nullptr, "--bars", "N", "length in 4/4 bars at the tempo (default for --signal: 4 bars)",
     [](S n, S v, Options& o, std::string& e) {
       return numberIn(n, v, o.bars, 0, 100000, false, e);
     }},
    {nullptr, "--out", "FILE",
     "output file, format from the extension: .wav (32-bit float),\n"
     ".aif/.aiff or .flac (24-bit)",
     [](S, S v, Options& o, std::string&) { return o.outFile = v, true; }},
    {nullptr, "--rate", "HZ", "sample rate (default 48000; with --in the file's rate)",
     [](S n, S v, Options& o, std::string& e) {
       return o.rateGiven = true, numberIn(n, v, o.rate, 1, 4000000, false, e);
     }},
    {nullptr, "--block", "N", "frames per processing call (default 512)",
     [](S n, S v, Options& o, std::string& e) {
       long block;
       if (!parseInt(v, block) || block < 1 || block > (1 << 20)) {
         e = n + ": '" + v + "' is not a block size from 1 to 1048576";
         return false;
       }
       o.block = static_cast<int>(block);
       return true;
     }},
    {nullptr, "--in-place", nullptr, "hand the same buffers as input and output",
     [](S, S, Options& o, std::string&) { return o.inPlace = true; }},

    {"Host time (4/4):", "--tempo", "BPM", "tempo (default 120)",
     [](S n, S v, Options& o, std::string& e) {
       // Zero is excluded since the tempo is a divisor when bars are turned into frames.
       return numberIn(n, v, o.tempo, 0, 10000, true, e);
     }},
    {nullptr, "--start-ppq", "Q", "song position of the first frame in quarter notes (default 0)",
     [](S n, S v, Options& o, std::string& e) {
       return numberIn(n, v, o.startPpq, 0, 1e9, false, e);
     }},
    {nullptr, "--stopped", nullptr, "transport stopped: the position stays at --start-ppq",
     [](S, S, Options& o, std::string&) { return o.stopped = true; }},
    {nullptr, "--loop", "A:B", "cycle from quarter A to quarter B; the song position wraps",
     [](S n, S v, Options& o, std::string& e) {
       std::string left, right;
       double a, b;
       if (!split(v, ':', left, right) || !parseDouble(left, a) || !parseDouble(right, b) ||
           a < 0 || b <= a || b > 1e9) {
         e = n + ": '" + v + "' is not A:B with 0 <= A < B";
         return false;
       }
       o.loop = true;
       o.loopStart = a;
       o.loopEnd = b;
       return true;
     }},
    {nullptr, "--note", "Q:N",
     "note-on of MIDI note N at song quarter Q (repeatable), note-off a\n"
     "sixteenth later; inside a loop it plays on every pass; with\n"
     "--stopped, Q counts from --start-ppq in rendered time",
     [](S n, S v, Options& o, std::string& e) {
       std::string left, right;
       double q;
       long note;
       if (!split(v, ':', left, right) || !parseDouble(left, q) || q < 0 || q > 1e9 ||
           !parseInt(right, note) || note < 0 || note > 127) {
         e = n + ": '" + v + "' is not Q:N with Q >= 0 and a note from 0 to 127";
         return false;
       }
       o.notes.push_back({q, static_cast<int>(note)});
       return true;
     }},
    {nullptr, "--automate", "Q:I=V",
     "set parameter I to V (0..1) through setParameter before the block\n"
     "that reaches song quarter Q, between blocks as a host's\n"
     "automation does; repeatable",
     timedValue},
    {nullptr, "--tempo-at", "Q:BPM", "the tempo becomes BPM from the block that reaches quarter Q",
     timedValue},
    {nullptr, "--stop-at", "Q", "the transport stops at the block that reaches quarter Q",
     transportAt},
    {nullptr, "--play-at", "Q",
     "the transport plays again at the block that reaches quarter Q\n"
     "(each repeatable; each takes effect once. While the transport\n"
     "is stopped, Q counts in rendered time, as for --note)",
     transportAt},
    {nullptr, "--report", nullptr, "print, for every sixteenth note, the output's peak and how much\n"
     "of it was open (gain -6 dB or more), then one line per bar that\n"
     "draws the gain, a character per 1/64 note",
     [](S, S, Options& o, std::string&) { return o.report = true; }},
    {nullptr, "--plot", "FILE.png",
     "draw input level, gain (output / input) and output level over\n"
     "the rendered time with the song's bar and beat lines",
     [](S, S v, Options& o, std::string&) { return o.plot = v, true; }},

    {"", "--help", nullptr, "this text",
     [](S, S, Options& o, std::string&) { return o.help = true; }},
};

// Null tells the parser that the option is unknown. "-h" is looked up as "--help", so it needs no
// row of its own.
const OptionSpec* findOption(const std::string& name) {
  if (name == "-h") return findOption("--help");
  for (const OptionSpec& spec : kOptions)
    if (name == spec.name) return &spec;
  return nullptr;
}

std::string makeUsage() {
  constexpr size_t kColumn = 23;  // where the help texts start
  std::string text =
      "usage: tm1-render --plugin PATH [options]\n"
      "\n"
      "Loads a Linux VST 2 plug-in through its entry point, as a host does, and prints its\n"
      "identity, handles its banks or renders audio through it.\n";
  for (const OptionSpec& spec : kOptions) {
    // An empty heading, as before --help, gives only the blank line that sets the row apart.
    if (spec.heading) text += std::string("\n") + spec.heading + (*spec.heading ? "\n" : "");
    std::string head = std::string("  ") + spec.name;
    if (spec.value) head += std::string(" ") + spec.value;
    // At least two spaces separate head and help: "  --snapshot FILE.png" is 21 long and gets 2,
    // while the 27 of --drag with its value fill a line of their own and the help starts on the
    // next.
    head += head.size() + 1 < kColumn ? std::string(kColumn - head.size(), ' ') : "\n" +
                                                                                  std::string(kColumn, ' ');
    text += head;
    for (const char* c = spec.help; *c; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace

const char* usageText() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const std::string text = makeUsage();
  return text.c_str();
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
  options = Options();
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const OptionSpec* spec = findOption(name);
    if (!spec) {
      error = "unknown option '" + name + "' (see --help)";
      return false;
    }
    std::string value;
    if (spec->value) {
      if (i + 1 >= argc) {
        error = name + " needs a value";
        return false;
      }
      // The next argument is taken as the value whatever it looks like: "--out --report" names a
      // file "--report".
      value = argv[++i];
    }
    // spec->name is passed rather than the typed text, so the function sees the table's spelling.
    // A repeated single-valued option overwrites the earlier value, while repeatable ones append.
    if (!spec->apply(spec->name, value, options, error)) return false;
  }
  // Help needs no plug-in and skips the checks below. A faulty argument before or after --help has
  // already failed in the loop.
  if (options.help) return true;
  if (options.plugin.empty()) {
    error = "no plug-in given (--plugin PATH; see --help)";
    return false;
  }
  if (options.snapshot.empty() && (options.idlesGiven || !options.pointer.empty() ||
                                   options.snapshotPlaying || options.fixedWindow)) {
    error = "--idle, --click, --drag, --key, --host-key, --reopen, --wait, --fixed-window and "
            "--snapshot-playing need --snapshot";
    return false;
  }
  if (!options.inFile.empty() && options.signal != Signal::none) {
    error = "--in and --signal exclude each other";
    return false;
  }
  if (options.seconds >= 0 && options.bars >= 0) {
    error = "--seconds and --bars exclude each other";
    return false;
  }
  return true;
}

// A number as a person wrote it: 1e-300, not 0.000000.
static std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The length comes from the first of these that applies: seconds, bars, the file, four bars. A
// negative fileFrames means that there is no input file. what keeps the wording of the chosen
// source for the error texts.
bool renderFrames(const Options& options, double rate, int64_t fileFrames, int64_t& frames,
                  std::string& error) {
  // A power of two, so exact as a double and in the cast to int64_t below. At 48000 Hz it is about
  // 99 hours.
  constexpr double kMaxFrames = 17179869184.0;  // 2^34
  double length = -1;  // frames, before rounding; -1: the input file's length
  std::string what;
  if (options.seconds >= 0) {
    length = options.seconds * rate;
    what = "--seconds " + shortNumber(options.seconds);
  } else if (options.bars >= 0) {
    // A bar is 4 quarters of 60 / tempo seconds: 4 bars at 120 BPM last 8 s, which is 384000
    // frames at 48000 Hz.
    length = options.bars * 4 * 60.0 / options.tempo * rate;
    what = "--bars " + shortNumber(options.bars) + " at --tempo " + shortNumber(options.tempo);
  } else if (fileFrames < 0) {
    length = 4 * 4 * 60.0 / options.tempo * rate;  // four bars of the signal
    what = "four bars at --tempo " + shortNumber(options.tempo);
  }
  // Still negative only when the file decides; its count is already whole and is taken over as it
  // is.
  if (length < 0) {
    frames = fileFrames;
  } else {
    // Computed in double precision first: an infinite or huge length never reaches llround.
    if (!(length >= 0.5)) {
      error = what + " gives no frame to render";
      return false;
    }
    // Both limits are written as negated comparisons, so a length that is not a number would be
    // refused too.
    if (!(length <= kMaxFrames)) {
      error = what + " would render more than 2^34 frames";
      return false;
    }
    // llround rounds halves away from zero, so the smallest length let through, 0.5, gives 1 frame
    // and not 0.
    frames = std::llround(length);
  }
  // Applies the limit to a file's own length, which did not pass through the test above.
  if (frames > static_cast<int64_t>(kMaxFrames)) {
    error = "the render would be longer than 2^34 frames";
    return false;
  }
  return true;
}
