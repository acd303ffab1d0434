// The effect with its pattern editor opened headless on the tests' pattern skin: a host that
// answers time information and records automation and edits, a scripted mouse, pixels read back
// from the frame, and audio played through the same instance.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/cdisplay.h"
#include "editor/cdrawingcontrol.h"
#include "editor/myeditor.h"
#include "formats/vst2/tidemill1.h"
#include "host/gui/vstgui.h"
#include "plugin/vstxsynth.h"
#include "tests/editor/pattern_editor_skin.h"

namespace editortest {

using namespace VSTGUI;

struct HostEvent {
  VstInt32 opcode, index;
  float value;
};

class PatternEditorRig {
 public:
  // Writes the skin (with laneElement as the lane-0 view's element), builds the effect and opens
  // its editor without a window.
  explicit PatternEditorRig(const std::string& laneElement =
                                "<envdisp x=\"20\" y=\"20\" w=\"100\" h=\"101\" id=\"4096\"/>") {
    writePatternSkinBitmaps([&](const std::string& n, const std::string& b) { skin.writeFile(n, b); });
    skin.writeSkin(patternSkinElements(laneElement));
    time.tempo = 120;
    time.sampleRate = 48000;
    time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
    fx.reset(newTidemill1(&PatternEditorRig::callback));
    fx->getAeffect()->user = this;
    fx->setSampleRate(48000);
    fx->resume();
    open();
  }
  ~PatternEditorRig() {
    fx->getAeffect()->dispatcher(fx->getAeffect(), effEditClose, 0, 0, nullptr, 0);
    fx.reset();
  }

  void open() {
    fx->getAeffect()->dispatcher(fx->getAeffect(), effEditOpen, 0, 0, nullptr, 0);
    frame = editor()->getFrame();
    if (frame) frame->setInputSource(&input);
  }
  void close() { fx->getAeffect()->dispatcher(fx->getAeffect(), effEditClose, 0, 0, nullptr, 0); }
  void idle(int calls = 1) {
    for (int i = 0; i < calls; i++)
      fx->getAeffect()->dispatcher(fx->getAeffect(), effEditIdle, 0, 0, nullptr, 0);
  }

  myEditor* editor() { return static_cast<myEditor*>(fx->getEditor()); }
  CControl* control(long id) { return editor()->findControl(id); }
  CDrawingControl* lane(int k) { return editor()->getLaneView(k); }
  PatternRecord& pattern(int p) { return fx->getCurrentPatterns()[p]; }
  PatternRecord& current() { return pattern(editor()->getCurrentPattern()); }
  // The control with the id takes value v as the user's change (what a control reports).
  void change(long id, float v) {
    CControl* c = control(id);
    ASSERT_NE(c, nullptr) << id;
    c->setValue(v);
    editor()->valueChanged(nullptr, c);
  }
  // A button's press and release.
  void press(long id) {
    change(id, 1.f);
    change(id, 0.f);
  }
  std::string text(long id) {
    CDisplay* d = dynamic_cast<CDisplay*>(control(id));
    return d ? d->getText() : "(none)";
  }
  // A left-button stroke through the points, released at the last.
  void stroke(const std::vector<CPoint>& points, long keys = 0) {
    input.clear();
    for (const CPoint& p : points) input.add(kLButton | keys, p);
    input.add(keys, points.back());
    input.rewind();
    CPoint where = input.getLocation();
    frame->mouse(nullptr, where);
  }
  CColor pixel(long x, long y) { return frame->getBackBuffer()->getPoint(CPoint(x, y)); }

  // Plays frames of a constant input through the effect in blocks of 480, the host moving on;
  // returns the left output.
  std::vector<float> play(int frames, float input = 0.5f) {
    std::vector<float> out;
    std::vector<float> l(480), r(480), ol(480), orr(480);
    for (int done = 0; done < frames; done += 480) {
      const int n = frames - done < 480 ? frames - done : 480;
      for (int i = 0; i < n; i++) l[i] = r[i] = input;
      float* in[2] = {l.data(), r.data()};
      float* o[2] = {ol.data(), orr.data()};
      fx->processReplacing(in, o, n);
      framesPlayed += n;
      time.ppqPos = framesPlayed * time.tempo / (60.0 * 48000);
      out.insert(out.end(), ol.begin(), ol.begin() + n);
    }
    return out;
  }

  std::vector<HostEvent> events(VstInt32 opcode) const {
    std::vector<HostEvent> out;
    for (const HostEvent& e : hostEvents)
      if (e.opcode == opcode) out.push_back(e);
    return out;
  }

  skintest::SkinRig skin;  // the scratch data folder and the message sink
  std::unique_ptr<VstXSynth> fx;
  CFrame* frame = nullptr;
  CScriptedInput input;
  VstTimeInfo time{};
  long framesPlayed = 0;
  std::vector<HostEvent> hostEvents;

 private:
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                            float opt) {
    if (opcode == audioMasterVersion) return 2400;
    PatternEditorRig* rig = effect ? static_cast<PatternEditorRig*>(effect->user) : nullptr;
    if (!rig) return 0;
    if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&rig->time);
    rig->hostEvents.push_back(HostEvent{opcode, index, opt});
    return 0;
  }
};

}  // namespace editortest
