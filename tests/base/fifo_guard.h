// A FIFO where a file is expected, and a call that must come back at once however it treats it.
// A call that blocks on the FIFO is set free by opening its other end (so the test fails
// instead of hanging).
#pragma once

#include <chrono>
#include <future>
#include <string>

#if defined(_WIN32)
// Windows has no FIFOs in the file system; a call is only timed (a blocked one is waited for).
template <typename Call>
bool returnsPromptly(const std::string&, Call call, double seconds = 5.0) {
  auto done = std::async(std::launch::async, call);
  const bool prompt =
      done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
  done.wait();
  return prompt;
}
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline bool makeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

// Runs call on its own thread; true when it returned within the time. Otherwise both ends of
// the FIFO are opened once, so that a call blocked in opening it gets through, and false.
template <typename Call>
bool returnsPromptly(const std::string& fifo, Call call, double seconds = 5.0) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready)
    return true;
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);  // a blocked reader now reads the end of the file
  done.wait();
  if (reader >= 0) close(reader);
  return false;
}
#endif
