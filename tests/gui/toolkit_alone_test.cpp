// The toolkit on its own: this program links the toolkit and its backends only, with no part of
// the plug-in interface layer, and talks to a frame through a stand-in editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gui/vstgui.h"

using namespace VSTGUI;

namespace {

// Records what the toolkit asks of the editor that owns the frame.
class StandInEditor : public VSTGUIEditorInterface {
 public:
  void beginEdit(long index) override { calls.push_back("begin " + std::to_string(index)); }
  void endEdit(long index) override { calls.push_back("end " + std::to_string(index)); }
  void doIdleStuff() override { idles++; }
  long getKnobMode() const override { return knobMode; }

  std::vector<std::string> calls;
  int idles = 0;
  long knobMode = kCircularMode;
};

struct Rig {
  explicit Rig(StandInEditor* editor) : frame(CRect(0, 0, 100, 100), nullptr, editor) {
    frame.setInputSource(&input);
  }
  // Press at a, move straight to b, release there.
  void drag(const CPoint& a, const CPoint& b) {
    input.clear();
    input.add(kLButton, a).add(kLButton, b).add(0, b);
    CPoint where = a;
    frame.mouse(nullptr, where);
  }
  CFrame frame;
  CScriptedInput input;
};

TEST(ToolkitAlone, FrameForwardsEditsIdleAndKnobModeToItsEditor) {
  StandInEditor editor;
  Rig r(&editor);
  EXPECT_EQ(r.frame.getEditor(), &editor);
  auto* knob = new CKnob(CRect(10, 10, 50, 50), nullptr, 6, nullptr, nullptr, CPoint(0, 0));
  r.frame.addView(knob);
  EXPECT_EQ(knob->getEditor(), &editor);

  // Circular: a press right of the centre sets the value by the angle at once.
  knob->setValue(0.5f);
  r.drag(CPoint(30, 30), CPoint(30, 10));
  const float circular = knob->getValue();
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"begin 6", "end 6"}));
  EXPECT_GT(editor.idles, 0);

  // Linear, as the editor says: the same drag moves the value up by its length.
  editor.knobMode = kLinearMode;
  knob->setValue(0.5f);
  r.drag(CPoint(30, 30), CPoint(30, 10));
  EXPECT_GT(knob->getValue(), 0.5f);
  EXPECT_NE(knob->getValue(), circular);
}

TEST(ToolkitAlone, FrameWithoutEditorStillTracksTheMouse) {
  Rig r(nullptr);
  EXPECT_EQ(r.frame.getEditor(), nullptr);
  auto* slider = new CSlider(CRect(0, 0, 20, 100), nullptr, 1, 0, 80, nullptr, nullptr,
                             CPoint(0, 0), kBottom | kVertical);
  r.frame.addView(slider);
  r.drag(CPoint(10, 90), CPoint(10, 10));
  EXPECT_GT(slider->getValue(), 0.5f);
}

}  // namespace
