/*
 * Keeps equal-sized records in one malloc block and moves them to a larger one when an append
 * finds it full, so pointers to records do not survive growth.
 */
#include "base/growable_array.h"

#include <cstdlib>
#include <cstring>

GrowableStorage::GrowableStorage(int recordSize, int capacity, int growthFactor, int increment)
    : factor(growthFactor), step(increment), recordBytes(recordSize > 0 ? recordSize : 1) {
  if (capacity > 0) {
    storage = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity) * recordBytes));
    // After a failed allocation room stays 0, and the first append tries to grow from there.
    if (storage != nullptr) room = capacity;
  }
}

GrowableStorage::~GrowableStorage() { std::free(storage); }

bool GrowableStorage::append(const void* record) {
  if (used == room) {
    const int64_t grown = static_cast<int64_t>(room) * factor + step;
    // Also refuses settings that add no room, such as factor 1 with step 0.
    if (grown <= room || grown > INT32_MAX) return false;
    const size_t bytes = static_cast<size_t>(grown) * static_cast<size_t>(recordBytes);
    auto* larger = static_cast<unsigned char*>(std::malloc(bytes));
    if (larger == nullptr) return false;
    if (used > 0) std::memcpy(larger, storage, static_cast<size_t>(used) * recordBytes);
    std::free(storage);
    storage = larger;
    room = static_cast<int>(grown);
  }
  std::memcpy(storage + static_cast<size_t>(used) * recordBytes, record, recordBytes);
  ++used;
  return true;
}
