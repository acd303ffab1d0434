// Messages as modal Win32 message boxes without an owner window and with a single OK button.
#include "host/platform/message_box.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<MessageSink> gSink{nullptr};

}  // namespace

void showMessage(const char* caption, const char* text) {
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  if (MessageSink sink = gSink.load()) {
    sink(caption, text);
    return;
  }
  // Where no box can be shown (no desktop, as in a service or a headless session) the message
  // goes to standard error instead of being lost.
  if (MessageBoxA(nullptr, text, caption, MB_OK) <= 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
  }
}

MessageSink setMessageSink(MessageSink sink) { return gSink.exchange(sink); }
