// Ends tm1-render when the editor keeps one call for too long: a plug-in whose mouse loop never
// returns would otherwise hold the host, and the script or test that runs it, forever. Blocked
// inside the plug-in the host cannot return an error, so a thread of its own writes the one-line
// error and exits with status 1.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class EditorWatchdog {
 public:
  using Clock = std::chrono::steady_clock;

  explicit EditorWatchdog(Clock::duration limit);
  ~EditorWatchdog();
  EditorWatchdog(const EditorWatchdog&) = delete;
  EditorWatchdog& operator=(const EditorWatchdog&) = delete;

  // Around a call into the editor. The call may last as long as it is fed (the scripted input
  // still plays into it); limit after the later of its start and the last feed, the process ends.
  void enter();
  void feed();
  void leave();

 private:
  void watch();

  const Clock::duration limit;
  std::atomic<bool> inside{false};
  std::atomic<Clock::rep> since{0};
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
};
