#include "host/platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<MessageSink> gSink{nullptr};
thread_local MessageWindow* tWindow = nullptr;

void writeToStandardError(const char* caption, const char* text) {
    // One fprintf call so that messages from two threads do not interleave within a line.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace

void showMessage(const char* caption, const char* text) {
    if (caption == nullptr) caption = "";
    if (text == nullptr) text = "";
    MessageSink sink = gSink.load();
    if (sink != nullptr) {
        sink(caption, text);  // a sink takes the messages in place of every other output
        return;
    }
    writeToStandardError(caption, text);
    if (tWindow != nullptr) tWindow->takeMessage(caption, text);
}

MessageWindowScope::MessageWindowScope(MessageWindow* window) : previous(tWindow) {
    tWindow = window;
}

MessageWindowScope::~MessageWindowScope() { tWindow = previous; }

MessageSink setMessageSink(MessageSink sink) {
    return gSink.exchange(sink);
}
