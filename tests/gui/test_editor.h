// A small effect and editor for the toolkit tests: the host callback records what the effect asks
// of the host, and the editor builds a frame of its rectangle at open, as a real editor does.
#pragma once

#include <functional>
#include <vector>

#include "host/gui/vstgui.h"
#include "host/vst/aeffguieditor.h"
#include "host/vst/audioeffectx.h"

namespace tm1test {

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
};

inline std::vector<HostCall>& hostCalls() {
  static std::vector<HostCall> calls;
  return calls;
}

// Run on every call the effect makes to the host (after it is recorded); tests use it to act
// while a mouse loop runs.
inline std::function<void(VstInt32 opcode)>& hostHook() {
  static std::function<void(VstInt32)> hook;
  return hook;
}

inline VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                               float) {
  hostCalls().push_back(HostCall{opcode, index});
  if (hostHook()) hostHook()(opcode);
  return opcode == audioMasterVersion ? 2300 : 1;
}

inline long countCalls(VstInt32 opcode) {
  long n = 0;
  for (const HostCall& c : hostCalls())
    if (c.opcode == opcode) n++;
  return n;
}

class TestEffect : public AudioEffectX {
 public:
  TestEffect() : AudioEffectX(recordingHost, 1, 8) {}
};

class TestEditor : public AEffGUIEditor {
 public:
  TestEditor(AudioEffect* effect, short width, short height) : AEffGUIEditor(effect) {
    rect.right = width;
    rect.bottom = height;
  }
  bool open(void* ptr) override {
    AEffGUIEditor::open(ptr);
    frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, rect.right, rect.bottom), ptr, this);
    if (onOpen) onOpen(frame);
    return true;
  }
  void update() override { updates++; }

  std::function<void(VSTGUI::CFrame*)> onOpen;
  int updates = 0;
};

}  // namespace tm1test
