#include "tools/tm1-bank/stored_float.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace banktext {

namespace {

constexpr uint32_t kQuietNan = 0x7fc00000u;
constexpr double kFloatRangeEnd = 3.4028235677973366e38;  // (2^128 + the largest float) / 2

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float fromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

std::string storedFloatText(float value) {
  char text[32];
  if (std::isnan(value)) {
    if (bitsOf(value) == kQuietNan) return "nan";
    std::snprintf(text, sizeof text, "nan(0x%08x)", static_cast<unsigned>(bitsOf(value)));
    return text;
  }
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (bitsOf(static_cast<float>(std::strtod(text, nullptr))) == bitsOf(value)) break;
  }
  return text;
}

bool parseStoredFloat(const std::string& text, float& value) {
  if (text == "inf" || text == "+inf") return value = fromBits(0x7f800000u), true;
  if (text == "-inf") return value = fromBits(0xff800000u), true;
  if (text == "nan") return value = fromBits(kQuietNan), true;
  if (text.size() == 15 && text.compare(0, 6, "nan(0x") == 0 && text[14] == ')') {
    uint32_t bits = 0;
    for (size_t i = 6; i < 14; ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      bits = bits << 4 | static_cast<uint32_t>(digit);
    }
    value = fromBits(bits);
    return std::isnan(value);  // other bits are written as numbers
  }
  if (text.empty()) return false;
  for (char c : text)
    if (!(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e' || c == 'E'))
      return false;
  errno = 0;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // A number beyond the float range is no stored value: from the point halfway between the
  // largest float and 2^128 on, it would round to infinity. (Tiny numbers, for which strtod
  // also sets ERANGE, become a denormal or zero as written.)
  if (!end || *end != 0 || !std::isfinite(number) || std::fabs(number) >= kFloatRangeEnd)
    return false;
  value = static_cast<float>(number);
  return true;
}

}  // namespace banktext
