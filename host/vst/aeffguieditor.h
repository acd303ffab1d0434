// The editor base for editors drawn with the toolkit: it reports its rectangle to the host, keeps
// the host's window at open, owns the frame that a derived editor creates there, and drives the
// frame from the host's idle calls.
#pragma once

#include <atomic>

#include "host/gui/ceditorinterface.h"
#include "host/vst/aeffeditor.h"

class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface {
 public:
  // Builds the editor and makes it the effect's editor (the effect owns it from then on).
  explicit AEffGUIEditor(AudioEffect* effect);
  // Deletes the frame if it is still there.
  ~AEffGUIEditor() override;

  // Called by the effect when a parameter changed; the default does nothing.
  virtual void setParameter(VstInt32 index, float value) {}

  // The editor rectangle (rect, set by the derived editor).
  bool getRect(ERect** ppRect) override;
  // Keeps the host's window; a derived editor creates its frame there.
  bool open(void* ptr) override;
  // Deletes the frame, if any, and forgets the window.
  void close() override;
  // Runs update() once if an update was requested since the last idle, then lets the frame take
  // its events and redraw its dirty views.
  void idle() override;
  // Redraws the whole frame.
  void draw(ERect* pRect) override;
  bool onKeyDown(VstKeyCode& keyCode) override;
  bool onKeyUp(VstKeyCode& keyCode) override;
  // A key in the frame's window goes the way of the host's key calls.
  bool onFrameKey(bool down, int character, int virtualKey, int modifiers) override;
  // A wheel turn of distance steps goes to the view under the mouse; true when one took it.
  virtual bool onWheel(float distance);

  // The update hook (default: nothing) and its request.
  virtual void update() {}
  virtual void postUpdate() { updateFlag = true; }

  // The knob mode shared by every editor: kCircularMode, kRelativCircularMode or kLinearMode.
  bool setKnobMode(VstInt32 val) override;
  long getKnobMode() const override { return knobMode.load(std::memory_order_relaxed); }

  // A user's change of the parameter index starts and ends (forwarded to the effect).
  void beginEdit(long index) override;
  void endEdit(long index) override;

  // The idle work inside a mouse loop: the host gets its idle call.
  void doIdleStuff() override;

  VSTGUI::CFrame* getFrame() const override { return frame; }

 protected:
  ERect rect = {0, 0, 0, 0};
  VSTGUI::CFrame* frame = nullptr;
  bool updateFlag = false;

 private:
  static std::atomic<VstInt32> knobMode;  // shared by every editor, set from any of them
};
