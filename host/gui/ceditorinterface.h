// What the toolkit needs of the editor that owns a frame: the edits of a user's change, the idle
// work inside a mouse loop, the knob mode and the wheel. The plug-in's editor base implements it;
// the toolkit knows nothing else of the plug-in interface.
#pragma once

namespace VSTGUI {
class CFrame;
}

// Knob modes (the editor-wide setting the host may change).
enum { kCircularMode = 0, kRelativCircularMode, kLinearMode };

namespace VSTGUI {

class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() {}

  // A user's change of the parameter index starts and ends.
  virtual void beginEdit(long index) {}
  virtual void endEdit(long index) {}
  // The idle work inside a mouse loop (the host gets its idle call).
  virtual void doIdleStuff() {}
  // kCircularMode, kRelativCircularMode or kLinearMode.
  virtual long getKnobMode() const { return kCircularMode; }
  // A key went down or up in the frame's window (character lower case, the virtual key, the
  // modifier bits as the plug-in interface has them); true when the editor took it.
  virtual bool onFrameKey(bool down, int character, int virtualKey, int modifiers) { return false; }
  // The frame the editor shows, or null.
  virtual CFrame* getFrame() const { return nullptr; }
};

}  // namespace VSTGUI
