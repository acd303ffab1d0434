// The one container of the system: an array of fixed-size records held by value.
//
// Records are copied in byte for byte and the array never calls anything on them (so a record
// must be trivially copyable) and never releases what a record points to. When the storage is
// full it grows to capacity * growthFactor + increment. Every list in the system is created with
// capacity 32, factor 1 and increment 16, so capacities run 32, 48, 64, 80, ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The untyped core: storage for records of one size. Use GrowableArray<T> instead.
class GrowableStorage {
 public:
  GrowableStorage(int recordSize, int capacity, int growthFactor, int increment);
  ~GrowableStorage();
  GrowableStorage(const GrowableStorage&) = delete;
  GrowableStorage& operator=(const GrowableStorage&) = delete;

  // Copies one record to the end. False when the storage could not grow (out of memory or a
  // capacity beyond int32); the array is then unchanged.
  bool append(const void* record);
  // Forgets every record; the storage stays.
  void clear() { used = 0; }

  int count() const { return used; }
  int capacity() const { return room; }
  int growthFactor() const { return factor; }
  int increment() const { return step; }
  void* items() { return storage; }
  const void* items() const { return storage; }

 private:
  unsigned char* storage = nullptr;
  int used = 0;
  int room = 0;
  int factor;
  int step;
  int recordBytes;
};

template <typename T>
class GrowableArray {
  static_assert(std::is_trivially_copyable<T>::value, "records are copied byte for byte");

 public:
  explicit GrowableArray(int capacity = 32, int growthFactor = 1, int increment = 16)
      : core(static_cast<int>(sizeof(T)), capacity, growthFactor, increment) {}

  bool append(const T& record) { return core.append(&record); }
  void clear() { core.clear(); }

  int count() const { return core.count(); }
  int capacity() const { return core.capacity(); }
  int growthFactor() const { return core.growthFactor(); }
  int increment() const { return core.increment(); }

  T* items() { return static_cast<T*>(core.items()); }
  const T* items() const { return static_cast<const T*>(core.items()); }
  // Unchecked access to record index (0 <= index < count()).
  T& operator[](int index) { return items()[index]; }
  const T& operator[](int index) const { return items()[index]; }
  // Record index, or null when index is out of range.
  T* at(int index) { return index >= 0 && index < count() ? items() + index : nullptr; }
  const T* at(int index) const { return index >= 0 && index < count() ? items() + index : nullptr; }
  T* begin() { return items(); }
  T* end() { return items() + count(); }
  const T* begin() const { return items(); }
  const T* end() const { return items() + count(); }

 private:
  GrowableStorage core;
};
