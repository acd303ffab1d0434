// Processing allocates nothing: this binary replaces operator new (every form) and, on Linux
// outside the address- and thread-sanitizer builds (whose runtimes own malloc), malloc, calloc
// and realloc, and
// counts the calls made while processing runs through a song that exercises every path of the
// engine. (The Windows C library has no hook to reach the real malloc through.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>
#if defined(_WIN32)
#include <malloc.h>  // _aligned_malloc
#endif

#include "tests/engine/engine_rig.h"

// The replaced operator delete hands memory from the replaced operator new back to free: that
// pairing is this file's purpose, not a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
inline void count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}
// Bytes asked of operator new (every C++ allocation of the effect goes through it).
std::atomic<long> newBytes{0};
inline void countBytes(size_t size) { newBytes.fetch_add(static_cast<long>(size)); }
}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TM1_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TM1_SANITIZER_OWNS_MALLOC 1
#endif

#if !defined(TM1_SANITIZER_OWNS_MALLOC) && !defined(_WIN32)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) {
  count();
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  count();
  return __libc_calloc(n, size);
}
void* realloc(void* pointer, size_t size) {
  count();
  return __libc_realloc(pointer, size);
}
void free(void* pointer) { __libc_free(pointer); }
}
#endif

void* operator new(size_t size) {
  count();
  countBytes(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  count();
  countBytes(size);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(size_t size, std::align_val_t align) {
  count();
  countBytes(size);
  const size_t a = static_cast<size_t>(align);
#if defined(_WIN32)
  if (void* p = _aligned_malloc(size ? size : 1, a)) return p;
#else
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
#endif
  throw std::bad_alloc();
}
#if defined(_WIN32)
#define TM1_ALIGNED_FREE _aligned_free
#else
#define TM1_ALIGNED_FREE std::free
#endif
void* operator new[](size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { TM1_ALIGNED_FREE(p); }
void operator delete[](void* p, std::align_val_t) noexcept { TM1_ALIGNED_FREE(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { TM1_ALIGNED_FREE(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { TM1_ALIGNED_FREE(p); }

namespace {

// A host's event list built before processing starts.
struct EventList {
  std::vector<VstMidiEvent> events;
  std::vector<char> storage;
  VstEvents* list = nullptr;
  explicit EventList(const std::vector<MidiMessage>& messages) : events(messages.size()) {
    storage.resize(sizeof(VstEvents) + sizeof(VstEvent*) * (messages.size() + 2));
    list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
      events[i] = VstMidiEvent{};
      events[i].type = kVstMidiType;
      events[i].deltaFrames = messages[i].offset;
      events[i].midiData[0] = static_cast<char>(messages[i].status);
      events[i].midiData[1] = static_cast<char>(messages[i].data1);
      events[i].midiData[2] = static_cast<char>(messages[i].data2);
      list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
  }
};

TEST(NoAllocation, TheHookSeesAllocations) {
  counting = true;
  void* p = operator new(32);
  operator delete(p);
  counting = false;
  EXPECT_GE(allocations.load(), 1);
  allocations = 0;
}

TEST(NoAllocation, ProcessingASongThatTouchesEveryPath) {
  const double rate = 48000;
  EngineRig rig(rate);
  rig.setLane(0, [](int t) { return (t / 72) % 2 ? 0.0f : 1.0f; });
  rig.setLane(1, [](int t) { return float(t % 13) / 12.0f; });
  rig.setLane(2, [](int) { return 0.5f; });
  rig.pattern(1).nextLink = 3;  // B -> C -> B
  rig.pattern(2).nextLink = 2;
  rig.pattern(2).stepCount = 3;
  rig.setLoop(2, 10);
  rig.start(1.75);

  const int block = 300;
  std::vector<float> l(block, 0.3f), r(block, -0.2f), ol(block), orr(block);
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {ol.data(), orr.data()};
  EventList notes({{17, 0x90, 37, 100}, {40, 0x80, 37, 0}, {250, 0x90, 38, 90}, {-1, 0xB0, 7, 9}});
  EventList noteE({{0, 0x90, 40, 100}, {5, 0xE0, 0, 64}});
  float meters[6];

  counting = true;
  for (int k = 0; k < 2000; ++k) {
    if (k % 40 == 10) rig.fx().processEvents(notes.list);
    if (k % 40 == 30) rig.fx().processEvents(noteE.list);
    if (k % 100 == 0) rig.fx().setParameter(kPtnChangeSnap, float(k / 100 % 4) / 3.0f);
    if (k % 150 == 0) rig.fx().setParameter(kSwingAmt, float(k % 7) / 6.0f);
    if (k % 170 == 0) rig.fx().setParameter(kSwingUnit, float(k % 2));
    if (k % 90 == 0) rig.fx().setParameter(kDryWet, float(k % 5) / 4.0f);
    if (k % 333 == 0) rig.fx().setLinkRequest(k % 3, (k + 1) % 3);
    if (k % 500 == 250) rig.fx().setProgram(0);
    if (k % 20 == 0) rig.fx().fetchMeters(meters);
    if (k == 1000) rig.stopHost();  // Transport Play keeps the gate running
    rig.processBlock(in[0], in[1], out[0], out[1], block, k % 2 == 1);
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

// What one effect allocates, from construction through a host's set-up at 48 kHz, and once a host
// has asked for a chunk.
TEST(Memory, BytesPerInstance) {
  newBytes = 0;
  auto rig = std::make_unique<EngineRig>(48000);
  rig->start();
  const long beforeChunk = newBytes.load();
  void* data = nullptr;
  EXPECT_EQ(rig->fx().getChunk(&data, false), kBankSize);
  const long afterChunk = newBytes.load();
  std::printf("bytes per instance at 48 kHz: %ld, %ld once a chunk was asked for\n", beforeChunk,
              afterChunk);
  EXPECT_LE(beforeChunk, 2200000);
  EXPECT_LE(afterChunk, 4000000);
}

}  // namespace
