// A whole bank of sixteen programs as readable text, and back. The format is described in
// presets/README.md; in short:
//
//   program 1 "Straight eighths"          # programs 1 to 16, in order; names up to 63 bytes
//     Dry/Wet   = 0/100                   # parameters by what they mean, as the plug-in shows
//     SwingAmt  = 50%                     #   them; left out, a parameter keeps its default
//     pattern A kind=eighths steps=8 subdivisions=1 next=none
//       lane0 = X. X. X. X. X. X. X. X.   # one symbol per grid cell (lane_text.h)
//       lane1 ticks = 0.5*288             # or runs of tick values
//
// Programs and patterns that the text leaves out keep their default state.
#pragma once

#include <string>

#include "plugin/program_record.h"

namespace banktext {

struct ParseError {
  int line = 0;  // 1-based line of the text
  std::string message;
};

// Parses text into programs (kNumPrograms records, all of them written). False with error set
// to the line and reason of the first fault; programs are then unspecified.
bool parseBankText(const std::string& text, ProgramRecord* programs, ParseError& error);

// The text of the kNumPrograms programs, which parseBankText turns back into the same records
// (name bytes after the terminator aside, and names cut to 63 bytes).
std::string printBankText(const ProgramRecord* programs);

}  // namespace banktext
