// Messages as modal Win32 message boxes with a single OK button, owned by the editor's window
// while a MessageWindowScope names one (else without an owner).
#include "host/platform/message_box.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<MessageSink> gSink{nullptr};
thread_local MessageWindow* tWindow = nullptr;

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
  HWND owner = tWindow ? static_cast<HWND>(tWindow->messageOwnerWindow()) : nullptr;
  if (MessageBoxA(owner, text, caption, MB_OK) <= 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
  }
}

MessageSink setMessageSink(MessageSink sink) { return gSink.exchange(sink); }

MessageWindowScope::MessageWindowScope(MessageWindow* window) : previous(tWindow) {
  tWindow = window;
}

MessageWindowScope::~MessageWindowScope() { tWindow = previous; }
