/*
 * Reads and prints the text form of a bank of ProgramRecords. Parser first sets all programs to
 * their defaults, then takes the text line by line: a program header opens a program, its
 * parameters follow, then pattern headers, each followed by its lanes. Its program and pattern
 * members say where the current line belongs, and the given flags refuse repeats within that
 * place. Printing walks the same structure in the same order and leaves out default patterns and
 * closed lanes, so its output suits the parser's ordering rules.
 */
#include "tools/tm1-bank/bank_text.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/tm1-bank/lane_text.h"
#include "tools/tm1-bank/parameter_text.h"

namespace banktext {

namespace {

// Strips only spaces and tabs; text made of nothing else gives an empty string.
std::string trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The line without its comment: from a '#' outside a quoted name to the end.
std::string withoutComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // Skips the escaped character, so that \" does not end the name: in "A \"#1\" B" # note, only
    // the second # starts the comment. Outside quotes a backslash has no meaning.
    if (quoted && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && line[i] == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

// Accepts plain decimal digits only. The first-character test refuses signs and leading blanks,
// which strtol would take, and the test on *end refuses trailing text such as 12x. value may be
// changed even when the result is false.
bool parseWhole(const std::string& text, long low, long high, long& value) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])))) return false;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise look like a failure.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == 0 && value >= low && value <= high;
}

// Takes either case and returns 0 for A up to 15 for P, or -1 for anything else, including an
// empty text.
int patternLetter(const std::string& text) {
  if (text.size() != 1) return -1;
  const int c = std::toupper(static_cast<unsigned char>(text[0]));
  return c >= 'A' && c <= 'P' ? c - 'A' : -1;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads the whole text line by line into the records, keeping where it is in the bank.
class Parser {
 public:
  explicit Parser(ProgramRecord* programs) : programs(programs) {}

  // The array must hold kNumPrograms records. Programs the text does not mention keep their
  // defaults, and after an error the records keep what was read before the bad line.
  bool run(const std::string& text, ParseError& error) {
    for (int i = 0; i < kNumPrograms; ++i) setDefaultProgram(programs[i]);
    size_t start = 0;
    int line = 0;
    // The <= lets a last line without a newline through. For "a\n" it adds one empty line at
    // position 2, which parseLine accepts; then start becomes 3 and the loop ends.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string content = text.substr(start, end - start);
      // Windows line ends leave a carriage return, which trimmed would not remove.
      if (!content.empty() && content.back() == '\r') content.pop_back();
      ++line;
      std::string message;
      if (!parseLine(trimmed(withoutComment(content)), message)) {
        error.line = line;
        error.message = message;
        return false;
      }
      start = end + 1;
    }
    return true;
  }

 private:
  // Always returns false, so a caller can set the message and leave in one statement.
  bool fail(std::string& error, const std::string& message) {
    error = message;
    return false;
  }

  bool parseLine(const std::string& line, std::string& error) {
    if (line.empty()) return true;
    const size_t wordEnd = line.find_first_of(" \t=");
    const std::string word = line.substr(0, wordEnd);
    const std::string rest = wordEnd == std::string::npos ? "" : trimmed(line.substr(wordEnd));
    // An equals sign right after the first word makes the line an assignment, so "pattern = 2"
    // goes to parameterLine while "pattern B kind=triplets" is a header.
    const bool assignment = !rest.empty() && rest[0] == '=';
    if (word == "program" && !assignment) return programHeader(rest, error);
    if (word == "pattern" && !assignment) return patternHeader(rest, error);
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      return fail(error, "expected 'program N \"name\"', 'pattern X ...' or NAME = VALUE");
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    // Any key that begins with lane is a lane line, so a slip such as lane7 gets the message about
    // lanes and not the one about unknown parameters.
    if (key.compare(0, 4, "lane") == 0) return laneLine(key, value, error);
    return parameterLine(key, value, error);
  }

  bool programHeader(const std::string& rest, std::string& error) {
    const size_t numberEnd = rest.find_first_of(" \t");
    long number;
    if (!parseWhole(rest.substr(0, numberEnd), 1, kNumPrograms, number))
      return fail(error, "a program is 'program N \"name\"' with N from 1 to 16");
    // program counts from 0 and starts at -1, so program + 2 is the next number as written: 1 at
    // first, then 2 while index 0 is open. A repeated or skipped program is refused here.
    if (number != program + 2)
      return fail(error, "program " + std::to_string(number) + " where program " +
                             std::to_string(program + 2) +
                             " comes next (programs go 1 to 16 in order)");
    program = static_cast<int>(number) - 1;
    // Parameters are allowed again and lanes are not, until this program's first pattern header.
    pattern = -1;
    std::memset(givenParameters, 0, sizeof givenParameters);
    std::memset(givenPatterns, 0, sizeof givenPatterns);
    const std::string name = numberEnd == std::string::npos ? "" : trimmed(rest.substr(numberEnd));
    return programName(name, error);
  }

  // Expects the trimmed rest of the line, with its comment already removed. Decodes the escapes
  // that quotedName writes and stores the name only after all checks have passed.
  bool programName(const std::string& text, std::string& error) {
    if (text.empty() || text[0] != '"')
      return fail(error, "the program's name must follow in double quotes");
    std::string name;
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] != '\\') {
        name += text[i];
        continue;
      }
      if (i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
        name += text[++i];
      } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
                 hexDigit(text[i + 3]) >= 0 &&
                 (hexDigit(text[i + 2]) | hexDigit(text[i + 3])) != 0) {
        // \x41 gives 4 * 16 + 1 = 65, the letter A. Adding 3, plus the loop's own step, passes all
        // four characters.
        name += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
        i += 3;
      } else {
        return fail(error, "in a name, '\\' is followed by \", \\ or xNN (two hex digits, not 00)");
      }
    }
    if (i >= text.size()) return fail(error, "the program's name has no closing quote");
    if (i + 1 != text.size()) return fail(error, "unexpected text after the program's name");
    // Counts the decoded bytes, so \x41 is one. The limit leaves room for the terminating zero.
    if (name.size() >= static_cast<size_t>(kProgramNameSize))
      return fail(error,
                  "the name is " + std::to_string(name.size()) + " bytes long; at most 63 fit");
    // Clears the whole field first, so nothing of the default name is left behind a shorter one.
    std::memset(programs[program].name, 0, kProgramNameSize);
    std::memcpy(programs[program].name, name.data(), name.size());
    return true;
  }

  // Patterns may come in any order, but each at most once per program. Settings that are not given
  // keep their defaults, so "pattern A" alone is valid.
  bool patternHeader(const std::string& rest, std::string& error) {
    if (program < 0) return fail(error, "a pattern before the first 'program' line");
    const size_t letterEnd = rest.find_first_of(" \t");
    const int index = patternLetter(rest.substr(0, letterEnd));
    if (index < 0) return fail(error, "a pattern is 'pattern X ...' with a letter X from A to P");
    if (givenPatterns[index])
      return fail(error, std::string("pattern ") + static_cast<char>('A' + index) +
                             " is given twice in program " + std::to_string(program + 1));
    givenPatterns[index] = true;
    pattern = index;
    std::memset(givenLanes, 0, sizeof givenLanes);
    PatternRecord& record = programs[program].patterns[index];

    bool given[4] = {};
    // letterEnd is npos when nothing follows the letter, and the loop is then skipped. Items are
    // split at blanks, so "kind = eighths" is refused: its first item has no equals sign.
    size_t at = letterEnd;
    while (at != std::string::npos &&
           (at = rest.find_first_not_of(" \t", at)) != std::string::npos) {
      const size_t end = rest.find_first_of(" \t", at);
      const std::string item =
          rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end;
      const size_t equals = item.find('=');
      const std::string key = item.substr(0, equals);
      const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
      static const char* const kKeys[4] = {"kind", "steps", "subdivisions", "next"};
      int which = -1;
      for (int k = 0; k < 4; ++k)
        if (key == kKeys[k]) which = k;
      if (which < 0 || equals == std::string::npos)
        return fail(error,
                    "'" + item + "': a pattern takes kind=, steps=, subdivisions= and next=");
      if (given[which]) return fail(error, key + "= is given twice");
      given[which] = true;
      long number;
      if (which == 0) {
        if (value == "eighths") {
          record.stepKind = 0;
        } else if (value == "triplets") {
          record.stepKind = 1;
        } else if (parseWhole(value, 0, 255, number)) {
          record.stepKind = static_cast<uint8_t>(number);
        } else {
          return fail(error, "kind=" + value + ": eighths, triplets or a stored kind 0 to 255");
        }
      } else if (which == 1 || which == 2) {
        // The range is that of the byte the value is stored in, not of the values that make
        // musical sense.
        if (!parseWhole(value, 0, 255, number))
          return fail(error, key + "=" + value + ": a whole number from 0 to 255");
        (which == 1 ? record.stepCount : record.subdivisions) = static_cast<uint8_t>(number);
      } else {
        const int letter = patternLetter(value);
        if (letter >= 0) {
          // Links are stored one higher than the pattern index because 0 means none: C has index 2
          // and is stored as 3.
          record.nextLink = static_cast<uint8_t>(letter + 1);
        } else if (value == "none") {
          record.nextLink = 0;
        } else if (parseWhole(value, 17, 255, number)) {
          record.nextLink = static_cast<uint8_t>(number);  // a stored link that names no pattern
        } else {
          return fail(error, "next=" + value + ": a pattern letter A to P, or none");
        }
      }
    }
    return true;
  }

  // The key is already known to start with lane. Cells are read with the kind and subdivisions of
  // the open pattern, which are settled by then because its header is a single line; ticks do not
  // depend on them.
  bool laneLine(const std::string& key, const std::string& value, std::string& error) {
    const bool ticks = key.size() > 5 && trimmed(key.substr(5)) == "ticks";
    // The length test comes first so that key[4] is read only if it exists. After this check the
    // first five characters are a valid lane name, which the messages below rely on.
    if (key.size() < 5 || key[4] < '0' || key[4] > '2' || (key.size() > 5 && !ticks))
      return fail(error,
                  "'" + key + "': a lane is lane0, lane1 or lane2, or one of them with 'ticks'");
    if (pattern < 0)
      return fail(error, key.substr(0, 5) + " outside a pattern: start one with 'pattern A'");
    const int lane = key[4] - '0';
    // One flag serves both forms, so a lane cannot be given once as cells and again as ticks.
    if (givenLanes[lane]) return fail(error, key.substr(0, 5) + " is given twice");
    givenLanes[lane] = true;
    PatternRecord& record = programs[program].patterns[pattern];
    std::string reason;
    const bool ok = ticks ? parseLaneTicks(value, record.lanes[lane], reason)
                          : parseLaneCells(value, record.stepKind, record.subdivisions,
                                           record.lanes[lane], reason);
    return ok || fail(error, key.substr(0, 5) + ": " + reason);
  }

  // Looks up the name first, so an unknown name is reported as such even where no parameter may
  // stand.
  bool parameterLine(const std::string& key, const std::string& value, std::string& error) {
    const int index = parameterIndex(key);
    if (index < 0)
      return fail(error, "'" + key +
                             "' is no parameter (Pattern, Dry/Wet, SwingAmt, SwingUnit, "
                             "PtnChangeSnap, DryLvl, WetLvl, Transport)");
    if (program < 0) return fail(error, "a parameter before the first 'program' line");
    if (pattern >= 0) return fail(error, "parameters come before the program's first pattern");
    if (givenParameters[index])
      return fail(error, std::string(parameterName(index)) + " is given twice");
    givenParameters[index] = true;
    return parseParameter(index, value, programs[program].values[index], error);
  }

  // Belongs to the caller and is written in place.
  ProgramRecord* programs;
  int program = -1;  // the program being read, -1 before the first
  int pattern = -1;  // the pattern being read in it, -1 before its first
  // Cleared by each program header, as are the pattern flags; the lane flags are cleared by each
  // pattern header.
  bool givenParameters[kNumParams] = {};
  bool givenPatterns[kNumPatterns] = {};
  bool givenLanes[kNumLanes] = {};
};

// The reverse of programName. Bytes outside printable ASCII become \xNN, so a UTF-8 é is printed
// as \xc3\xa9 and the output stays plain ASCII.
std::string quotedName(const char* name) {
  std::string text = "\"";
  // The limit stops the read inside the field even if the record's name has no terminating zero.
  for (size_t i = 0; i < strnlen(name, kProgramNameSize - 1); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      text += escaped;
    }
  }
  return text + "\"";
}

// Compares bytes, not numbers: a lane holding -0.0 has a sign bit set and does not count as
// closed.
bool allClosed(const float* lane) {
  static const float kClosed[kLaneTicks] = {};
  return std::memcmp(lane, kClosed, sizeof kClosed) == 0;
}

std::string patternText(int index, const PatternRecord& pattern) {
  std::string text = std::string("  pattern ") + static_cast<char>('A' + index) + " kind=";
  text += pattern.stepKind == 0   ? "eighths"
          : pattern.stepKind == 1 ? "triplets"
                                  : std::to_string(pattern.stepKind);
  text += " steps=" + std::to_string(pattern.stepCount);
  text += " subdivisions=" + std::to_string(pattern.subdivisions);
  text += " next=";
  // The reverse of the next= rule: 3 prints as 'A' + 3 - 1 = C, and a link above kNumPatterns
  // keeps its number.
  if (pattern.nextLink == 0) {
    text += "none";
  } else if (pattern.nextLink <= kNumPatterns) {
    text += static_cast<char>('A' + pattern.nextLink - 1);
  } else {
    text += std::to_string(pattern.nextLink);
  }
  text += '\n';
  for (int lane = 0; lane < kNumLanes; ++lane) {
    if (allClosed(pattern.lanes[lane])) continue;
    // formatLane decides between cells and ticks; its flag picks the key that makes laneLine use
    // the matching reader.
    const LaneText lt = formatLane(pattern.lanes[lane], pattern);
    text += "    lane" + std::to_string(lane) + (lt.ticks ? " ticks = " : " = ") + lt.text + "\n";
  }
  return text;
}

}  // namespace

bool parseBankText(const std::string& text, ProgramRecord* programs, ParseError& error) {
  Parser parser(programs);
  return parser.run(text, error);
}

std::string printBankText(const ProgramRecord* programs) {
  ProgramRecord plain;
  setDefaultProgram(plain);
  std::string text = "# Tidemill1 bank (the format is described in presets/README.md)\n";
  for (int p = 0; p < kNumPrograms; ++p) {
    const ProgramRecord& program = programs[p];
    text += "\nprogram " + std::to_string(p + 1) + " " + quotedName(program.name) + "\n";
    // Parameters go before the patterns because parameterLine refuses them once a pattern is open.
    for (int i = 0; i < kNumParams; ++i) {
      std::string name = parameterName(i);
      // 13 is the length of PtnChangeSnap, so the equals signs line up. The parser trims the
      // padding off the key again.
      name.resize(13, ' ');
      text += "  " + name + " = " + formatParameter(i, program.values[i]) + "\n";
    }
    // Every pattern is compared byte for byte with the first pattern of a default program and
    // printed only if it differs.
    for (int i = 0; i < kNumPatterns; ++i)
      if (std::memcmp(&program.patterns[i], &plain.patterns[0], sizeof(PatternRecord)) != 0)
        text += patternText(i, program.patterns[i]);
  }
  return text;
}

}  // namespace banktext
