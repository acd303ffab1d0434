// Skin values: attribute lookup and evaluation with their messages, constants lists, colours,
// whole numbers, and the names a bitmap may have.
#include "skin/skin_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/xml_reader.h"
#include "tests/skin/skin_test_rig.h"

using namespace skintest;

namespace {

// The attributes of the root element of an XML text.
struct Element {
  // node is declared above attributes, so the text is parsed before the attributes are taken from
  // it; the order of the two members matters.
  explicit Element(const std::string& xml)
      : node(parseXmlBuffer(xml.data(), xml.size())), attributes(node) {}
  ~Element() { freeXmlTree(node); }
  XmlNode* node;
  SkinAttributes attributes;
};

}  // namespace

TEST(SkinValues, LookupAndEvaluation) {
  SkinRig rig;  // records the messages
  SkinContext context;
  Element e("<slider X=\"10+5*2\" x=\"99\" y=\"P = 7\" z=\"P*2\" bad=\"nosuch\" t=\"knob.bmp\"/>");
  double v = 0;
  // The name x matches X, which stands first, and 10+5*2 is worked out product first: 20. A match
  // by exact case would give 99.
  EXPECT_EQ(getSkinValue("slider", "x", e.attributes, false, v, context), kSkinValueFound);
  EXPECT_EQ(v, 20);  // any letter case, the first occurrence counts
  EXPECT_EQ(getSkinValue("slider", "y", e.attributes, false, v, context), kSkinValueFound);
  EXPECT_EQ(v, 7);  // an assignment defines a constant for what follows
  // The context carries P over from the evaluation of y, so P*2 is 14. P has no value before y is
  // evaluated, so these calls cannot change places.
  EXPECT_EQ(getSkinValue("slider", "z", e.attributes, false, v, context), kSkinValueFound);
  EXPECT_EQ(v, 14);
  char text[256] = "untouched";
  EXPECT_EQ(getSkinValue("slider", "T", e.attributes, false, text, context), kSkinValueFound);
  EXPECT_STREQ(text, "knob.bmp");
  EXPECT_TRUE(messages().empty());

  // With true as the fourth argument the attribute is optional: its absence gives
  // kSkinValueMissing, no message, and leaves v at this -1.
  v = -1;
  EXPECT_EQ(getSkinValue("slider", "len", e.attributes, true, v, context), kSkinValueMissing);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(getSkinValue("slider", "len", e.attributes, false, v, context), kSkinValueFailed);
  // Optional excuses only absence: bad is present but cannot be evaluated, so it fails and is
  // reported even with true.
  EXPECT_EQ(getSkinValue("slider", "bad", e.attributes, true, v, context), kSkinValueFailed);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>(
                {"Skin Error: Missing tag len for object slider",
                 "Skin Error: Error calculating value of tag bad for object slider"}));
}

TEST(SkinValues, OverlongAttributesAreLeftOutAndReported) {
  SkinRig rig;
  Element e("<knob x=\"" + std::string(128, '1') + "\" y=\"" + std::string(127, '2') + "\" " +
            std::string(64, 'n') + "=\"1\"/>");
  // The longest value kept is 127 characters: x, with 128, is left out altogether, while y is
  // whole.
  EXPECT_EQ(e.attributes.find("x"), nullptr);
  ASSERT_NE(e.attributes.find("y"), nullptr);
  EXPECT_EQ(std::string(e.attributes.find("y")), std::string(127, '2'));
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].text, "Attribute x of object knob is too long");
}

// An item without a value takes the previous value plus one, the first takes 1. A failed item does
// not move the count: after A = 1 and the bad item, C is 2.
TEST(SkinValues, ConstantsNumberThemselves) {
  struct Case {
    std::string list;
    std::vector<std::pair<const char*, double>> defined;
    size_t errors;
  } cases[] = {
      {"A = 3\nB\r\nC", {{"A", 3}, {"B", 4}, {"C", 5}}, 0},
      {"X, Y,  Z", {{"X", 1}, {"Y", 2}, {"Z", 3}}, 0},
      {"A = 2.5, B", {{"B", 3}}, 0},  // the whole part of 3.5
      {"A = 1\nbad = nosuch\nC", {{"A", 1}, {"C", 2}}, 1},
      {"A = 10, B = A * 2, C", {{"B", 20}, {"C", 21}}, 0},
      {std::string(300, 'L') + " = 1, M", {{"M", 1}}, 1},  // an item beyond 255
      {std::string(120, 'N') + ", M", {{"M", 1}}, 1},      // its assignment beyond 127
  };
  for (const Case& c : cases) {
    SkinRig rig;
    SymbolTable table;
    defineConstants(c.list.c_str(), table);
    for (const auto& [name, value] : c.defined) {
      double v = 0;
      EXPECT_TRUE(findSymbol(table, name, &v)) << c.list << " " << name;
      EXPECT_EQ(v, value) << c.list << " " << name;
    }
    EXPECT_EQ(messages().size(), c.errors) << c.list;
    for (const Message& m : messages()) {
      EXPECT_EQ(m.caption, "Constants");
      EXPECT_EQ(m.text, "Expression parser error");
    }
  }
}

// Reading stops at the first character that is no hex digit, so 12zz is 0x12, all of it blue. Only
// the low six digits count: 1ABCDEF loses its leading 1. Without a single digit the call fails.
TEST(SkinValues, ColoursAreHexadecimalRgb) {
  struct Case {
    const char* text;
    bool ok;
    int r, g, b;
  } cases[] = {
      {"FF8000", true, 255, 128, 0},  {"ff", true, 0, 0, 255},
      {"0x00fF10", true, 0, 255, 16}, {"1ABCDEF", true, 0xab, 0xcd, 0xef},
      {"12zz", true, 0, 0, 0x12},     {"zz", false, 0, 0, 0},
      {"0x", false, 0, 0, 0},         {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CColor colour = rgb(9, 9, 9);
    EXPECT_EQ(parseSkinColour(c.text, colour), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(colour, MakeCColor(c.r, c.g, c.b, 0)) << c.text;
  }
}

// Fractions are cut toward zero. Infinities are held to ten million either way and NaN becomes 0,
// because converting such doubles straight to an integer is undefined in C++.
TEST(SkinValues, WholeNumbersNeverOverflow) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(skinWhole(12.9), 12);
  EXPECT_EQ(skinWhole(-12.9), -12);
  EXPECT_EQ(skinWhole(std::nan("")), 0);
  EXPECT_EQ(skinWhole(inf), 10000000);
  EXPECT_EQ(skinWhole(-inf), -10000000);
}

// A path part that is exactly .. is refused wherever it stands, even in sub/.., which climbs no
// higher than the folder itself. Dots within a longer name are allowed, and both slashes separate
// parts.
TEST(SkinValues, BitmapNamesStayInsideTheSkinFolder) {
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {
      {"knob.bmp", true},
      {"sub/knob.bmp", true},
      {"..knob.bmp", true},
      {"a..b/c.bmp", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\share\\x.bmp", false},
      {"../x.bmp", false},
      {"sub/../../x.bmp", false},
      {"sub\\..\\x.bmp", false},
      {"..", false},
      {"sub/..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSkinRelativeName(c.name), c.inside) << c.name;
}

// The load's bitmaps: found again by name, kept inside the skin folder, and within the load's
// budget of pixels.
TEST(SkinValues, BitmapCacheAndBudget) {
  SkinRig rig;
  rig.writeBmp("a.bmp", 8, 8, rgb(1, 2, 3));
  rig.writeBmp("b.bmp", 8, 8, rgb(4, 5, 6));
  rig.writeBmp("sub/c.bmp", 4, 4, rgb(7, 8, 9));
  SkinContext context;
  std::snprintf(context.skinFolder, sizeof context.skinFolder, "%s", rig.skin.c_str());
  context.pixelBudget = 100;
  CBitmap* a = context.getSkinBitmap("a.bmp");
  EXPECT_EQ(a->getWidth(), 8);
  // The cached bitmap is not charged again: another 64 pixels would already pass the budget of
  // 100.
  EXPECT_EQ(context.getSkinBitmap("A.BMP"), a);
  EXPECT_EQ(context.getSkinBitmap("sub/c.bmp")->getWidth(), 4);  // 64 + 16 pixels so far
  CBitmap* b = context.getSkinBitmap("b.bmp");                    // 64 more would pass 100
  EXPECT_EQ(b->getWidth(), 0);
  // A refused name gives a bitmap of width 0 rather than null and, unlike the budget case, no
  // message.
  EXPECT_EQ(context.getSkinBitmap("../skin/a.bmp")->getWidth(), 0);
  EXPECT_EQ(context.getSkinBitmap("")->getWidth(), 0);
  // Failures are cached as well: a.bmp, sub/c.bmp, b.bmp, the name with .. and the empty name make
  // five.
  EXPECT_EQ(context.bitmapCache.count(), 5);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({"Skin Error: Bitmap b.bmp is beyond the skin's size limit"}));
}
