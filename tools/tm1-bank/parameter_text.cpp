/*
 * Converts each program parameter between its stored float and the text a musician reads, in both
 * directions. Parsing trims the text, takes a "raw" value ahead of any meaning, and otherwise
 * switches on the parameter index to check and scale what was written. Formatting runs the same
 * small scaling functions the other way round: it tries candidate texts, converts each back and
 * accepts one only if the bits match. Whatever has no such text is written as "raw" plus the
 * stored float. Nothing is kept between calls.
 */
#include "tools/tm1-bank/parameter_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/program_record.h"
#include "tools/tm1-bank/stored_float.h"

namespace banktext {

namespace {

// Looked up by parameter index, so the order here has to follow the index constants used in the
// switches below.
const char* const kNames[kNumParams] = {"Pattern",       "Dry/Wet", "SwingAmt", "SwingUnit",
                                        "PtnChangeSnap", "DryLvl",  "WetLvl",   "Transport"};

// The value a pattern control writes for pattern i (the single-precision 1/15 times i).
float patternValue(int i) { return static_cast<float>(i) * 0.06666667f; }

const char* const kSnapNames[4] = {"OFF", "Pattern", "Quarter", "Octave"};
// The division is done in double and rounded once, giving 0, 1/3, 2/3 and 1. Parsing and
// formatting both go through here, so their bits agree.
float snapValue(int k) { return static_cast<float>(k / 3.0); }

// Compares bits, not numbers: 0.0 and -0.0 differ, and a NaN equals itself when its bits are the
// same.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool equalsIgnoringCase(const char* a, const char* b, size_t length) {
  // Both pointers must have length readable characters. The casts matter because tolower is
  // undefined for negative char values other than EOF.
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && equalsIgnoringCase(a.c_str(), b, a.size());
}

// A whole decimal number: optional sign, digits, optional fraction, nothing else.
bool parseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  // Keeps out forms strtod would accept by itself, such as leading blanks, hex, "inf" and "nan".
  // Exponents like "2e1" pass.
  for (char c : text)
    if (!(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e' || c == 'E'))
      return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The end check rejects leftovers such as "1.2.3" and a lone "+". value may have been
  // overwritten even when the answer is false.
  return errno == 0 && end && *end == 0 && std::isfinite(value);
}

std::string trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Cuts a unit written after the number ("50%", "-6.02 dB"), in any case, if it is there.
std::string withoutUnit(const std::string& text, const char* unit) {
  const size_t length = std::strlen(unit);
  // The size test keeps the pointer below from starting before the text. "50 %" becomes "50", and
  // a bare unit becomes empty, which parseNumber refuses.
  if (text.size() >= length &&
      equalsIgnoringCase(text.c_str() + text.size() - length, unit, length))
    return trimmed(text.substr(0, text.size() - length));
  return text;
}

// These three scale a written number to the stored one: 75 percent wet gives 0.75, a swing of 50
// gives (50 - 10) / 80 = 0.5, and 0 dB gives 1 / 2 = 0.5.
float wetShareValue(double wet) { return static_cast<float>(wet / 100.0); }
float swingValue(double percent) { return static_cast<float>((percent - 10.0) / 80.0); }
float levelValue(double db) { return static_cast<float>(std::pow(10.0, db / 20.0) / 2.0); }

// The level of 20·log10(2) dB (a stored 1.0), with room for the decimals it is written with.
constexpr double kMaxLevelDb = 6.0206;

// shown written with the fewest decimals (minDecimals to 12) whose number back() turns into
// exactly target; empty when none does.
std::string shortestDecimal(double shown, float target, float (*back)(double), int minDecimals) {
  char text[64];
  // For a wet share stored as the float nearest 1/3, "33" to "33.33333" read back as other floats;
  // "33.333334" is the first to match.
  for (int decimals = minDecimals; decimals <= 12; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, shown);
    if (sameFloat(back(std::strtod(text, nullptr)), target)) return text;
  }
  return "";
}

bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

const char* parameterName(int index) {
  return index >= 0 && index < kNumParams ? kNames[index] : "";
}

int parameterIndex(const std::string& name) {
  for (int i = 0; i < kNumParams; ++i)
    if (equalsIgnoringCase(name, kNames[i])) return i;
  if (equalsIgnoringCase(name, "Dry/Wet 1")) return kDryWet;
  return -1;
}

bool parseParameter(int index, const std::string& written, float& value, std::string& error) {
  const std::string text = trimmed(written);
  const std::string name = parameterName(index);
  // Text is already trimmed, so a blank after "raw" means something follows it. This comes before
  // the switch because raw values skip the range checks there.
  if (text.size() > 3 && equalsIgnoringCase(text.c_str(), "raw", 3) &&
      (text[3] == ' ' || text[3] == '\t')) {
    if (!parseStoredFloat(trimmed(text.substr(4)), value))
      return fail(error, name + ": 'raw' takes a stored value: a number, inf, -inf or nan");
    return true;
  }
  double number;
  switch (index) {
    case kPattern:
      if (text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) >= 'A' &&
          std::toupper(static_cast<unsigned char>(text[0])) <= 'P') {
        // A gives 0, C gives 2/15 and P gives 15/15, in either case of the letter.
        value = patternValue(std::toupper(static_cast<unsigned char>(text[0])) - 'A');
        return true;
      }
      return fail(error, "Pattern: '" + text + "' is not a pattern letter A to P");
    case kDryWet: {
      const size_t slash = text.find('/');
      double dry, wet;
      if (slash == std::string::npos || !parseNumber(trimmed(text.substr(0, slash)), dry) ||
          !parseNumber(trimmed(text.substr(slash + 1)), wet))
        return fail(error, "Dry/Wet: '" + text + "' is not DRY/WET in percent, e.g. 25/75");
      // Only the wet share is stored; the dry one is just checked against it. The tolerance
      // absorbs rounding in the decimal sum.
      if (wet < 0 || wet > 100 || std::fabs(dry + wet - 100.0) > 1e-6)
        return fail(error, "Dry/Wet: '" + text + "': the dry and wet shares must add up to 100");
      value = wetShareValue(wet);
      return true;
    }
    case kSwingAmt:
      if (!parseNumber(withoutUnit(text, "%"), number))
        return fail(error, "SwingAmt: '" + text + "' is not a percentage, e.g. 50%");
      if (number < 10 || number > 90)
        return fail(error, "SwingAmt: '" + text + "' is outside 10% to 90%");
      value = swingValue(number);
      return true;
    case kSwingUnit:
      if (equalsIgnoringCase(text, "QUARTER")) return value = 0.0f, true;
      if (equalsIgnoringCase(text, "OCTAVE")) return value = 1.0f, true;
      return fail(error, "SwingUnit: '" + text + "' is not QUARTER or OCTAVE");
    case kPtnChangeSnap:
      for (int k = 0; k < 4; ++k)
        if (equalsIgnoringCase(text, kSnapNames[k])) return value = snapValue(k), true;
      return fail(error, "PtnChangeSnap: '" + text + "' is not OFF, Pattern, Quarter or Octave");
    case kDryLvl:
    case kWetLvl: {
      // The unit goes first, so "-inf dB" is recognised as well as "-inf".
      const std::string level = withoutUnit(text, "dB");
      if (equalsIgnoringCase(level, "-inf") || equalsIgnoringCase(level, "-inf."))
        return value = 0.0f, true;
      if (!parseNumber(level, number))
        return fail(error, name + ": '" + text + "' is not a level in dB, e.g. -6.02 dB, or -inf");
      // The limit itself still stores 1.0: 6.0206 dB scales to about 1.00000001, which rounds to
      // 1.0 as a float.
      if (number > kMaxLevelDb) return fail(error, name + ": '" + text + "' is above +6.02 dB");
      value = levelValue(number);
      return true;
    }
    case kTransport:
      if (equalsIgnoringCase(text, "Play")) return value = 1.0f, true;
      if (equalsIgnoringCase(text, "Stop")) return value = 0.0f, true;
      return fail(error, "Transport: '" + text + "' is not Play or Stop");
    default:
      return fail(error, "no parameter " + std::to_string(index));
  }
}

std::string formatParameter(int index, float value) {
  std::string text;
  switch (index) {
    case kPattern:
      for (int i = 0; i < kNumPatterns; ++i)
        if (sameFloat(value, patternValue(i))) return std::string(1, static_cast<char>('A' + i));
      break;
    case kDryWet:
      // NaN fails both comparisons, so it ends up as raw text, like values outside 0..1.
      if (value >= 0.0f && value <= 1.0f) {
        const std::string wet = shortestDecimal(value * 100.0, value, wetShareValue, 0);
        if (!wet.empty()) {
          char dry[64];
          const size_t point = wet.find('.');
          const int decimals =
              point == std::string::npos ? 0 : static_cast<int>(wet.size() - point - 1);
          // Dry gets as many decimals as wet, so the written pair adds up to 100 when parsed
          // again: 0.25 gives "75/25".
          std::snprintf(dry, sizeof dry, "%.*f", decimals,
                        100.0 - std::strtod(wet.c_str(), nullptr));
          return std::string(dry) + "/" + wet;
        }
      }
      break;
    case kSwingAmt:
      if (value >= 0.0f && value <= 1.0f) {
        // At least one decimal is written, so 0.5 becomes "50.0%".
        text = shortestDecimal(value * 80.0 + 10.0, value, swingValue, 1);
        if (!text.empty()) return text + "%";
      }
      break;
    case kSwingUnit:
      if (sameFloat(value, 0.0f)) return "QUARTER";
      if (sameFloat(value, 1.0f)) return "OCTAVE";
      break;
    case kPtnChangeSnap:
      for (int k = 0; k < 4; ++k)
        if (sameFloat(value, snapValue(k))) return kSnapNames[k];
      break;
    case kDryLvl:
    case kWetLvl:
      // Zero has no logarithm and needs its own word. -0.0 matches neither this nor the test below
      // and is written raw.
      if (sameFloat(value, 0.0f)) return "-inf";
      if (value > 0.0f && value <= 1.0f) {
        text = shortestDecimal(20.0 * std::log10(2.0 * value), value, levelValue, 2);
        // Levels not below 0 dB get an explicit plus: 0.5 becomes "+0.00 dB", 0.25 becomes
        // "-6.0206 dB".
        if (!text.empty()) return (text[0] == '-' ? "" : "+") + text + " dB";
      }
      break;
    case kTransport:
      if (sameFloat(value, 1.0f)) return "Play";
      if (sameFloat(value, 0.0f)) return "Stop";
      break;
    default:
      // An unknown index gives empty text, not a raw value.
      return "";
  }
  return "raw " + storedFloatText(value);
}

}  // namespace banktext
