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
