// Wizard menus: presets read from wizard files beside the module, set straight into the effect
// when chosen; the files' problems and the names that would leave the module's folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/skin/skin_test_rig.h"

using namespace skintest;

namespace {

std::string wizardElement(const std::string& source, int x = 0) {
  return "<wizard x=\"" + std::to_string(x) + "\" y=\"60\" w=\"60\" h=\"12\" source=\"" + source +
         "\"/>";
}

// The records of the editor as {wizard, preset, parameter, value}.
struct Record {
  int wizard, preset, parameter;
  float value;
  bool operator==(const Record& o) const {
    return wizard == o.wizard && preset == o.preset && parameter == o.parameter && value == o.value;
  }
};
std::vector<Record> records(xmlGuiEditor* editor) {
  std::vector<Record> out;
  for (const WizardEntry& e : editor->getWizardEntries())
    out.push_back({e.wizardNumber, e.presetNumber, e.parameterIndex, e.value});
  return out;
}

std::vector<std::string> entries(COptionMenu* menu) {
  std::vector<std::string> out;
  for (long i = 0; i < menu->getNbEntries(); i++) out.push_back(menu->getEntryText(i));
  return out;
}

void choose(SkinRig& r, COptionMenu* menu, long entry) {
  menu->setValue(static_cast<float>(entry));
  r.editor->valueChanged(r.frame->getBackBuffer(), menu);
}

const char kTwoPresets[] =
    "<settings>"
    "<comment/>"
    "<PRESET name=\"first written\" name=\"Wide\">"
    "<SET param=\"P_MIX\" value=\"0.9\"/>"
    "<SET param=\"5\" value=\"V * 2\"/>"
    "<SET param=\"3\"/>"                          // no value: 0.5
    "<SET value=\"0.7\"/>"                        // no param: sets nothing
    "<SET param=\"-1\" value=\"1\"/>"             // sets nothing either
    "<set PARAM=\"0\" param=\"7\" value=\"1\"/>"  // the last param counts
    "</PRESET>"
    "<preset name=\"Dry\"><set param=\"1\" value=\"0\"/></preset>"
    "</settings>";

}  // namespace

TEST(Wizard, PresetsSetTheEffectsParametersWithoutAutomation) {
  SkinRig r;
  WizardFolder wizards;
  const std::string source = wizards.write("presets.xml", kTwoPresets);
  r.build(
      "<CONSTANTS>P_MIX = 1, V = 0.2</CONSTANTS>"
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>" +
      wizardElement(source));
  ASSERT_TRUE(messages().empty()) << messageTexts()[0];
  COptionMenu* menu = r.view<COptionMenu>(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getTag(), 1000);
  EXPECT_EQ(entries(menu), std::vector<std::string>({"Wide", "Dry"}));
  EXPECT_FLOAT_EQ(menu->getValue(), 0.f);
  const std::vector<Record> expected = {
      {0, 0, 1, 0.9f}, {0, 0, 5, 0.4f}, {0, 0, 3, 0.5f}, {0, 0, 7, 1.f}, {0, 1, 1, 0.f}};
  EXPECT_EQ(records(r.editor), expected);

  // Reopened, the file is read once more into one set of records.
  r.editor->close();
  ASSERT_TRUE(r.editor->open(nullptr));
  r.frame = r.editor->getFrame();
  menu = r.view<COptionMenu>(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(records(r.editor), expected);

  choose(r, menu, 0);
  EXPECT_FLOAT_EQ(r.effect->values[1], 0.9f);
  EXPECT_FLOAT_EQ(r.effect->values[5], 0.4f);
  EXPECT_FLOAT_EQ(r.effect->values[3], 0.5f);
  EXPECT_FLOAT_EQ(r.effect->values[7], 1.f);
  EXPECT_FLOAT_EQ(r.effect->values[0], 0.f);
  EXPECT_FLOAT_EQ(r.view<CControl>(0)->getValue(), 0.9f);  // the knob follows the effect
  EXPECT_FLOAT_EQ(menu->getValue(), 0.f);                  // back at the first preset
  EXPECT_TRUE(automations().empty());                      // the host is not told

  choose(r, menu, 1);
  EXPECT_FLOAT_EQ(r.effect->values[1], 0.f);
  EXPECT_FLOAT_EQ(r.effect->values[5], 0.4f);
  EXPECT_FLOAT_EQ(menu->getValue(), 0.f);
  EXPECT_TRUE(automations().empty());
  EXPECT_TRUE(messages().empty());
}

// Two menus on one file: their own numbers and records, with the constants as they stood at each
// element; choosing in one never applies the other's records.
TEST(Wizard, MenusReadingOneFileKeepTheirOwnRecords) {
  SkinRig r;
  WizardFolder wizards;
  const std::string source =
      wizards.write("levels.xml",
                    "<settings><PRESET name=\"Level\"><SET param=\"6\" value=\"V\"/></PRESET>"
                    "</settings>");
  r.build("<CONSTANTS>V = 0.25</CONSTANTS>" + wizardElement(source) +
          "<CONSTANTS>V = 0.75</CONSTANTS>" + wizardElement(source, 70));
  ASSERT_TRUE(messages().empty()) << messageTexts()[0];
  COptionMenu* first = r.view<COptionMenu>(0);
  COptionMenu* second = r.view<COptionMenu>(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->getTag(), 1000);
  EXPECT_EQ(second->getTag(), 1001);
  EXPECT_EQ(records(r.editor), std::vector<Record>({{0, 0, 6, 0.25f}, {1, 0, 6, 0.75f}}));
  choose(r, second, 0);
  EXPECT_FLOAT_EQ(r.effect->values[6], 0.75f);
  choose(r, first, 0);
  EXPECT_FLOAT_EQ(r.effect->values[6], 0.25f);
}

// Every failure shows its one message and leaves no menu and no record; the next wizard menu of
// the build then takes the number that the failed one would have had.
TEST(Wizard, ProblemsAreReportedAndLeaveNothingBehind) {
  WizardFolder wizards;
  const std::string good =
      wizards.write("good.xml",
                    "<settings><PRESET name=\"One\"><SET param=\"2\" value=\"0.3\"/></PRESET>"
                    "</settings>");
  // A file that exists, named in ways that would leave the module's folder.
  const std::string absolute = wizards.path() + "/good.xml";
  const std::string upAndBack = wizards.relative + "/../" + wizards.relative + "/good.xml";
  const std::string presetThenBroken =
      "<settings><PRESET name=\"Kept?\"><SET param=\"4\" value=\"1\"/></PRESET>"
      "<PRESET><SET param=\"4\" value=\"0\"/></PRESET></settings>";
  struct Case {
    const char* what;
    std::string element;  // the wizard element, or the wizard file's text when file is set
    const char* file;
    const char* caption;
    const char* text;
  } cases[] = {
      {"no source", "<wizard x=\"0\" y=\"60\" w=\"60\" h=\"12\"/>", nullptr, "Skin error",
       "Source file for wizard not specified"},
      {"no file", wizardElement(wizards.source("absent.xml")), nullptr, "Skin error",
       "Source file for wizard not found"},
      {"absolute name", wizardElement(absolute), nullptr, "Skin error",
       "Source file for wizard not found"},
      {"'..' in the name", wizardElement(upAndBack), nullptr, "Skin error",
       "Source file for wizard not found"},
      {"not XML", "<settings><PRESET name=\"a\">", "bad.xml", "Skin error",
       "Error reading wizard file"},
      {"root not settings", "<presets></presets>", "bad.xml", "Skin error",
       "Missing <settings> tag in wizard file"},
      {"preset without name", presetThenBroken, "bad.xml", "Skin error",
       "Missing wizard preset name"},
      {"param does not evaluate",
       "<settings><PRESET name=\"a\"><SET param=\"NOPE\" value=\"0\"/></PRESET></settings>",
       "bad.xml", "Error evaluating wizard parameter", "NOPE"},
      {"value does not evaluate",
       "<settings><PRESET name=\"a\"><SET param=\"1\" value=\"0\"/><SET param=\"1\" "
       "value=\"1.2.3\"/></PRESET></settings>",
       "bad.xml", "Error evaluating wizard value", "1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinRig r;
    std::string element = c.element;
    if (c.file) element = wizardElement(wizards.write(c.file, c.element));
    r.build(element + wizardElement(good, 70));
    EXPECT_EQ(messageTexts(), std::vector<std::string>({std::string(c.caption) + ": " + c.text}));
    ASSERT_EQ(r.frame->getNbViews(), 1);
    EXPECT_EQ(r.view<COptionMenu>(0)->getTag(), 1000);
    EXPECT_EQ(records(r.editor), std::vector<Record>({{0, 0, 2, 0.3f}}));
  }
  // The file named with '..' was there all along.
  EXPECT_TRUE(std::filesystem::is_regular_file(wizards.moduleFolder + "/" + upAndBack));
}

// Numbers that are no use as a parameter or a value: nothing set, or the SET's default.
TEST(Wizard, ValuesOutsideNumbersAreKeptOutOfTheEffect) {
  SkinRig r;
  WizardFolder wizards;
  const std::string source =
      wizards.write("odd.xml",
                    "<settings><PRESET name=\"odd\">"
                    "<SET param=\"0 / 0\" value=\"1\"/>"  // no parameter at all
                    "<SET param=\"2\" value=\"0 / 0\"/>"  // no number: 0.5
                    "<SET param=\"3\" value=\"1000000000000 * 1000000000000 * 1000000000000 * "
                    "1000000000000\"/>"                          // past the float range
                    "<SET param=\"100000000000\" value=\"1\"/>"  // an index the effect ignores
                    "</PRESET></settings>");
  r.build(wizardElement(source));
  ASSERT_TRUE(messages().empty()) << messageTexts()[0];
  const std::vector<Record> got = records(r.editor);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Record{0, 0, 2, 0.5f}));
  EXPECT_EQ(got[1].parameter, 3);
  EXPECT_TRUE(std::isfinite(got[1].value));
  EXPECT_GE(got[2].parameter, 8);
  choose(r, r.view<COptionMenu>(0), 0);
  EXPECT_FLOAT_EQ(r.effect->values[2], 0.5f);
  for (int i = 0; i < 8; i++) EXPECT_FALSE(std::isnan(r.effect->values[i].load())) << i;
}
