// A skin holding one of every element, built headless and written as PNG pictures into the build
// folder (skin-elements.png, and skin-elements-about.png with the about box open), so that a
// person can look at what a skin builds. The skin itself is left in the build folder as
// every-element-skin/Vantrel/TM1/Skins/skin, for looking at the plug-in with tm1-render.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "controls/cabout.h"
#include "tests/skin/every_element_skin.h"

using namespace skintest;

namespace {

std::string buildFolder() {
  const char* dir = std::getenv("TM1_BUILD_DIR");
  return dir ? dir : TM1_SKIN_OUTPUT_DIR;
}

}  // namespace

TEST(SkinSnapshot, OneOfEveryElement) {
  SkinRig r;
  writeEveryElementSkin(r);
  r.makeEditor();
  const float values[8] = {0.f, 0.75f, 0.5f, 0.f, 0.6667f, 0.25f, 0.5f, 1.f};
  for (int i = 0; i < 8; i++) r.effect->values[i] = values[i];
  messages().clear();
  ASSERT_TRUE(r.editor->open(nullptr));
  EXPECT_TRUE(messages().empty()) << messageTexts()[0];
  CFrame* frame = r.editor->getFrame();
  ASSERT_EQ(frame->getNbViews(), 21);
  for (long i = 0; i < frame->getNbViews(); i++)
    if (auto* meter = dynamic_cast<CVuMeter*>(frame->getView(i)))
      meter->setValue(i % 2 ? 0.4f : 0.8f);
  r.input.add(0, CPoint(300, 40));  // the mouse over the animated knob: the hover display shows it
  frame->setInputSource(&r.input);
  r.idle();
  r.idle();
  EXPECT_TRUE(frame->writePng((buildFolder() + "/skin-elements.png").c_str()));

  CDrawContext* back = frame->getBackBuffer();
  // Transport is on: the lower frame of the on/off bitmap.
  EXPECT_EQ(back->getPoint(CPoint(350, 30)), rgb(60, 200, 90));
  // The transparent display shows the skin background under its text.
  EXPECT_EQ(back->getPoint(CPoint(321, 111)), r.editor->getSkinBackground()->getPixel(321, 111));
  // Outside the round face of the transparent knob, the key colour lets the background through.
  EXPECT_EQ(back->getPoint(CPoint(241, 21)), r.editor->getSkinBackground()->getPixel(241, 21));

  auto* about = dynamic_cast<CAbout*>(r.editor->getAboutView(0));
  ASSERT_NE(about, nullptr);
  about->open();
  frame->draw();
  EXPECT_TRUE(frame->writePng((buildFolder() + "/skin-elements-about.png").c_str()));
  EXPECT_EQ(back->getPoint(CPoint(240, 150)), blend(rgb(20, 60, 90), rgb(90, 30, 60), 60 / 120.f));

  // The same skin where tm1-render's plug-in finds it.
  const std::filesystem::path keep = buildFolder() + "/every-element-skin/Vantrel/TM1/Skins/skin";
  std::error_code ignored;
  std::filesystem::remove_all(keep, ignored);
  std::filesystem::create_directories(keep);
  std::filesystem::copy(r.skin, keep, std::filesystem::copy_options::recursive, ignored);
  EXPECT_FALSE(ignored) << ignored.message();
}

// The same editor before and after another skin is chosen in its selector and the editor is
// opened again (skin-choice-before.png, skin-choice-list.png with the selector's list open,
// skin-choice-after.png); then a wizard preset of the new skin chosen by a click
// (skin-choice-preset.png).
TEST(SkinSnapshot, AnotherSkinChosenInTheSelectorAtTheNextOpen) {
  SkinRig r;
  WizardFolder wizards;
  writeEveryElementSkin(r);
  writeNightSkin(r, wizards.write("night-presets.xml", nightPresets()));
  r.makeEditor();
  messages().clear();
  ASSERT_TRUE(r.editor->open(nullptr));
  CFrame* frame = r.editor->getFrame();
  frame->setInputSource(&r.input);
  r.idle();
  const std::string out = buildFolder() + "/skin-choice-";
  EXPECT_TRUE(frame->writePng((out + "before.png").c_str()));
  EXPECT_EQ(frame->getBackBuffer()->getPoint(CPoint(5, 5)),
            r.editor->getSkinBackground()->getPixel(5, 5));

  // A click on the selector opens its list; a click on "Night" chooses it.
  COptionMenu* selector = dynamic_cast<COptionMenu*>(r.editor->findControl(999));
  ASSERT_NE(selector, nullptr);
  auto click = [&](CPoint at) {
    r.input.clear();
    r.input.add(kLButton, at).add(0, at);
    frame->mouse(nullptr, at);
  };
  click(CPoint(selector->size.left + 10, selector->size.top + 5));
  ASSERT_TRUE(selector->isPopupOpen());
  frame->draw();
  EXPECT_TRUE(frame->writePng((out + "list.png").c_str()));
  long night = -1;
  for (long i = 0; i < selector->getNbEntries(); i++)
    if (std::string(selector->getEntryText(i)) == "Night") night = i;
  ASSERT_GE(night, 0);
  const CRect entry = selector->getPopup()->entryRect(0, night);
  click(CPoint(entry.left + 5, entry.top + 3));
  EXPECT_FALSE(selector->isPopupOpen());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, "SKIN SELECTED!");
  EXPECT_EQ(r.rememberedSkin(), "Night");
  r.idle();
  EXPECT_EQ(selector->getValue(), static_cast<float>(night));

  r.editor->close();
  ASSERT_TRUE(r.editor->open(nullptr));
  frame = r.editor->getFrame();
  frame->setInputSource(&r.input);
  r.idle();
  EXPECT_TRUE(frame->writePng((out + "after.png").c_str()));
  EXPECT_EQ(messages().size(), 1u);
  // Night's background: its grid line at the top-left corner.
  EXPECT_EQ(frame->getBackBuffer()->getPoint(CPoint(0, 0)), rgb(24, 60, 40));

  // The wizard: its second preset, chosen through the list, sets the effect without automation.
  COptionMenu* wizard = dynamic_cast<COptionMenu*>(r.editor->findControl(1000));
  ASSERT_NE(wizard, nullptr);
  click(CPoint(wizard->size.left + 10, wizard->size.top + 5));
  ASSERT_TRUE(wizard->isPopupOpen());
  const CRect hard = wizard->getPopup()->entryRect(0, 1);
  click(CPoint(hard.left + 5, hard.top + 3));
  r.idle();
  r.idle();
  EXPECT_FLOAT_EQ(r.effect->values[2], 0.9f);
  EXPECT_FLOAT_EQ(r.effect->values[1], 1.f);
  EXPECT_FLOAT_EQ(r.effect->values[6], 1.f);
  EXPECT_FLOAT_EQ(wizard->getValue(), 0.f);
  EXPECT_TRUE(automations().empty());
  EXPECT_TRUE(frame->writePng((out + "preset.png").c_str()));

  // Both skins where tm1-render's plug-in finds them, with the presets beside the plug-in:
  // skin-choice/Vantrel/TM1/Skins and skin-choice/night-presets.xml.
  const std::filesystem::path keep = buildFolder() + "/skin-choice";
  std::error_code ignored;
  std::filesystem::remove_all(keep, ignored);
  std::filesystem::create_directories(keep / "Vantrel/TM1");
  std::filesystem::copy(r.skins, keep / "Vantrel/TM1/Skins",
                        std::filesystem::copy_options::recursive, ignored);
  EXPECT_FALSE(ignored) << ignored.message();
  std::ofstream(keep / "Vantrel/TM1/Skins/Night/skin.xml")
      << nightSkinDocument("night-presets.xml");
  std::ofstream(keep / "night-presets.xml") << nightPresets();
}
