/*
 * Polls from a second thread whether a call between enter() and leave() has gone unfed for the
 * limit, and ends the process if so. The calling thread shares only two atomics with it and takes
 * no lock. The mutex serves the shutdown in the destructor.
 */
#include "tools/tm1-render/editor_watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr auto kCheckPeriod = std::chrono::milliseconds(50);

}  // namespace

EditorWatchdog::EditorWatchdog(Clock::duration limit)
    : limit(limit), thread([this] { watch(); }) {}

EditorWatchdog::~EditorWatchdog() {
  {
    std::lock_guard<std::mutex> hold(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
}

void EditorWatchdog::enter() {
  // The time comes first: with inside set earlier, watch() could measure from an old call and exit
  // at once.
  feed();
  inside = true;
}

void EditorWatchdog::feed() { since = Clock::now().time_since_epoch().count(); }

void EditorWatchdog::leave() { inside = false; }

void EditorWatchdog::watch() {
  std::unique_lock<std::mutex> hold(mutex);
  while (!wake.wait_for(hold, kCheckPeriod, [this] { return stopping; })) {
    if (!inside) continue;
    const Clock::time_point last{Clock::duration(since.load())};
    if (Clock::now() - last < limit) continue;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    std::fprintf(stderr,
                 "tm1-render: the editor has not returned from its idle call for %lld s "
                 "(a mouse loop that does not end?)\n",
                 static_cast<long long>(seconds));
    std::fflush(stderr);
    // No destructors or exit handlers run, as the stuck thread may still be using what they would
    // touch.
    std::_Exit(1);
  }
}
