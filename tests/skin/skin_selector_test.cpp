// The skins folder and the skin chosen: which folders count as skins, which one a load reads,
// and what choosing one in the skin selector does now and at the next open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "tests/base/fifo_guard.h"
#include "tests/skin/skin_test_rig.h"

using namespace skintest;

namespace {

const char kSelector[] = "<skinselector x=\"0\" y=\"0\" w=\"80\" h=\"14\"/>";

// A skin whose background is width pixels wide, so that the frame tells which skin was built.
void writeSkinOfWidth(SkinRig& r, const std::string& name, long width,
                      const std::string& elements = kSelector) {
  r.writeSkinFile(name, "bg.bmp", bmpBytes(width, 40, [](long, long) { return rgb(9, 9, 9); }));
  r.writeSkinFile(name, "skin.xml", "<GUI><background filename=\"bg.bmp\"/>" + elements + "</GUI>");
}

// The default skin's document as the plug-in names it, with the system's separator.
std::string document(const SkinRig& r) { return r.skin + kPathSeparator + "skin.xml"; }

std::vector<std::string> skinNames(xmlGuiEditor* editor) {
  std::vector<std::string> out;
  for (const SkinName& s : editor->getSkinNames()) out.push_back(s.name);
  return out;
}

std::vector<std::string> entries(COptionMenu* menu) {
  std::vector<std::string> out;
  for (long i = 0; i < menu->getNbEntries(); i++) out.push_back(menu->getEntryText(i));
  return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

long builtWidth(SkinRig& r) {
  return r.editor->getFrame() ? static_cast<long>(r.editor->getFrame()->getWidth()) : -1;
}

const char kSelected[] =
    "The new skin has been selected.\nPlease close and open this window.\nIf nothing changes it's "
    "probably because your host only hides\nthe editor windows, so you may have to restart the "
    "plug-in";

}  // namespace

// Only folders with a skin.xml are skins; the selector lists them in listing order, the default
// skin under its title; with nothing remembered the default skin is read.
TEST(SkinSelector, ListsTheFoldersThatHoldASkin) {
  SkinRig r;
  writeSkinOfWidth(r, "skin", 100);
  writeSkinOfWidth(r, "Dark", 110);
  writeSkinOfWidth(r, "Light", 120);
  r.writeSkinFile("Empty", "bg.bmp", "not a skin");                   // no skin.xml
  r.writeSkinFile("Nested", "inner/skin.xml", "<GUI></GUI>");         // not directly inside
  std::filesystem::create_directories(r.skins + "/Hollow/skin.xml");  // a folder, not a file
  std::ofstream(r.skins + "/notes.txt") << "a file";
  std::ofstream(r.skins + "/skin.xml") << "<GUI></GUI>";  // a file, not a folder
  r.makeEditor();
  ASSERT_TRUE(r.editor->open(nullptr));
  r.frame = r.editor->getFrame();
  EXPECT_TRUE(messages().empty()) << messageTexts()[0];
  EXPECT_EQ(builtWidth(r), 100);
  const std::vector<std::string> names = skinNames(r.editor);
  EXPECT_EQ(sorted(names), std::vector<std::string>({"Dark", "Light", "skin"}));
  std::vector<std::string> shown = names;
  std::replace(shown.begin(), shown.end(), std::string("skin"), std::string("Default Skin"));
  COptionMenu* selector = r.view<COptionMenu>(0);
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->getTag(), 999);
  EXPECT_EQ(entries(selector), shown);
  // The menu starts at the skin in use, wherever the listing put it.
  const long inUse = std::find(names.begin(), names.end(), "skin") - names.begin();
  EXPECT_FLOAT_EQ(selector->getValue(), static_cast<float>(inUse));
}

// The choice is stored at once (the bare name) and says so, but only the next open builds it: in
// a host that resizes its window to the new skin, else (the window keeps the size of the skin it
// was made for) the old skin is built again and the user is told why.
TEST(SkinSelector, AChoiceTakesEffectAtTheNextOpen) {
  SkinRig r;
  writeSkinOfWidth(r, "skin", 100);
  writeSkinOfWidth(r, "Night", 130);
  r.makeEditor();
  ASSERT_TRUE(r.editor->open(nullptr));
  r.frame = r.editor->getFrame();
  const std::vector<std::string> names = skinNames(r.editor);
  const long night = std::find(names.begin(), names.end(), "Night") - names.begin();
  ASSERT_LT(night, 2);
  COptionMenu* selector = r.view<COptionMenu>(0);
  messages().clear();
  selector->setValue(static_cast<float>(night));
  r.editor->valueChanged(r.frame->getBackBuffer(), selector);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({std::string("SKIN SELECTED!: ") + kSelected}));
  EXPECT_EQ(r.rememberedSkin(), "Night");
#if !defined(_WIN32)
  EXPECT_EQ(std::filesystem::file_size(r.root + "/config/Vantrel/Tidemill1/skin"), 5u);
#endif
  EXPECT_FLOAT_EQ(selector->getValue(), static_cast<float>(night));  // keeps showing the choice
  EXPECT_EQ(builtWidth(r), 100);                                     // nothing rebuilt yet

  // A host that cannot resize: the window's own skin, and a word why (once).
  ERect* rect = nullptr;
  for (int pass = 0; pass < 2; pass++) {
    messages().clear();
    r.editor->close();
    ASSERT_TRUE(r.editor->open(nullptr));
    EXPECT_EQ(builtWidth(r), 100);
    r.editor->getRect(&rect);
    EXPECT_EQ(rect->right, 100);
    EXPECT_EQ(skinNames(r.editor), names);  // listed afresh, once
    EXPECT_EQ(messages().size(), pass == 0 ? 1u : 0u);
    if (pass == 0 && !messages().empty()) {
      EXPECT_EQ(messages()[0].caption, "Skin size");
    }
  }

  // A host that resizes: the chosen skin, and the new size reported.
  hostResizes() = true;
  r.editor->close();
  ASSERT_TRUE(r.editor->open(nullptr));
  hostResizes() = false;
  EXPECT_EQ(builtWidth(r), 130);
  r.editor->getRect(&rect);
  EXPECT_EQ(rect->right, 130);
  EXPECT_EQ(skinNames(r.editor), names);

  // A value past the entries chooses nothing.
  r.frame = r.editor->getFrame();
  messages().clear();
  selector = r.view<COptionMenu>(0);
  selector->setValue(5);
  r.editor->valueChanged(r.frame->getBackBuffer(), selector);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(r.rememberedSkin(), "Night");
}

// The remembered name is used only as one of the listed skins, in any letter case; anything else
// reads the default skin, without a message.
TEST(SkinSelector, TheRememberedNameMustBeAListedSkin) {
  struct Case {
    const char* remembered;
    long width;  // of the skin built
  } cases[] = {
      {"Night", 130},
      {"night", 130},
      {"NIGHT", 130},
      {"Gone", 100},
      {"Empty", 100},
      {"../outside", 100},
      {"../../../outside", 100},
      {"", 100},
      {"Night/../Night", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    SkinRig r;
    writeSkinOfWidth(r, "skin", 100);
    writeSkinOfWidth(r, "Night", 130);
    r.writeSkinFile("Empty", "bg.bmp", "");
    // A skin just outside the skins folder, and one beside the data folder.
    const std::string outside = std::filesystem::path(r.skins).parent_path().string() + "/outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/skin.xml")
        << "<GUI><background filename=\"../Skins/Night/bg.bmp\"/></GUI>";
    r.rememberSkin(c.remembered);
    r.makeEditor();
    ASSERT_TRUE(r.editor->open(nullptr));
    EXPECT_EQ(builtWidth(r), c.width);
    EXPECT_TRUE(messages().empty()) << messageTexts()[0];
  }
}

TEST(SkinSelector, WithoutTheDefaultSkinOrASkinsFolderTheMissingFileIsReported) {
  {
    SkinRig r;  // a skins folder with one other skin, and a name that is not there remembered
    std::filesystem::remove_all(r.skin);
    writeSkinOfWidth(r, "Night", 130);
    r.rememberSkin("Gone");
    r.makeEditor();
    EXPECT_EQ(messageTexts(), std::vector<std::string>({"Missing file: " + document(r)}));
    EXPECT_FALSE(r.editor->open(nullptr));
    EXPECT_EQ(skinNames(r.editor), std::vector<std::string>({"Night"}));
  }
  {
    SkinRig r;  // no skins folder at all
    std::filesystem::remove_all(r.skins);
    r.makeEditor();
    EXPECT_FALSE(r.editor->open(nullptr));
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].text, document(r));
    EXPECT_EQ(r.editor->getSkinNames().count(), 0);
  }
}

// A choice that cannot be stored says so and leaves the old choice in force. (On Windows the
// choice is a registry value under the current user, which a test cannot block.)
#if !defined(_WIN32)
TEST(SkinSelector, AChoiceThatCannotBeStoredIsReported) {
  SkinRig r;
  writeSkinOfWidth(r, "skin", 100);
  writeSkinOfWidth(r, "Night", 130);
  r.makeEditor();
  ASSERT_TRUE(r.editor->open(nullptr));
  r.frame = r.editor->getFrame();
  // The settings folder cannot be made where a file stands.
  std::ofstream(r.root + "/blocked") << "a file";
  ScopedEnv blocked("XDG_CONFIG_HOME", r.root + "/blocked");
  COptionMenu* selector = r.view<COptionMenu>(0);
  messages().clear();
  selector->setValue(1);
  r.editor->valueChanged(r.frame->getBackBuffer(), selector);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({"SKIN SELECTED!: The skin selected will not be loaded "
                                      "because an unexpected error happened."}));
  r.editor->close();
  ASSERT_TRUE(r.editor->open(nullptr));
  EXPECT_EQ(builtWidth(r), 100);
}

#endif

// A FIFO where a skin document or a wizard file is expected is no file to read, and nothing
// waits for it. (Windows has no FIFOs in the file system.)
#if !defined(_WIN32)
TEST(SkinSelector, SpecialFilesAreNotReadAndNothingWaits) {
  SkinRig r;
  WizardFolder wizards;
  writeSkinOfWidth(
      r, "skin", 100,
      "<wizard x=\"0\" y=\"0\" w=\"60\" h=\"12\" source=\"" + wizards.source("pipe.xml") + "\"/>");
  std::filesystem::create_directories(r.skins + "/Pipe");
  ASSERT_TRUE(makeFifo(r.skins + "/Pipe/skin.xml"));
  ASSERT_TRUE(makeFifo(wizards.path() + "/pipe.xml"));
  r.rememberSkin("Pipe");
  ASSERT_TRUE(returnsPromptly(r.skins + "/Pipe/skin.xml", [&] { r.makeEditor(); }));
  bool opened = false;
  ASSERT_TRUE(
      returnsPromptly(wizards.path() + "/pipe.xml", [&] { opened = r.editor->open(nullptr); }));
  EXPECT_TRUE(opened);
  EXPECT_EQ(builtWidth(r), 100);
  EXPECT_EQ(skinNames(r.editor), std::vector<std::string>({"skin"}));
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({"Skin error: Source file for wizard not found"}));
}
#endif
