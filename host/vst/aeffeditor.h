// The editor shell an effect may own: the host asks it for its rectangle, opens it into a window
// of its own, gives it idle time and closes it.
#pragma once

#include "host/vst/aeffect.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() {}

  virtual AudioEffect* getEffect() { return effect; }
  // The window size; false when the editor has none to give.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  // parentWindow is the host's native window (an X11 Window id on Linux).
  virtual bool open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual void draw(ERect* rect) {}
  virtual bool onKeyDown(VstKeyCode& keyCode) { return false; }
  virtual bool onKeyUp(VstKeyCode& keyCode) { return false; }
  virtual bool setKnobMode(VstInt32 mode) { return false; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
