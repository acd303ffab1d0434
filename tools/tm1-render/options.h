// The command line of tm1-render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NoteOption {
  double ppq = 0;  // song position of the note-on in quarter notes
  int note = 0;    // MIDI note number 0..127
};

struct ParamOption {
  int index = 0;
  float value = 0;
};

// A change between blocks at a song quarter: a parameter set through setParameter (as a host's
// automation does), a new tempo, or the transport stopping or starting.
struct TimedChange {
  enum class Kind { parameter, tempo, stop, play };
  double ppq = 0;
  Kind kind = Kind::parameter;
  int index = 0;     // the parameter
  double value = 0;  // the parameter's value, or the tempo in BPM
};

enum class Signal { none, tone, noise, dc };

// A key typed with modifiers held: the character (lower case) and the plug-in interface's
// modifier bits (Shift 1, Alternate 2, Control 8).
struct KeyStroke {
  int character = 0;
  int modifiers = 0;
};

// One step of the editor script, played in the order given: a press of the left button at
// (x1, y1) of the editor window, released there (a click) or after a move to (x2, y2) (a drag,
// with the modifier keys held from before the press to after the release); or the editor closed
// and opened again (--reopen); or idles idle calls (--wait N); or keys typed into the editor's
// window through XTest (--key) or handed to the plug-in with effEditKeyDown and effEditKeyUp
// (--host-key).
struct PointerAction {
  enum Kind { pointer, reopen, wait, key, hostKey };
  enum Modifier { kShift = 1, kControl = 2 };
  Kind kind = pointer;
  bool drag = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int modifiers = 0;
  int idles = 0;
  std::vector<KeyStroke> keys;
};

struct Options {
  bool help = false;
  std::string plugin;
  bool info = false;
  // The program to select: its number counted from 1 (as --info lists them and a bank text
  // writes them) or its name; empty: keep the plug-in's current program.
  std::string program;
  std::vector<ParamOption> params;
  std::string loadBank;
  std::string saveBank;

  std::string snapshot;  // PNG of the editor
  int idles = 10;        // editor idle calls after opening and after the scripted input
  bool idlesGiven = false;
  std::vector<PointerAction> pointer;  // in the order given
  bool snapshotPlaying = false;        // audio processed while the editor idles
  bool fixedWindow = false;            // audioMasterSizeWindow refused

  std::string inFile;
  Signal signal = Signal::none;
  double seconds = -1;  // -1: not given
  double bars = -1;
  std::string outFile;
  double rate = 48000;
  bool rateGiven = false;
  int block = 512;
  bool inPlace = false;

  double tempo = 120;
  double startPpq = 0;
  bool stopped = false;
  bool loop = false;
  double loopStart = 0;
  double loopEnd = 0;
  std::vector<NoteOption> notes;
  std::vector<TimedChange> changes;  // --automate, --tempo-at, --stop-at, --play-at, as given
  bool report = false;
  std::string plot;  // PNG of input level, gain and output level over the render

  // Audio is processed when there is something to read or to write.
  bool wantsRender() const {
    return !outFile.empty() || report || !plot.empty() || !inFile.empty() || signal != Signal::none;
  }
};

// Parses argv[1..]. False with error set to a one-line reason on a bad or unknown option.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

const char* usageText();

// The frames a render of the options takes at rate: --seconds, --bars at the tempo, the input's
// fileFrames (-1: no input file), or four bars of a signal. False with a usage error when the
// length the options ask for gives no frame or more than 2^34 (a tempo of 1e-300, say).
bool renderFrames(const Options& options, double rate, int64_t fileFrames, int64_t& frames,
                  std::string& error);
