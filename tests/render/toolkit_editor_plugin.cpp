// A small VST 2 plug-in whose editor is drawn with the project's toolkit, for looking at the
// toolkit's window backend through tm1-render --snapshot. The editor is 160 x 100 pixels: its
// left half red, its right half blue, the text "Tidemill" in white at the top. A click with the
// left button puts a green 9 x 9 square centred on the click and sets parameter 0 (Gain, reported
// to the host through audioMasterAutomate) to the click's x / 160.
#include <new>

#include "host/gui/vstgui.h"
#include "host/vst/aeffguieditor.h"
#include "host/vst/audioeffectx.h"

#if defined(_WIN32)
#define TM1_TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define TM1_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace VSTGUI;

constexpr int kWidth = 160, kHeight = 100;

class Board : public CView {
 public:
  Board(const CRect& size, AudioEffect* effect) : CView(size), effect(effect) {}

  void draw(CDrawContext* context) override {
    context->setFillColor(CColor{255, 0, 0, 0});
    context->fillRect(CRect(0, 0, kWidth / 2, kHeight));
    context->setFillColor(CColor{0, 0, 255, 0});
    context->fillRect(CRect(kWidth / 2, 0, kWidth, kHeight));
    if (clicked) {
      context->setFillColor(CColor{0, 255, 0, 0});
      context->fillRect(CRect(at.h - 4, at.v - 4, at.h + 5, at.v + 5));
    }
    context->setFont(kNormalFontBig);
    context->setFontColor(CColor{255, 255, 255, 0});
    context->drawString("Tidemill", CRect(0, 4, kWidth, 24), false, kCenterText);
    setDirty(false);
  }

  void mouse(CDrawContext* context, CPoint& where, long buttons) override {
    if (!(buttons & kLButton)) return;
    clicked = true;
    at = where;
    effect->setParameterAutomated(0, static_cast<float>(where.h) / kWidth);
    setDirty();
  }

 private:
  AudioEffect* effect;
  bool clicked = false;
  CPoint at;
};

class Editor : public AEffGUIEditor {
 public:
  explicit Editor(AudioEffect* effect) : AEffGUIEditor(effect) {
    rect.right = kWidth;
    rect.bottom = kHeight;
  }
  bool open(void* ptr) override {
    AEffGUIEditor::open(ptr);
    frame = new CFrame(CRect(0, 0, kWidth, kHeight), ptr, this);
    frame->addView(new Board(CRect(0, 0, kWidth, kHeight), effect));
    return true;
  }
};

class Effect : public AudioEffectX {
 public:
  explicit Effect(audioMasterCallback master) : AudioEffectX(master, 1, 1) {
    setNumInputs(1);
    setNumOutputs(1);
    setUniqueID(vstFourCC('T', 'k', 'E', 'd'));
    canProcessReplacing();
    new Editor(this);  // becomes this effect's editor
  }
  void setParameter(VstInt32 index, float value) override {
    if (index == 0) gain = value;
  }
  float getParameter(VstInt32 index) override { return index == 0 ? gain : 0; }
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
    for (VstInt32 i = 0; i < frames; i++) outputs[0][i] = inputs[0][i] * gain;
  }

 private:
  float gain = 1.f;
};

}  // namespace

TM1_TEST_EXPORT AEffect* VSTPluginMain(audioMasterCallback master) {
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  Effect* effect = new (std::nothrow) Effect(master);
  return effect ? effect->getAeffect() : nullptr;
}
