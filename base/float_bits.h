// A float's 32 bits and back, for code that stores floats as words (banks, the edit history,
// bank text) or must tell -0 from 0 and one not-a-number from another.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float floatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
