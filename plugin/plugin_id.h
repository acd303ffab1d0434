// The effect's unique ID, "qtm1" as a 32-bit integer with the first character in the most
// significant byte: what hosts and bank files know the effect by.
#pragma once

#include <cstdint>

constexpr int32_t kTidemillUniqueId = (int32_t{'q'} << 24) | (int32_t{'t'} << 16) |
                                      (int32_t{'m'} << 8) | int32_t{'1'};
