// A message shown to the person using the plug-in: the one call every part uses to report a
// problem it cannot hand back to a caller (a missing bank, a damaged skin, a parse error).
//
// By default the message is written as "caption: text\n" to standard error; the call never
// blocks and never opens a window. A sink can replace that output, so tests can record every
// message that was shown.
#pragma once

// Shows one message. Either argument may be null (taken as an empty text).
void showMessage(const char* caption, const char* text);

using MessageSink = void (*)(const char* caption, const char* text);

// Routes every later message to `sink` and returns the sink that was in force before
// (nullptr when that was the standard-error output). Passing nullptr restores standard error.
MessageSink setMessageSink(MessageSink sink);
