// Skins from outside that push at the edges, through the plug-in's own dispatcher: the caps on
// a skin's size (refused or cut with a skin error, never a stalled host), files named by a skin,
// a wizard file or the setting that lead out of their folder through a link, two background
// elements, and bitmap names written in another letter case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if !defined(_WIN32)
#include <utime.h>
#endif

#include "formats/vst2/tidemill1.h"
#include "tests/skin/skin_test_rig.h"

using namespace skintest;

namespace {

// The plug-in built on the rig's skins folder, driven as a host drives it.
struct Plugin {
  Plugin() : fx(newTidemill1(&recordingHost)), e(fx->getAeffect()) {}
  bool open() { return e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0) == 1; }
  void close() { e->dispatcher(e, effEditClose, 0, 0, nullptr, 0); }
  CFrame* frame() { return dynamic_cast<xmlGuiEditor*>(fx->getEditor())->getFrame(); }
  long views() { return frame() ? frame()->getNbViews() : -1; }
  // The window size the editor reports, as {width, height}.
  std::pair<int, int> windowSize() {
    ERect* rect = nullptr;
    if (e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0) != 1 || !rect) return {-1, -1};
    return {rect->right - rect->left, rect->bottom - rect->top};
  }
  std::unique_ptr<VstXSynth> fx;
  AEffect* e;
};

bool sawSkinError(const std::string& text) {
  for (const Message& m : messages())
    if (m.caption == "Skin Error" && m.text.find(text) != std::string::npos) return true;
  return false;
}

std::string knob(int x, int id = 1) {
  return "<knob x=\"" + std::to_string(x) + "\" y=\"0\" w=\"8\" h=\"8\" id=\"" +
         std::to_string(id) + "\"/>";
}

const std::string kBackground = "<background filename=\"bg.bmp\"/>";

}  // namespace

// Each cap: what is beyond it is left out (or the file refused) with one skin error, and what is
// within it is built as usual.
TEST(HostileSkin, CapsLeaveOutWhatIsBeyondThemWithASkinError) {
  {  // attributes: the 65th and later are not read
    SkinRig r;
    r.writeBmp("bg.bmp", 200, 100, rgb(1, 2, 3));
    std::string filler;
    for (int i = 0; i < 59; i++) filler += " f" + std::to_string(i) + "=\"1\"";
    const std::string area = " x=\"0\" y=\"0\" w=\"8\" h=\"8\"";
    r.writeSkin(kBackground + "<knob" + filler + area + " id=\"1\"/>" +    // 64 attributes
                "<knob" + filler + area + " f=\"1\" id=\"2\"/>");  // id is the 65th
    Plugin p;
    messages().clear();
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.views(), 1);  // the second knob is without its id, so not built
    EXPECT_TRUE(sawSkinError("Object knob has more than 64 attributes"));
    EXPECT_TRUE(sawSkinError("Missing tag id for object knob"));
    EXPECT_EQ(messages().size(), 2u);
  }
  {  // elements: the 4097th and later are not read, in either read
    SkinRig r;
    r.writeBmp("bg.bmp", 200, 100, rgb(1, 2, 3));
    std::string elements = kBackground;
    for (int i = 0; i < 4095; i++) elements += knob(i % 190);
    r.writeSkin(elements + knob(0) + "<background filename=\"late.bmp\"/>");
    Plugin p;
    messages().clear();
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.views(), 4095);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(sawSkinError("The skin has more than 4096 elements"));
  }
  {  // constants: a list stops at the table's limit
    SkinRig r;
    r.writeBmp("bg.bmp", 200, 100, rgb(1, 2, 3));
    std::string list;
    for (int i = 0; i < 16384; i++) list += "c" + std::to_string(i) + ",";
    r.writeSkin(kBackground + "<CONSTANTS>" + list + "one_more, and_more</CONSTANTS>" +
                "<knob x=\"c16383 - 16380\" y=\"0\" w=\"8\" h=\"8\" id=\"c0\"/>");
    Plugin p;
    messages().clear();
    ASSERT_TRUE(p.open());
    ASSERT_EQ(p.views(), 1);
    CRect size;
    EXPECT_EQ(p.frame()->getView(0)->getViewSize(size).left, 4);  // c16383 = 16384
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(sawSkinError("More than 16384 constants"));
  }
  {  // skin.xml: larger than 4 MB is refused unread; 4 MB is read
    SkinRig r;
    r.writeBmp("bg.bmp", 200, 100, rgb(1, 2, 3));
    const std::string head = "<GUI>" + kBackground + "<BRK text=\"";
    const std::string tail = "\"/></GUI>";
    r.writeFile("skin.xml", head + std::string((4u << 20) - head.size() - tail.size(), 'x') + tail);
    {
      Plugin p;
      EXPECT_EQ(p.windowSize(), std::make_pair(200, 100));
      ASSERT_TRUE(p.open());
    }
    r.writeFile("skin.xml",
                head + std::string((4u << 20) + 1 - head.size() - tail.size(), 'x') + tail);
    Plugin p;
    messages().clear();
    EXPECT_FALSE(p.open());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(sawSkinError("is larger than 4 MB"));
  }
}

// The first background gives the window size in the construction read as in the full build; a
// later one only changes the picture.
TEST(HostileSkin, TwoBackgroundsTheFirstGivesTheSize) {
  SkinRig r;
  r.writeBmp("big.bmp", 400, 300, rgb(1, 2, 3));
  r.writeBmp("small.bmp", 200, 150, rgb(4, 5, 6));
  r.writeSkin("<background filename=\"big.bmp\"/>" + knob(350) +
              "<background filename=\"small.bmp\"/>");
  Plugin p;
  EXPECT_EQ(p.windowSize(), std::make_pair(400, 300));
  ASSERT_TRUE(p.open());
  EXPECT_EQ(p.frame()->getWidth(), 400);
  EXPECT_EQ(p.frame()->getHeight(), 300);
  EXPECT_EQ(p.windowSize(), std::make_pair(400, 300));
}

// A bitmap named in another letter case than its file's is found; the exact name comes first.
TEST(HostileSkin, BitmapNamesInAnotherLetterCase) {
  SkinRig r;
  r.writeBmp("Back.BMP", 300, 200, rgb(1, 2, 3));
  r.writeBmp("sub/Knob.bmp", 16, 16, rgb(9, 9, 9));
  r.writeSkin("<background filename=\"back.bmp\"/>"
              "<knob x=\"0\" y=\"0\" w=\"16\" h=\"16\" id=\"1\" bitmap_handle=\"sub/KNOB.BMP\"/>");
  {
    Plugin p;
    EXPECT_EQ(p.windowSize(), std::make_pair(300, 200));
    ASSERT_TRUE(p.open());
    ASSERT_EQ(p.views(), 1);
  }
  r.writeBmp("back.bmp", 120, 90, rgb(4, 5, 6));  // now the exact name is there too
  Plugin p;
  EXPECT_EQ(p.windowSize(), std::make_pair(120, 90));
}

#if !defined(_WIN32)
// Links placed inside the plug-in's folders lead nowhere: a bitmap, a skin.xml, a skin folder or
// a wizard file that resolves outside its folder counts as missing. A skins folder that is
// itself a link (a user's choice) works.
TEST(HostileSkin, LinksOutOfTheirFolderCountAsMissing) {
  namespace fs = std::filesystem;
  SkinRig r;
  const fs::path elsewhere = fs::path(r.root) / "elsewhere";
  fs::create_directories(elsewhere / "other");
  std::ofstream(elsewhere / "outside.bmp", std::ios::binary)
      << bmpBytes(300, 200, [](long, long) { return rgb(200, 0, 0); });
  std::ofstream(elsewhere / "other" / "skin.xml") << "<GUI>" << kBackground << "</GUI>";
  std::ofstream(elsewhere / "other" / "bg.bmp", std::ios::binary)
      << bmpBytes(50, 40, [](long, long) { return rgb(0, 0, 200); });

  {  // a bitmap link out of the skin folder; the same file copied in is drawn
    r.writeSkin("<background filename=\"link.bmp\"/>");
    fs::create_symlink(elsewhere / "outside.bmp", fs::path(r.skin) / "link.bmp");
    EXPECT_EQ(Plugin().windowSize(), std::make_pair(0, 0));
    fs::remove(fs::path(r.skin) / "link.bmp");
    fs::copy_file(elsewhere / "outside.bmp", fs::path(r.skin) / "link.bmp");
    EXPECT_EQ(Plugin().windowSize(), std::make_pair(300, 200));
    // A link that stays inside the folder is followed.
    fs::rename(fs::path(r.skin) / "link.bmp", fs::path(r.skin) / "real.bmp");
    fs::create_symlink("real.bmp", fs::path(r.skin) / "link.bmp");
    EXPECT_EQ(Plugin().windowSize(), std::make_pair(300, 200));
  }
  {  // a skin folder that is a link elsewhere is no skin, even when the setting names it
    fs::create_symlink(elsewhere / "other", fs::path(r.skins) / "other");
    r.rememberSkin("other");
    r.writeBmp("bg.bmp", 200, 100, rgb(1, 2, 3));
    r.writeSkin(kBackground);
    Plugin p;
    EXPECT_EQ(p.windowSize(), std::make_pair(200, 100));  // the default skin
    r.rememberSkin("");
  }
  {  // skin.xml itself a link out of its folder: a missing file
    fs::remove(fs::path(r.skin) / "skin.xml");
    fs::create_symlink(elsewhere / "other" / "skin.xml", fs::path(r.skin) / "skin.xml");
    Plugin p;
    messages().clear();
    EXPECT_FALSE(p.open());
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().caption, "Missing file");
    fs::remove(fs::path(r.skin) / "skin.xml");
  }
  {  // a wizard file beside the module that links elsewhere builds no menu
    WizardFolder wizards;
    std::ofstream(elsewhere / "w.xml")
        << "<settings><PRESET name=\"A\"><SET param=\"1\" value=\"0.5\"/></PRESET></settings>";
    fs::create_symlink(elsewhere / "w.xml", fs::path(wizards.path()) / "w.xml");
    const std::string wizard = "<wizard x=\"0\" y=\"0\" w=\"60\" h=\"12\" source=\"" +
                               wizards.source("w.xml") + "\"/>";
    r.writeSkin(kBackground + wizard);
    Plugin p;
    messages().clear();
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.views(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Source file for wizard not found");
    p.close();
    fs::remove(fs::path(wizards.path()) / "w.xml");
    fs::copy_file(elsewhere / "w.xml", fs::path(wizards.path()) / "w.xml");
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.views(), 1);
  }
  {  // the whole skins folder a link to another place: its skins are read as ever
    const fs::path moved = elsewhere / "MySkins";
    fs::rename(r.skins, moved);
    fs::create_symlink(moved, r.skins);
    r.writeSkin(kBackground);
    Plugin p;
    EXPECT_EQ(p.windowSize(), std::make_pair(200, 100));
    ASSERT_TRUE(p.open());
  }
}

// A settings write killed between making its temporary file and renaming it leaves the file
// behind; the next write removes those more than a minute old, and only files of that naming.
TEST(HostileSkin, TheNextSettingsWriteRemovesStaleTemporaryFiles) {
  namespace fs = std::filesystem;
  SkinRig r;
  r.writeBmp("bg.bmp", 200, 100, rgb(1, 2, 3));
  r.writeSkin(kBackground + "<skinselector x=\"0\" y=\"0\" w=\"80\" h=\"14\"/>");
  const fs::path settings = fs::path(r.root) / "config" / "Vantrel" / "Tidemill1";
  fs::create_directories(settings);
  const char* const kStale[] = {".skin.a1B2c3", ".other.XyZ789"};
  const char* const kKept[] = {".skin.fresh1", ".skin.toolong7", "skin.a1B2c3", ".skin.a1-2c3",
                               ".skin.d4E5f6.bak"};
  const time_t old = std::time(nullptr) - 120;
  const utimbuf times{old, old};
  for (const char* name : kStale) {
    std::ofstream(settings / name) << "x";
    ASSERT_EQ(utime((settings / name).c_str(), &times), 0);
  }
  for (const char* name : kKept) {
    std::ofstream(settings / name) << "x";
    if (std::string(name) != ".skin.fresh1") {
      ASSERT_EQ(utime((settings / name).c_str(), &times), 0);
    }
  }
  Plugin p;
  ASSERT_TRUE(p.open());
  auto* selector = dynamic_cast<COptionMenu*>(p.frame()->getView(0));
  ASSERT_NE(selector, nullptr);
  selector->setValue(0);
  dynamic_cast<xmlGuiEditor*>(p.fx->getEditor())->valueChanged(p.frame()->getBackBuffer(), selector);
  EXPECT_EQ(r.rememberedSkin(), "skin");
  for (const char* name : kStale) EXPECT_FALSE(fs::exists(settings / name)) << name;
  for (const char* name : kKept) EXPECT_TRUE(fs::exists(settings / name)) << name;
}
#endif
