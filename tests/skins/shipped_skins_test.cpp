// The shipped skins as the effect's editor builds them, headless: without a single message, with
// every control the pattern editor uses (default skin), inside the window and none over another.
// Each build is also written as PNG into the build folder (shipped-skin-<name>.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

#include "controls/cabout.h"
#include "editor/cdrawingcontrol.h"
#include "editor/myeditor.h"
#include "formats/vst2/tidemill1.h"
#include "host/gui/vstgui.h"
#include "plugin/vstxsynth.h"
#include "tests/skin/skin_test_rig.h"

using namespace VSTGUI;

namespace {

// A host that resizes its window when the editor asks, as Ardour and Qtractor do.
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  if (opcode == audioMasterCanDo)
    return ptr && std::string(static_cast<const char*>(ptr)) == "sizeWindow" ? 1 : 0;
  if (opcode == audioMasterSizeWindow) return 1;
  return opcode == audioMasterVersion ? 2400 : 0;
}

std::string outputFolder() {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return dir ? dir : TM1_SKINS_OUTPUT_DIR;
}

void copySkin(const std::string& name, const std::string& folder) {
  std::filesystem::copy(std::string(TM1_SKINS_SOURCE_DIR) + "/" + name, folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

// The shipped skin `name` as the default skin of a scratch data folder (with the other shipped
// skins beside it when `others` are given), the effect built on it and its editor open without a
// window.
class ShippedSkin {
 public:
  explicit ShippedSkin(const std::string& name, const std::vector<std::string>& others = {}) {
    copySkin(name, rig.skin);
    for (const std::string& other : others)
      copySkin(other, (std::filesystem::path(rig.skin).parent_path() / other).string());
    skintest::messages().clear();
    fx.reset(newTidemill1(host));
    dispatch(effEditOpen);
    frame = static_cast<myEditor*>(fx->getEditor())->getFrame();
  }
  ~ShippedSkin() {
    dispatch(effEditClose);
    fx.reset();
  }
  void dispatch(VstInt32 opcode, void* ptr = nullptr) {
    fx->getAeffect()->dispatcher(fx->getAeffect(), opcode, 0, 0, ptr, 0);
  }
  myEditor* editor() { return static_cast<myEditor*>(fx->getEditor()); }
  std::string display(VstInt32 index) {
    char text[64] = {0};
    fx->getParameterDisplay(index, text);
    return text;
  }

  skintest::SkinRig rig;  // the scratch data folder and the message sink
  std::unique_ptr<VstXSynth> fx;
  CFrame* frame = nullptr;
};

CRect rectOf(const CView* view) {
  CRect r;
  view->getViewSize(r);
  return r;
}
long tagOf(CView* view) {
  CControl* control = dynamic_cast<CControl*>(view);
  return control ? control->getTag() : -1;
}

std::string rectText(const CRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Every view lies inside the window and no two views share a pixel: nothing is clipped and
// nothing hides another.
void expectLaidOutCleanly(CFrame* frame) {
  const CRect window = rectOf(frame);
  for (long i = 0; i < frame->getNbViews(); i++) {
    CView* const view = frame->getView(i);
    const CRect a = rectOf(view);
    const std::string name = std::string(typeid(*view).name()) + " id " +
                             std::to_string(tagOf(view)) + " " + rectText(a);
    EXPECT_TRUE(a.left >= window.left && a.top >= window.top && a.right <= window.right &&
                a.bottom <= window.bottom)
        << name << " leaves the window";
    EXPECT_FALSE(a.isEmpty()) << name;
    for (long j = i + 1; j < frame->getNbViews(); j++) {
      const CRect b = rectOf(frame->getView(j));
      const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << name << " overlaps id " << tagOf(frame->getView(j)) << " " << rectText(b);
    }
  }
}

class EveryShippedSkin : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryShippedSkin, BuildsWithoutAMessageAndLaysOutCleanly) {
  ShippedSkin s(GetParam());
  ASSERT_NE(s.frame, nullptr);
  EXPECT_EQ(skintest::messageTexts(), std::vector<std::string>{});
  expectLaidOutCleanly(s.frame);
  for (int i = 0; i < 3; i++) s.dispatch(effEditIdle);
  // The pictures to look at: the meters showing a level, then the about box open.
  for (long i = 0; i < s.frame->getNbViews(); i++)
    if (auto* meter = dynamic_cast<CVuMeter*>(s.frame->getView(i)))
      meter->setValue(tagOf(meter) == 2058 ? 0.85f : 0.7f);
  s.frame->draw();
  const std::string picture = outputFolder() + "/shipped-skin-" + GetParam();
  EXPECT_TRUE(s.frame->writePng((picture + ".png").c_str()));
  auto* about = dynamic_cast<CAbout*>(s.editor()->getAboutView(0));
  ASSERT_NE(about, nullptr);
  about->open();
  s.frame->draw();
  EXPECT_TRUE(s.frame->writePng((picture + "-about.png").c_str()));
  // Reopening builds the same skin again, still without a message.
  s.dispatch(effEditClose);
  s.dispatch(effEditOpen);
  EXPECT_EQ(skintest::messageTexts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Skins, EveryShippedSkin, ::testing::Values("skin", "compact"));

TEST(DefaultSkin, PlacesEveryControlThePatternEditorUses) {
  ShippedSkin s("skin");
  ASSERT_NE(s.frame, nullptr);
  myEditor* editor = s.editor();
  struct Expected {
    long id;
    const char* kind;
  };
  // Each id and the kind of control that does its job.
  const Expected expected[] = {
      {0, "CDisplayVMouse"},   {1, "CAnimKnob"},    {2, "CAnimKnob"},     {3, "CHorizontalSwitch"},
      {4, "COptionMenu"},  {5, "CFillSlider"},  {6, "CFillSlider"},   {7, "COnOffButton"},
      {2048, "CHorizontalSwitch"}, {2049, "COptionMenu"}, {2050, "CHorizontalSwitch"},
      {2051, "COptionMenu"}, {2052, "CKickButton"}, {2053, "CKickButton"}, {2055, "COptionMenu"},
      {2058, "CVuMeter"}, {2059, "CVuMeter"}, {2060, "CVuMeter"}, {2061, "CVuMeter"},
      {2062, "CVuMeter"}, {2063, "CVuMeter"}, {2064, "COnOffButton"}, {2065, "CDisplay"},
      {2066, "CDisplay"}, {2067, "CHorizontalSwitch"}, {2068, "CHorizontalSwitch"},
      {2069, "CHorizontalSwitch"}, {2070, "COnOffButton"}, {2071, "CKickButton"},
      {980, "CDisplay"}, {999, "COptionMenu"}, {1020, "CAbout"},
      {4096, "CDrawingControl"}, {4097, "CDrawingControl"}, {4098, "CDrawingControl"}};
  for (const Expected& e : expected) {
    CControl* c = editor->findControl(e.id);
    ASSERT_NE(c, nullptr) << "no control with id " << e.id;
    EXPECT_NE(std::string(typeid(*c).name()).find(e.kind), std::string::npos)
        << "id " << e.id << " is a " << typeid(*c).name() << ", not a " << e.kind;
  }
  // Every parameter also shows its own display text beside its control, except the pattern
  // (its drag display is the text) and the snap menu (its entries are the texts).
  for (long link : {1, 2, 3, 5, 6, 7}) {
    int displays = 0;
    for (long i = 0; i < s.frame->getNbViews(); i++) {
      CView* const view = s.frame->getView(i);
      if (tagOf(view) == link &&
          std::string(typeid(*view).name()).find("CParamDisplayLink") != std::string::npos)
        displays++;
    }
    EXPECT_EQ(displays, 1) << "parameter " << link;
  }
  // The lane views are one tick a pixel; the gate lane is the tallest.
  for (int lane = 0; lane < 3; lane++) {
    CDrawingControl* view = editor->getLaneView(lane);
    ASSERT_NE(view, nullptr) << lane;
    EXPECT_EQ(rectOf(view).width(), 576);
  }
  EXPECT_GT(rectOf(editor->getLaneView(0)).height(),
            rectOf(editor->getLaneView(1)).height());
  // The lane operations in the order of their numbers: apply runs the one chosen.
  auto* operations = dynamic_cast<COptionMenu*>(editor->findControl(2055));
  ASSERT_NE(operations, nullptr);
  EXPECT_EQ(operations->getNbEntries(), 13);
  EXPECT_STREQ(operations->getEntryText(7), "Reverse");
  EXPECT_STREQ(operations->getEntryText(12), "Normalise");
}

TEST(DefaultSkin, PresetMenusSetWhatTheyName) {
  ShippedSkin s("skin");
  ASSERT_NE(s.frame, nullptr);
  struct Choice {
    long menu;
    const char* entry;
    VstInt32 parameter;
    const char* shows;
  };
  const Choice choices[] = {
      {1000, "Hard swing, eighths (62%)", 2, "62.0%"},
      {1000, "Groove swing, sixteenths (58%)", 3, "OCTAVE"},
      {1000, "Straight (50%)", 2, "50.0%"},
      {1001, "Half and half (50/50)", 1, "50/50"},
      {1001, "Full gate, wet +3 dB", 6, "+3.00"},
      {1001, "Default blend (25/75, dry -6 dB)", 5, "-6.02"},
      {1002, "Switch at the end of the pattern", 4, "Pattern"},
      {1002, "Switch on the next quarter", 4, "Quarter"},
      {1002, "Gate runs on when the host stops", 7, "Stop"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.entry);
    auto* menu = dynamic_cast<COptionMenu*>(s.editor()->findControl(c.menu));
    ASSERT_NE(menu, nullptr);
    long entry = -1;
    for (long i = 0; i < menu->getNbEntries(); i++)
      if (std::string(menu->getEntryText(i)) == c.entry) entry = i;
    ASSERT_GT(entry, 0) << "no such preset";
    menu->setValue(static_cast<float>(entry));
    s.editor()->valueChanged(nullptr, menu);
    EXPECT_EQ(s.display(c.parameter), c.shows);
    EXPECT_EQ(menu->getValue(), 0.f);  // the menu shows its title again
  }
  // The first entry of each menu is its title: choosing it changes nothing.
  float before[8];
  for (int i = 0; i < 8; i++) before[i] = s.fx->getParameter(i);
  for (long id : {1000, 1001, 1002}) {
    auto* menu = dynamic_cast<COptionMenu*>(s.editor()->findControl(id));
    menu->setValue(0.f);
    s.editor()->valueChanged(nullptr, menu);
  }
  for (int i = 0; i < 8; i++) EXPECT_EQ(s.fx->getParameter(i), before[i]) << i;
  EXPECT_EQ(skintest::messageTexts(), std::vector<std::string>{});
}

TEST(DefaultSkin, ItsSelectorOffersTheCompactSkinForTheNextOpen) {
  ShippedSkin s("skin", {"compact"});
  ASSERT_NE(s.frame, nullptr);
  auto* selector = dynamic_cast<COptionMenu*>(s.editor()->findControl(999));
  ASSERT_NE(selector, nullptr);
  std::vector<std::string> entries;
  long compact = -1;
  for (long i = 0; i < selector->getNbEntries(); i++) {
    entries.push_back(selector->getEntryText(i));
    if (entries.back() == "compact") compact = i;
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Default Skin", "compact"}));
  ASSERT_GE(compact, 0);
  selector->setValue(static_cast<float>(compact));
  s.editor()->valueChanged(nullptr, selector);
  ASSERT_EQ(skintest::messages().size(), 1u);
  EXPECT_EQ(skintest::messages()[0].caption, "SKIN SELECTED!");
  skintest::messages().clear();

  s.dispatch(effEditClose);
  s.dispatch(effEditOpen);
  CFrame* frame = s.editor()->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(rectOf(frame).width(), 640);  // the compact skin's background
  ERect* rect = nullptr;
  s.dispatch(effEditGetRect, &rect);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 640);  // and the window the host was asked for
  EXPECT_EQ(rect->bottom - rect->top, 366);
  EXPECT_EQ(skintest::messageTexts(), std::vector<std::string>{});
  frame->draw();
  EXPECT_TRUE(frame->writePng((outputFolder() + "/shipped-skin-chosen-compact.png").c_str()));
}

}  // namespace
