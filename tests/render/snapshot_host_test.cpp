// tm1-render --snapshot driving Tidemill1's default skin as Ardour and Qtractor do: the editor's
// idle answered from inside its mouse loops, a window resized on request (or refused with
// --fixed-window), the editor closed and opened again, modifier keys held through a drag. What a
// musician meets there: following held while a control tracks the mouse, a refused next pattern
// not left shown, a skin of another size, the message panel and the skin setting. Skipped without
// a display.
#include <filesystem>
#include <fstream>

#include "tests/render/snapshot_test_support.h"

namespace {

// The module as it is installed, with the shipped skins and the default bank beside it.
const std::string kEffectPlugin = TM1_BUILT_MODULE;
const std::string kDefaultBank = TM1_DEFAULT_BANK;

constexpr int kWidth = 880, kHeight = 684;                // the default skin
constexpr int kCompactWidth = 640, kCompactHeight = 366;  // the compact skin
constexpr uint32_t kPanelCaption = 0x304060;               // the message panel's caption bar

// The skin menu's place and the centre of its popup's first entry, one entry a row below.
const std::string kSkinMenu = "799,23";
constexpr int kPopupX = 790, kPopupFirstY = 44, kPopupRow = 16, kPopupMarkX = 753;
// The panel's OK button for the "SKIN SELECTED!" text in the default skin.
const std::string kSkinSelectedOk = "439,391";

long countColour(const Picture& p, uint32_t colour) {
  return std::count_if(p.pixels.begin(), p.pixels.end(),
                       [&](uint32_t px) { return (px & 0xffffffu) == colour; });
}

class SnapshotAsHosts : public SnapshotTest {
 protected:
  // tm1-render on Tidemill1 with the shipped skins beside it and settings of this test's own.
  RunResult runEffect(std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugin", kEffectPlugin});
    return run(args, {"XDG_CONFIG_HOME=" + path("config"), "XDG_DATA_DIRS=" + path("no-data")});
  }
  std::string settingPath() { return path("config") + "/Vantrel/Tidemill1/skin"; }
  void writeSetting(const std::string& bytes) {
    std::filesystem::create_directories(path("config") + "/Vantrel/Tidemill1");
    std::ofstream(settingPath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // The skin's row in the menu's popup: the menu lists the skins in the folder's listing order.
  int skinRow(const std::string& name) {
    const std::filesystem::path skins = std::filesystem::path(kEffectPlugin).parent_path() / "Skins";
    int index = 0;
    for (const auto& entry : std::filesystem::directory_iterator(skins)) {
      if (!std::filesystem::is_regular_file(entry.path() / "skin.xml")) continue;
      if (entry.path().filename() == name) break;
      index++;
    }
    return index;
  }
  std::string compactEntry() {
    return std::to_string(kPopupX) + "," + std::to_string(kPopupFirstY + skinRow("compact") * kPopupRow);
  }
};

// Dragging the PATTERN display up a quarter of its 240-pixel range picks pattern E although
// following is on (every open turns it on) and each pass of the drag's loop runs the editor's
// idle; the choice then ends following, as one with the pattern letters does.
TEST_F(SnapshotAsHosts, FollowingWaitsForTheMouseAndADraggedPatternEndsIt) {
  const std::vector<std::string> state = {"--load-bank", kDefaultBank, "--program", "1"};
  auto withState = [&](std::vector<std::string> more) {
    more.insert(more.begin(), state.begin(), state.end());
    return more;
  };
  RunResult plain = runEffect(withState({"--snapshot", path("plain.png"), "--idle", "3"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunResult dragged = runEffect(withState({"--snapshot", path("drag.png"), "--idle", "3",
                                           "--drag", "68,620:68,560", "--wait", "5",
                                           "--save-bank", path("drag.fxb")}));
  ASSERT_EQ(dragged.status, 0) << dragged.err;
  const std::vector<float> after = bankParametersOf(kEffectPlugin, path("drag.fxb"));
  ASSERT_EQ(after.size(), 8u);
  EXPECT_NEAR(after[0], 0.25f, 0.01f);  // pattern E

  Picture a = readPng(path("plain.png")), b = readPng(path("drag.png"));
  ASSERT_EQ(b.width, kWidth);
  ASSERT_EQ(b.height, kHeight);
  EXPECT_GT(differingPixels(a, b, 88, 66, 472, 86), 20);     // the editor is on E
  EXPECT_GT(differingPixels(a, b, 486, 104, 588, 122), 20);  // FOLLOW is off
  EXPECT_GT(differingPixels(a, b, 39, 588, 99, 630), 20);    // the display shows E
}

// Modifier keys held through XTest for the whole drag reach the display's mouse loop: shift
// drags at a twentieth of the speed, control alone puts the value back to the middle.
TEST_F(SnapshotAsHosts, ModifierKeysAreHeldThroughADrag) {
  struct Case {
    const char* keys;
    float pattern;
  };
  const Case cases[] = {{"", 0.25f}, {":shift", 0.0125f}, {":ctrl", 0.5f}, {":shift+ctrl", 0.0125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult result = runEffect({"--load-bank", kDefaultBank, "--program", "1", "--snapshot",
                                  path("keys.png"), "--idle", "2", "--drag",
                                  std::string("68,620:68,560") + c.keys, "--save-bank",
                                  path("keys.fxb")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> after = bankParametersOf(kEffectPlugin, path("keys.fxb"));
    ASSERT_EQ(after.size(), 8u);
    EXPECT_NEAR(after[0], c.pattern, 0.004f);
  }
}

// Without audio the first NEXT request stays pending, so the second is refused: the letters show
// the pattern's stored next pattern again once the switch's loop is over, as before both clicks.
TEST_F(SnapshotAsHosts, ARefusedNextPatternIsNotLeftShown) {
  const std::vector<std::string> state = {"--load-bank", kDefaultBank, "--program", "1",
                                          "--idle", "3"};
  auto withState = [&](std::vector<std::string> more) {
    more.insert(more.begin(), state.begin(), state.end());
    return more;
  };
  RunResult plain = runEffect(withState({"--snapshot", path("plain.png")}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunResult clicked = runEffect(
      withState({"--snapshot", path("next.png"), "--click", "172,114", "--click", "220,114"}));
  ASSERT_EQ(clicked.status, 0) << clicked.err;
  Picture a = readPng(path("plain.png")), b = readPng(path("next.png"));
  ASSERT_EQ(b.width, kWidth);
  EXPECT_EQ(differingPixels(a, b, 88, 104, 472, 124), 0);
}

// The skin menu starts at the skin in use; a choice is stored as the bare name and says so in a
// panel over the editor, which holds every other control until OK. At the next open a host that
// resizes gets the compact skin's size; one that cannot keeps its window and the default skin,
// and the panel says why. Standard error has a copy of each message.
TEST_F(SnapshotAsHosts, ASkinOfAnotherSizeAndTheMessagePanel) {
  RunResult plain = runEffect({"--snapshot", path("plain.png"), "--idle", "3"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Picture base = readPng(path("plain.png"));
  EXPECT_EQ(countColour(base, kPanelCaption), 0);
  // The open popup marks the skin in use (the default) with a black square left of its name.
  RunResult popup = runEffect({"--snapshot", path("popup.png"), "--idle", "3", "--click", kSkinMenu});
  ASSERT_EQ(popup.status, 0) << popup.err;
  const Picture list = readPng(path("popup.png"));
  ASSERT_EQ(list.width, kWidth);
  for (const char* skin : {"skin", "compact"})
    EXPECT_EQ(list.at(kPopupMarkX, kPopupFirstY + 1 + skinRow(skin) * kPopupRow) == 0,
              std::string(skin) == "skin")
        << skin;

  // Chosen: the panel is up, and the Dry/Wet knob dragged down beside it does not move.
  RunResult chosen = runEffect({"--snapshot", path("chosen.png"), "--idle", "3", "--click",
                                kSkinMenu, "--click", compactEntry(), "--drag", "174,606:174,646",
                                "--save-bank", path("chosen.fxb")});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_NE(chosen.err.find("SKIN SELECTED!: The new skin has been selected."), std::string::npos)
      << chosen.err;
  EXPECT_EQ(readFile(settingPath()), "compact");
  const Picture panel = readPng(path("chosen.png"));
  ASSERT_EQ(panel.width, kWidth);
  EXPECT_GT(countColour(panel, kPanelCaption), 3000);
  // Closed with OK, the same drag turns the knob (in a plug-in made before the choice again).
  std::filesystem::remove(settingPath());
  RunResult closed = runEffect({"--snapshot", path("closed.png"), "--idle", "3", "--click",
                                kSkinMenu, "--click", compactEntry(), "--click", kSkinSelectedOk,
                                "--drag", "174,606:174,646", "--save-bank", path("closed.fxb")});
  ASSERT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(countColour(readPng(path("closed.png")), kPanelCaption), 0);
  const std::vector<float> held = bankParametersOf(kEffectPlugin, path("chosen.fxb"));
  const std::vector<float> turned = bankParametersOf(kEffectPlugin, path("closed.fxb"));
  ASSERT_EQ(held.size(), 8u);
  ASSERT_EQ(turned.size(), 8u);
  EXPECT_LT(turned[1], held[1] - 0.1f);

  struct Case {
    bool fixed;
    int width, height;
    bool told;
  };
  for (const Case& c : {Case{false, kCompactWidth, kCompactHeight, false},
                        Case{true, kWidth, kHeight, true}}) {
    SCOPED_TRACE(c.fixed ? "fixed window" : "resizing host");
    std::filesystem::remove(settingPath());
    std::vector<std::string> args = {"--snapshot", path("reopen.png"), "--idle", "3", "--click",
                                     kSkinMenu, "--click", compactEntry(), "--click",
                                     kSkinSelectedOk, "--reopen"};
    if (c.fixed) args.push_back("--fixed-window");
    RunResult reopened = runEffect(args);
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    const Picture p = readPng(path("reopen.png"));
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(reopened.err.find("Skin size: ") != std::string::npos, c.told) << reopened.err;
    EXPECT_EQ(countColour(p, kPanelCaption) > 3000, c.told);
  }
}

// A message raised while no window is open (a damaged default bank, read when the plug-in is
// made) goes to standard error then and into the panel at the first open.
TEST_F(SnapshotAsHosts, AMessageFromConstructionIsShownAtTheFirstOpen) {
  // A copy of the module with the shipped skins beside it and a default bank that is none.
  namespace fs = std::filesystem;
  const fs::path module = fs::path(path("module"));
  fs::create_directories(module / "TM1/Presets");
  fs::copy_file(kEffectPlugin, module / "Tidemill1.so");
  fs::copy(fs::path(kEffectPlugin).parent_path() / "Skins", module / "Skins",
           fs::copy_options::recursive);
  std::ofstream(module / "TM1/Presets/default.fxb") << "not a bank";
  RunResult result = run({"--plugin", (module / "Tidemill1.so").string(), "--snapshot",
                          path("bank.png"), "--idle", "3"},
                         {"XDG_CONFIG_HOME=" + path("config"), "XDG_DATA_DIRS=" + path("no-data")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Preset loader: Default bank error"), std::string::npos) << result.err;
  const Picture p = readPng(path("bank.png"));
  ASSERT_EQ(p.width, kWidth);
  EXPECT_GT(countColour(p, kPanelCaption), 3000);
}

// The setting as hosts' users meet it: written by hand with a line end or spaces, or as the
// 260-byte field older versions wrote; each names the compact skin, built at its own size.
TEST_F(SnapshotAsHosts, TheSkinSettingIsReadTolerantly) {
  for (const std::string& value : {std::string("compact\n"), std::string("  compact \r\n"),
                                   std::string("compact") + std::string(253, '\0')}) {
    SCOPED_TRACE(value.size());
    writeSetting(value);
    RunResult result = runEffect({"--snapshot", path("setting.png"), "--idle", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture p = readPng(path("setting.png"));
    EXPECT_EQ(p.width, kCompactWidth);
    EXPECT_EQ(p.height, kCompactHeight);
  }
}

}  // namespace
