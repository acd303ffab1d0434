// A host's window for a plug-in's editor: a top-level window of the editor's size on the window
// system, the real pointer moved and pressed in it, and its pixels (the editor's child windows
// included) written as PNG. Used by the offline host to look at an editor as a person would.
#pragma once

#include <string>

class EditorWindow {
 public:
  virtual ~EditorWindow() {}

  // The native window handed to the editor's open call (an X11 Window id on Linux).
  virtual void* nativeWindow() const = 0;
  // Takes the window's own waiting events and waits until the window system has done every
  // request sent so far.
  virtual void sync() = 0;
  // Moves the pointer to (x, y) of the window, and presses or releases the left button. False
  // when the window system cannot fake input (no XTest extension).
  virtual bool movePointer(int x, int y) = 0;
  virtual bool setButton(bool down) = 0;
  // Gives the keyboard focus to the plug-in's window inside this one and types character (a
  // lower-case letter or a digit) with the modifiers held (Shift 1, Alternate 2, Control 8).
  // False when the window system cannot fake input.
  virtual bool typeKey(int character, int modifiers) = 0;
  // Holds or lets go of a modifier key (the left Shift or Control key). False when the window
  // system cannot fake input.
  enum Modifier { kShiftKey, kControlKey };
  virtual bool setModifier(Modifier key, bool down) = 0;
  // Gives the window a new inside size, as a host does when its plug-in asks for another size.
  // False when the window cannot take it.
  virtual bool resize(int width, int height) = 0;
  // Writes what the window shows as PNG; false with error set when it cannot.
  virtual bool writePng(const std::string& path, std::string& error) = 0;
};

// A mapped top-level window of width x height titled title on the display that DISPLAY names;
// null with a one-line error when there is no display or the window cannot be made.
EditorWindow* openEditorWindow(int width, int height, const std::string& title,
                               std::string& error);
