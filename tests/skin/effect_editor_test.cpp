// The effect with its editor: the has-editor flag, the window size from the skin, parameter and
// program changes reaching the skin's controls, values pinned to 0..1 on the way.
#include <gtest/gtest.h>

#include <memory>

#include "formats/vst2/tidemill1.h"
#include "tests/skin/skin_test_rig.h"

using namespace skintest;

TEST(EffectEditor, ParametersAndProgramsReachTheSkin) {
  SkinRig r;
  r.writeBmp("bg.bmp", 300, 120, rgb(5, 5, 5));
  r.writeSkin(
      "<background filename=\"bg.bmp\"/>"
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>"
      "<optionmenu x=\"30\" y=\"0\" w=\"60\" h=\"12\" id=\"4\"><list><entry>OFF</entry>"
      "<entry>Pattern</entry><entry>Quarter</entry><entry>Octave</entry></list></optionmenu>");
  std::unique_ptr<VstXSynth> effect(newTidemill1(&recordingHost));
  VstXSynth& fx = *effect;
  AEffect* e = fx.getAeffect();
  EXPECT_TRUE(e->flags & effFlagsHasEditor);
  ERect* rect = nullptr;
  ASSERT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0), 1);
  EXPECT_EQ(rect->right, 300);
  EXPECT_EQ(rect->bottom, 120);
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
  CFrame* frame = dynamic_cast<xmlGuiEditor*>(fx.getEditor())->getFrame();
  ASSERT_NE(frame, nullptr);
  auto* knob = dynamic_cast<CControl*>(frame->getView(0));
  auto* snap = dynamic_cast<COptionMenu*>(frame->getView(1));
  EXPECT_FLOAT_EQ(knob->getValue(), 0.75f);  // the default program's Dry/Wet

  e->setParameter(e, 1, 3.f);  // pinned to 1 before it reaches the editor
  EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
  e->setParameter(e, 4, 0.7f);
  EXPECT_FLOAT_EQ(snap->getValue(), 2.f);  // trunc(0.7 * 3 + 0.5)

  fx.setProgram(1);  // still the default values: every control follows
  EXPECT_FLOAT_EQ(knob->getValue(), 0.75f);
  EXPECT_FLOAT_EQ(snap->getValue(), 0.f);
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  e->setParameter(e, 1, 0.2f);  // closed: nothing to update
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
}

// The editor's scale (the setting "scale"): the window at construction is the skin's size times
// it; a scale chosen later is asked of the host at the next open, and kept out when the host
// cannot resize (the user is told once).
TEST(EffectEditor, TheScaleAtConstructionAndAtEveryOpen) {
  SkinRig r;
  ScopedEnv noGdkScale("GDK_SCALE", "");
  r.writeBmp("bg.bmp", 300, 120, rgb(5, 5, 5));
  r.writeSkin("<background filename=\"bg.bmp\"/><knob x=\"10\" y=\"10\" w=\"20\" h=\"20\" id=\"1\"/>");
  struct ScaleSetting {
    ~ScaleSetting() { writeSettingText("scale", ""); }  // the Windows registry outlives the rig
  } resetAfter;
  ASSERT_TRUE(writeSettingText("scale", "2"));
  hostResizes() = false;
  std::unique_ptr<VstXSynth> effect(newTidemill1(&recordingHost));
  AEffect* e = effect->getAeffect();
  auto size = [&] {
    ERect* rect = nullptr;
    e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0);
    return rect ? std::pair<int, int>(rect->right - rect->left, rect->bottom - rect->top)
                : std::pair<int, int>(0, 0);
  };
  auto frameScale = [&] {
    CFrame* frame = dynamic_cast<xmlGuiEditor*>(effect->getEditor())->getFrame();
    return frame ? frame->getScale() : 0;
  };
  EXPECT_EQ(size(), std::make_pair(600, 240));
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(frameScale(), 2);
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);

  // Scale 1 chosen; the host cannot resize: the window and its scale stay.
  ASSERT_TRUE(writeSettingText("scale", "1"));
  messages().clear();
  for (int open = 0; open < 2; open++) {
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(frameScale(), 2);
    EXPECT_EQ(size(), std::make_pair(600, 240));
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  }
  long told = 0;
  for (const std::string& m : messageTexts()) told += m.rfind("Editor scale:", 0) == 0;
  EXPECT_EQ(told, 1);

  // A host that resizes: the window follows the scale.
  hostResizes() = true;
  hostCalls().clear();
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(frameScale(), 1);
  EXPECT_EQ(size(), std::make_pair(300, 120));
  bool asked = false;
  for (const HostCall& c : hostCalls()) asked |= c.opcode == audioMasterSizeWindow && c.index == 300;
  EXPECT_TRUE(asked);
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  hostResizes() = false;
}

// The host cannot resize, and the skin the window was made for is gone: another skin of the
// window's size is built instead (and kept for the next opens), the user told which; with none of
// that size left, a plain frame of the window's size holds the message to load the plug-in again.
// Never a frame of another size than the window.
TEST(EffectEditor, TheWindowsSkinGoneAndTheHostCannotResize) {
  SkinRig r;
  ScopedEnv noGdkScale("GDK_SCALE", "");
  namespace fs = std::filesystem;
  const std::string background = bmpBytes(400, 200, [](long, long) { return rgb(9, 9, 9); });
  r.writeBmp("bg.bmp", 300, 120, rgb(5, 5, 5));
  r.writeSkin("<background filename=\"bg.bmp\"/>");
  for (const char* name : {"wide", "wide2"}) {
    r.writeSkinFile(name, "bg.bmp", background);
    r.writeSkinFile(name, "skin.xml",
                    "<GUI><background filename=\"bg.bmp\"/>"
                    "<knob x=\"10\" y=\"10\" w=\"20\" h=\"20\" id=\"1\"/></GUI>");
  }
  r.rememberSkin("wide");
  hostResizes() = false;
  std::unique_ptr<VstXSynth> effect(newTidemill1(&recordingHost));
  AEffect* e = effect->getAeffect();
  auto size = [&] {
    ERect* rect = nullptr;
    e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0);
    return rect ? std::pair<int, int>(rect->right - rect->left, rect->bottom - rect->top)
                : std::pair<int, int>(0, 0);
  };
  auto frameSize = [&] {
    CFrame* frame = dynamic_cast<xmlGuiEditor*>(effect->getEditor())->getFrame();
    return frame ? std::pair<int, int>(frame->getWidth(), frame->getHeight())
                 : std::pair<int, int>(0, 0);
  };
  auto views = [&] { return dynamic_cast<xmlGuiEditor*>(effect->getEditor())->getFrame()->getNbViews(); };
  auto told = [&](const std::string& words) {
    long n = 0;
    for (const std::string& m : messageTexts())
      n += m.rfind("Skin size:", 0) == 0 && m.find(words) != std::string::npos;
    return n;
  };
  const std::pair<int, int> window(400, 200);
  ASSERT_EQ(size(), window);

  // The default skin chosen, the window's skin deleted: wide2 has the window's size.
  r.rememberSkin("skin");
  fs::remove_all(fs::path(r.skins) / "wide");
  messages().clear();
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(frameSize(), window);
  EXPECT_EQ(size(), window);
  EXPECT_EQ(views(), 1);  // wide2's knob (the messages go to the test's sink, not a panel)
  EXPECT_EQ(told("it shows \"wide2\""), 1) << testing::PrintToString(messageTexts());
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  // Reopened: wide2 is the window's skin now; the choice was told already.
  messages().clear();
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(frameSize(), window);
  EXPECT_EQ(views(), 1);
  EXPECT_TRUE(messages().empty()) << testing::PrintToString(messageTexts());
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);

  // No skin of the window's size left: a plain frame of its size with the message, every open.
  fs::remove_all(fs::path(r.skins) / "wide2");
  for (int open = 0; open < 2; open++) {
    messages().clear();
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(frameSize(), window);
    EXPECT_EQ(size(), window);
    EXPECT_EQ(views(), 0);  // nothing but the message
    EXPECT_EQ(told("load the plug-in"), 1) << testing::PrintToString(messageTexts());
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  }
}
