// A message shown to the person using the plug-in: the one call every part uses to report a
// problem it cannot hand back to a caller (a missing bank, a damaged skin, a parse error).
//
// By default the message is written as "caption: text\n" to standard error; the call never
// blocks and never opens a window. A sink can replace that output, so tests can record every
// message that was shown (in place of every other output). While a MessageWindowScope is in force on the calling thread, the
// message also goes to its MessageWindow (the editor, which shows it over its own frame); on
// Windows the message box is owned by that window instead.
#pragma once

// Shows one message. Either argument may be null (taken as an empty text).
void showMessage(const char* caption, const char* text);

using MessageSink = void (*)(const char* caption, const char* text);

// Routes every later message to `sink` and returns the sink that was in force before
// (nullptr when that was the standard-error output). Passing nullptr restores standard error.
MessageSink setMessageSink(MessageSink sink);

// What shows messages itself: the editor, which draws them in a panel of its own while its
// window is open and keeps them for its next open while it is closed.
class MessageWindow {
 public:
  virtual ~MessageWindow() {}
  // One message, already copied to standard error (or the sink).
  virtual void takeMessage(const char* caption, const char* text) = 0;
  // The native window that owns a message box where the system shows them (null: none).
  virtual void* messageOwnerWindow() const { return nullptr; }
};

// While it lives, messages shown on this thread go to window as well; scopes nest, the innermost
// wins. A null window hands messages to no window.
class MessageWindowScope {
 public:
  explicit MessageWindowScope(MessageWindow* window);
  ~MessageWindowScope();
  MessageWindowScope(const MessageWindowScope&) = delete;
  MessageWindowScope& operator=(const MessageWindowScope&) = delete;

 private:
  MessageWindow* previous;
};
