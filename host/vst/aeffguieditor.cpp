/*
 * Connects the host's editor calls to a toolkit frame that a derived editor creates. Opening here
 * only records the window, so while no frame exists, drawing, keys and wheel turns do nothing.
 * Keys from the host and from the frame's own window end in the same two handlers, while edit
 * notices and idle calls travel the other way, to the effect.
 */
#include "host/vst/aeffguieditor.h"

#include "host/gui/cframe.h"
#include "host/vst/audioeffectx.h"

std::atomic<VstInt32> AEffGUIEditor::knobMode{kCircularMode};

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  if (effect) effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() {
  delete frame;
  frame = nullptr;
}

bool AEffGUIEditor::getRect(ERect** ppRect) {
  if (!ppRect) return false;
  *ppRect = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) {
  AEffEditor::open(ptr);
  return true;
}

void AEffGUIEditor::close() {
  delete frame;
  frame = nullptr;
  AEffEditor::close();
}

void AEffGUIEditor::idle() {
  if (updateFlag) {
    // Cleared before update() runs, so that a request made inside update() survives until the next
    // idle.
    updateFlag = false;
    update();
  }
  if (frame) frame->idle();
}

void AEffGUIEditor::draw(ERect* pRect) {
  if (frame) frame->draw();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
  if (!frame) return false;
  VSTGUI::CView* target = frame->getEditView();
  // An answer of -1 means the view did not use the key; anything else counts as taken.
  return target && target->onKeyDown(keyCode) != -1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) {
  if (!frame) return false;
  VSTGUI::CView* target = frame->getEditView();
  return target && target->onKeyUp(keyCode) != -1;
}

bool AEffGUIEditor::onFrameKey(bool down, int character, int virtualKey, int modifiers) {
  VstKeyCode key{character, static_cast<unsigned char>(virtualKey),
                 static_cast<unsigned char>(modifiers)};
  return down ? onKeyDown(key) : onKeyUp(key);
}

bool AEffGUIEditor::onWheel(float distance) {
  if (!frame) return false;
  VSTGUI::CPoint where;
  if (!frame->getCurrentLocation(where)) return false;
  return frame->onWheel(frame->getBackBuffer(), where, distance);
}

bool AEffGUIEditor::setKnobMode(VstInt32 val) {
  knobMode.store(val, std::memory_order_relaxed);
  return true;
}

void AEffGUIEditor::beginEdit(long index) {
  // Without an effect, or with one that lacks the 2.x interface, the cast gives null and the
  // notice is dropped.
  if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->beginEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::endEdit(long index) {
  if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->endEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::doIdleStuff() {
  if (effect) effect->masterIdle();
}
