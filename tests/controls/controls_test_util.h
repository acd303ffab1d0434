// Helpers for the control tests: bitmaps made from a colour function, a headless frame with a
// scripted mouse, a listener that records what it hears, and a small effect whose parameters
// have display texts that the tests choose.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/gui/vstgui.h"
#include "host/vst/audioeffectx.h"
#include "tests/gui/gui_test_util.h"

namespace tm1test {

using namespace VSTGUI;

// A bitmap of w x h whose pixel (x, y) is colour(x, y); the caller holds one reference.
inline CBitmap* makeBitmap(long w, long h, const std::function<CColor(long, long)>& colour) {
  std::vector<uint32_t> px;
  px.reserve(static_cast<size_t>(w * h));
  for (long y = 0; y < h; y++)
    for (long x = 0; x < w; x++) px.push_back(pixelOf(colour(x, y)));
  CBitmap* b = new CBitmap;
  b->setPicture(w, h, px.data());
  return b;
}

inline CBitmap* solidBitmap(long w, long h, CColor c) {
  return makeBitmap(w, h, [c](long, long) { return c; });
}

// Frames stacked vertically, frame i of height frameHeight in colours[i].
inline CBitmap* stackedBitmap(long w, long frameHeight, const std::vector<CColor>& colours) {
  return makeBitmap(w, frameHeight * static_cast<long>(colours.size()),
                    [&](long, long y) { return colours[static_cast<size_t>(y / frameHeight)]; });
}

inline CColor rgb(int r, int g, int b) {
  return MakeCColor(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                    static_cast<unsigned char>(b), 0);
}

struct RecordingListener : CControlListener {
  struct Heard {
    CControl* control;
    long tag;
    float value;
  };
  void valueChanged(CDrawContext*, CControl* c) override {
    heard.push_back(Heard{c, c->getTag(), c->getValue()});
  }
  std::vector<float> values() const {
    std::vector<float> v;
    for (const Heard& h : heard) v.push_back(h.value);
    return v;
  }
  std::vector<Heard> heard;
};

// A frame without a window whose mouse comes from a script.
struct HeadlessFrame {
  HeadlessFrame(long w, long h, VSTGUIEditorInterface* editor = nullptr)
      : frame(new CFrame(CRect(0, 0, w, h), nullptr, editor)) {
    frame->setInputSource(&input);
  }
  ~HeadlessFrame() { delete frame; }

  template <class T>
  T* add(T* view) {
    frame->addView(view);
    return view;
  }
  // Runs the script from its first step: the first step is the press, handed to the frame as a
  // click is; the view under it then reads the remaining steps in its mouse loop.
  void play() {
    input.rewind();
    CPoint where = input.getLocation();
    frame->mouse(nullptr, where);
  }
  // A single click: press at where, release at where.
  void click(const CPoint& where, long buttons = kLButton) {
    input.clear();
    input.add(buttons, where).add(0, where);
    play();
  }
  // A drag: press at a with the buttons given, move to b one pixel at a time along each axis
  // (diagonally while both still differ), release at b.
  void drag(CPoint a, CPoint b, long buttons = kLButton) {
    input.clear();
    input.add(buttons, a);
    CPoint p = a;
    while (p != b) {
      p.h += (b.h > p.h) - (b.h < p.h);
      p.v += (b.v > p.v) - (b.v < p.v);
      input.add(buttons, p);
    }
    input.add(0, b);
    play();
  }
  // Gives the frame a background bitmap of its own size in colour c.
  void setSolidBackground(CColor c) {
    CBitmap* bg = solidBitmap(frame->getWidth(), frame->getHeight(), c);
    frame->setBackground(bg);
    bg->forget();
  }
  CColor pixel(CCoord x, CCoord y) { return frame->getBackBuffer()->getPoint(CPoint(x, y)); }

  CFrame* frame;
  CScriptedInput input;
};

// An effect with eight parameters whose display texts the test sets.
class DisplayEffect : public AudioEffectX {
 public:
  static VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2300 : 0;
  }
  DisplayEffect() : AudioEffectX(host, 1, 8) {}

  void setParameter(VstInt32 index, float v) override {
    sets++;
    if (index >= 0 && index < 8) values[index] = v;
  }
  float getParameter(VstInt32 index) override {
    return (index >= 0 && index < 8) ? values[index] : 0.f;
  }
  void getParameterDisplay(VstInt32 index, char* text) override {
    text[0] = 0;
    if (index >= 0 && index < 8) {
      displays[index].copy(text, 255);
      text[displays[index].size() < 255 ? displays[index].size() : 255] = 0;
    }
  }

  float values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::string displays[8];
  int sets = 0;
};

}  // namespace tm1test
