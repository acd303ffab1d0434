// Reads and writes of values that one thread changes while another reads them: the live bank
// (parameter values, names and pattern records), which the audio thread plays while host and
// editor threads write it in place. Each access is a relaxed atomic access to the value itself,
// so the records keep the plain fixed layout that the host's chunk is made of. On x86-64 a
// relaxed load or store of a float or a byte is the plain instruction: the audio side pays
// nothing for it.
#pragma once

namespace shared {

// Always inlined, also into code built with other sanitizer settings (the fuzz build leaves the
// bank's fixed-size copy loops unchecked): an access is the one instruction and no call.
template <typename T>
__attribute__((always_inline)) inline T load(const T& value) {
  T result;
  __atomic_load(&value, &result, __ATOMIC_RELAXED);
  return result;
}

template <typename T>
__attribute__((always_inline)) inline void store(T& target, T value) {
  __atomic_store(&target, &value, __ATOMIC_RELAXED);
}

}  // namespace shared
