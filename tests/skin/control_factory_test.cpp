// The control factory: what each element builds, with its geometry, defaults and messages.
#include <gtest/gtest.h>

#include "controls/cabout.h"
#include "controls/cdisplay.h"
#include "controls/cfillslider.h"
#include "controls/cparamdisplaylink.h"
#include "tests/skin/skin_test_rig.h"

using namespace skintest;

namespace {

// What one build left behind: views is the frame's view count, or -1 when the editor made no
// frame, so a failed open cannot pass for a skin that built nothing.
struct Built {
  long views;
  std::vector<std::string> messages;
};

// Builds one element after the background and reports the views it added and the messages.
Built buildOne(SkinRig& r, const std::string& element) {
  // Messages are read after the build has finished, so they cover the whole load and not only the
  // element under test.
  r.build(element);
  return Built{r.frame ? r.frame->getNbViews() : -1, messageTexts()};
}

// The returned CPoint is a range, not a position: h is where the handle's travel starts and v
// where it ends, both along the slider's own axis. A horizontal slider with left 10, no handle
// offset and a range of 88 gives (10, 98).
CPoint travel(CSlider* s) {
  const bool horizontal = s->getStyle() & kHorizontal;
  const CCoord start =
      horizontal ? s->size.left + s->getOffsetHandle().h : s->size.top + s->getOffsetHandle().v;
  return CPoint(start, start + s->getRange());
}

}  // namespace

// Each name gets a rig of its own, so the slider is view 0 every time and messages or views of one
// spelling cannot hide a failure of the next. The second half covers names that build nothing and
// stay silent, unlike a known element with a bad attribute, which is reported.
TEST(ControlFactory, ElementNamesMatchInAnyCase) {
  for (const char* name : {"slider", "SLIDER", "Slider", "sLiDeR"}) {
    SkinRig r;
    r.writeBmp("h.bmp", 12, 30, rgb(200, 0, 0));
    buildOne(r, std::string("<") + name +
                    " x=\"10\" y=\"20\" len=\"100\" id=\"1\" bitmap_handle=\"h.bmp\"/>");
    EXPECT_NE(r.view<CSlider>(0), nullptr) << name;
  }
  for (const char* ignored : {"BRK", "brk", "nothing", "envdisp"}) {
    SkinRig r;
    const Built b = buildOne(r, std::string("<") + ignored + " x=\"1\"/>");
    EXPECT_EQ(b.views, 0) << ignored;
    EXPECT_TRUE(b.messages.empty()) << ignored;
  }
}

// The element gives only len; the other dimension comes from the 12 x 30 handle. Horizontal: 100
// wide and 30 high, with a travel of 100 - 12 = 88, from 10 to 98. Vertical (style 2): 12 wide and
// 100 high, with a travel of 100 - 30 = 70, from 20 to 90.
TEST(ControlFactory, SliderGeometry) {
  struct Case {
    const char* attributes;
    bool fill;
    CRect size;
    // Without xoff and yoff a plain slider's offset is its own position, (10, 20), while a fill
    // slider's is (0, 0). Each axis falls back separately: xoff="0" alone gives (0, 20), and a
    // yoff that cannot be calculated keeps the default 20.
    CPoint travel, offset;
  } cases[] = {
      {"", false, CRect(10, 20, 110, 50), CPoint(10, 98), CPoint(10, 20)},
      {"fillstart=\"1\"", true, CRect(10, 20, 110, 50), CPoint(10, 98), CPoint(0, 0)},
      {"fillstart=\"1\" xoff=\"3\" yoff=\"4\"", true, CRect(10, 20, 110, 50), CPoint(10, 98),
       CPoint(3, 4)},
      {"style=\"2\"", false, CRect(10, 20, 22, 120), CPoint(20, 90), CPoint(10, 20)},
      {"style=\"2|32\" xoff=\"0\"", false, CRect(10, 20, 22, 120), CPoint(20, 90), CPoint(0, 20)},
      {"bitmap_bk=\"track.bmp\" yoff=\"nosuch\"", false, CRect(10, 20, 110, 50), CPoint(10, 98),
       CPoint(10, 20)},
  };
  for (const Case& c : cases) {
    SkinRig r;
    r.writeBmp("h.bmp", 12, 30, rgb(200, 0, 0));
    buildOne(
        r, std::string("<slider x=\"10\" y=\"20\" len=\"100\" id=\"1\" bitmap_handle=\"h.bmp\" ") +
               c.attributes + "/>");
    CSlider* s = r.view<CSlider>(0);
    ASSERT_NE(s, nullptr) << c.attributes;
    // The exact kind matters in both directions: a fill slider is also a CSlider, so the lookup
    // above would accept it where a plain one is expected.
    EXPECT_EQ(dynamic_cast<CFillSlider*>(s) != nullptr, c.fill) << c.attributes;
    EXPECT_EQ(s->size, c.size) << c.attributes;
    EXPECT_EQ(travel(s), c.travel) << c.attributes;
    EXPECT_EQ(s->getOffset(), c.offset) << c.attributes;
  }
}

// Covers what is set on a slider once it exists: default value, fine step, centring and the
// starting value. Both sliders use parameter 2, and the second leaves out or spoils its attributes
// to show the fallbacks.
TEST(ControlFactory, SliderFinishingSteps) {
  SkinRig r;
  r.writeBmp("h.bmp", 12, 30, rgb(200, 0, 0));
  r.build(
      "<slider x=\"0\" y=\"0\" len=\"100\" id=\"2\" bitmap_handle=\"h.bmp\" default=\"0.3\" "
      "finestep=\"40\" fillstart=\"1\" centered=\"1\"/>"
      "<slider x=\"0\" y=\"40\" len=\"100\" id=\"2\" bitmap_handle=\"h.bmp\" default=\"nosuch\"/>");
  // The value is changed after the first build and the editor is then reopened, so 0.6 can only
  // reach the slider by being read from the effect during the second open.
  r.effect->values[2] = 0.6f;
  // Without this the failed default of the first build would still be listed, and the single
  // message expected at the end would appear twice.
  messages().clear();
  r.editor->close();
  r.editor->open(nullptr);
  // The rig must be given the reopened editor's frame, since the view lookups below are meant to
  // see the sliders built by the second open.
  r.frame = r.editor->getFrame();
  auto* fill = r.view<CFillSlider>(0);
  ASSERT_NE(fill, nullptr);
  EXPECT_TRUE(fill->isCentred());
  EXPECT_FLOAT_EQ(fill->getDefaultValue(), 0.3f);
  EXPECT_FLOAT_EQ(fill->getZoomFactor(), 40.f);
  EXPECT_FLOAT_EQ(fill->getValue(), 0.6f);  // the initial value is the effect's
  auto* plain = r.view<CSlider>(1);
  // A default that cannot be calculated is reported but does not cost the slider: it is built with
  // 0.5. A missing finestep silently gives 10.
  EXPECT_FLOAT_EQ(plain->getDefaultValue(), 0.5f);
  EXPECT_FLOAT_EQ(plain->getZoomFactor(), 10.f);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>(
                {"Skin Error: Error calculating value of tag default for object slider"}));
}

// A true stackbmp turns the knob into an animated one whose bitmap is a vertical strip of frames
// as high as the knob: 1024 / 32 = 32 frames. An absent transparent leaves the toolkit's setting
// alone, but a present one always decides, so "x" switches transparency off.
TEST(ControlFactory, KnobsPlainAndAnimated) {
  struct Case {
    const char* attributes;
    bool animated;
    long frames;
    int transparency;  // -1: the toolkit's own setting
  } cases[] = {
      {"stackbmp=\"Yes\"", true, 32, -1},   {"stackbmp=\"1\" transparent=\"y\"", true, 32, 1},
      {"stackbmp=\"no\"", false, 0, -1},    {"transparent=\"x\"", false, 0, 0},
      {"transparent=\"Yes\"", false, 0, 1},
  };
  for (const Case& c : cases) {
    SkinRig r;
    r.writeBmp("strip.bmp", 32, 1024, rgb(0, 0, 200));
    buildOne(r,
             std::string(
                 "<knob x=\"4\" y=\"6\" w=\"32\" h=\"32\" id=\"3\" bitmap_handle=\"strip.bmp\" ") +
                 c.attributes + "/>");
    CKnob* k = r.view<CKnob>(0);
    ASSERT_NE(k, nullptr) << c.attributes;
    EXPECT_EQ(k->size, CRect(4, 6, 36, 38));
    auto* anim = dynamic_cast<CAnimKnob*>(k);
    EXPECT_EQ(anim != nullptr, c.animated) << c.attributes;
    // A plain knob has no frames to count; its 0 in the table is never compared.
    if (anim) {
      EXPECT_EQ(anim->getNumSubPixmaps(), c.frames);
      EXPECT_EQ(anim->getHeightOfOneImage(), 32);
    }
    if (c.transparency >= 0) {
      EXPECT_EQ(k->getTransparency(), c.transparency == 1) << c.attributes;
    }
  }
}

// These elements carry no w or h, so the rectangle comes from the bitmap. The 40 x 60 button image
// holds two states one above the other, giving 40 x 30; the 20 x 100 switch image holds four
// entries, giving 20 x 25. Positions are cut to whole numbers, so 1.9 and 2.9 become 1 and 2.
TEST(ControlFactory, ButtonAndSwitchRectangles) {
  struct Case {
    const char* element;
    CRect size;
    // Compared only for the switches and the kick button; the onoff row's 0 is a filler.
    long frameHeight;
  } cases[] = {
      {"<onoff x=\"5\" y=\"5\" id=\"1\" bitmap_handle=\"b.bmp\"/>", CRect(5, 5, 45, 35), 0},
      {"<kick x=\"5\" y=\"5\" id=\"2052\" bitmap_handle=\"b.bmp\"/>", CRect(5, 5, 45, 35), 30},
      {"<vswitch x=\"0\" y=\"0\" id=\"2\" entries=\"4\" bitmap_handle=\"s.bmp\"/>",
       CRect(0, 0, 20, 25), 25},
      {"<hswitch x=\"1.9\" y=\"2.9\" id=\"2\" entries=\"4\" bitmap_handle=\"s.bmp\"/>",
       CRect(1, 2, 21, 27), 25},
  };
  for (const Case& c : cases) {
    SkinRig r;
    r.writeBmp("b.bmp", 40, 60, rgb(0, 90, 0));
    r.writeBmp("s.bmp", 20, 100, rgb(0, 90, 0));
    buildOne(r, c.element);
    CControl* control = r.view<CControl>(0);
    ASSERT_NE(control, nullptr) << c.element;
    EXPECT_EQ(control->size, c.size) << c.element;
    if (auto* s = dynamic_cast<CSwitchBase*>(control)) {
      EXPECT_EQ(s->getHeightOfOneImage(), c.frameHeight);
      // Both switch rows say entries="4", so the number can stand here instead of in the table.
      EXPECT_EQ(s->getMaxPositions(), 4);
    }
    if (auto* k = dynamic_cast<CKickButton*>(control)) {
      EXPECT_EQ(k->getHeightOfOneImage(), c.frameHeight);
    }
    EXPECT_TRUE(messages().empty()) << c.element;
  }
}

// Only the first list fills the menu; in it, entry matches in any case, other elements are skipped
// and an empty entry stays as an empty text. An element with children but no list gives an empty
// menu, whereas one with no children at all gets the seven placeholder entries.
TEST(ControlFactory, OptionMenuEntries) {
  struct Case {
    const char* element;
    std::vector<std::string> entries;
  } cases[] = {
      {"<optionmenu x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"2100\"><list><entry>a</entry>"
       "<other>x</other><Entry>b</Entry><entry/></list><list><entry>z</entry></list></optionmenu>",
       {"a", "b", ""}},
      {"<optionmenu x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"2100\"><other/></optionmenu>", {}},
      {"<optionmenu x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"2100\"/>",
       {"You", "must", "add", "your", "menu", "handler", "sub"}},
  };
  for (const Case& c : cases) {
    SkinRig r;
    buildOne(r, c.element);
    COptionMenu* m = r.view<COptionMenu>(0);
    ASSERT_NE(m, nullptr);
    std::vector<std::string> entries;
    for (long i = 0; i < m->getNbEntries(); i++) entries.push_back(m->getEntryText(i));
    EXPECT_EQ(entries, c.entries) << c.element;
  }
  SkinRig r;
  buildOne(r, "<optionmenu x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"2100\"/>");
  // Index 6 is the last placeholder entry, "sub", which opens a submenu of its own.
  COptionMenu* sub = r.view<COptionMenu>(0)->getSubMenu(6);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getTag(), 444);
  EXPECT_STREQ(sub->getEntryText(1), "Subby2");
}

// Six elements give five views, because the display linked to parameter 8 is refused while 7 is
// accepted. The later views therefore move up by one: id 62 is view 1, and the two mouse displays
// are views 3 and 4.
TEST(ControlFactory, DisplaysAndTheirLinks) {
  SkinRig r;
  r.build(
      "<autodisp x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"60\" link=\"7\"/>"
      "<autodisp x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"61\" link=\"8\"/>"
      "<display x=\"0\" y=\"20\" w=\"40\" h=\"10\" id=\"62\"/>"
      "<display x=\"50\" y=\"20\" w=\"40\" h=\"10\" id=\"63\" text=\"Gate\" transparent=\"no\"/>"
      "<DispVMouse x=\"0\" y=\"40\" w=\"40\" h=\"10\" id=\"64\" param=\"2\" mmul=\"0\" "
      "mdiv=\"9000\"/>"
      "<dispvmouse x=\"0\" y=\"60\" w=\"40\" h=\"10\" id=\"65\" param=\"9\" mmul=\"0.5\"/>");
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>(
                {"Skin Error: Error attempting to link a display to an invalid parameter id"}));
  ASSERT_EQ(r.frame->getNbViews(), 5);
  EXPECT_EQ(r.view<CParamDisplayLink>(0)->getLinkedParameter(), 7);
  EXPECT_STREQ(r.view<CDisplay>(1)->getText(), "init");
  CDisplay* shown = r.view<CDisplay>(2);
  EXPECT_STREQ(shown->getText(), "Gate");
  // Its presence alone counts: the skin background under the display, from its own corner.
  EXPECT_EQ(shown->getBackground(), r.editor->getSkinBackground());
  EXPECT_EQ(shown->getBackOffset(), CPoint(50, 20));
  auto* drag = r.view<CDisplayVMouse>(3);
  // A multiplier of 0 is replaced by 1 and a divisor of 9000 is held at 5000. The next display
  // gives no mdiv and gets 200.
  EXPECT_EQ(drag->getMouseMultiplier(), 1);
  EXPECT_EQ(drag->getMouseDivisor(), 5000);
  auto* fine = r.view<CDisplayVMouse>(4);
  EXPECT_EQ(fine->getMouseMultiplier(), 0);
  EXPECT_EQ(fine->getMouseDivisor(), 200);
  EXPECT_EQ(fine->getLinkedParameter(), 9);  // not checked against the parameters
  // The accepted autodisp and both mouse displays are registered as linked; the plain displays and
  // the refused one are not.
  EXPECT_EQ(r.editor->getLinkDisplays().count(), 3);
}

// Colours are hexadecimal RRGGBB with or without 0x, and short ones are filled from the left with
// zeros: "FF" is 0000FF, pure blue. A font or alignment number outside the known ones falls back
// to the system font and left alignment without a message, while a colour that cannot be read is
// reported.
TEST(ControlFactory, DisplayStyle) {
  SkinRig r;
  r.build(
      "<display x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"1\" font=\"2\" halign=\"2\" txtface=\"3\" "
      "fontcolor=\"FF8000\" backcolor=\"FF\" framecolor=\"0x102030\" shadowcolor=\"nohex\"/>"
      "<display x=\"0\" y=\"0\" w=\"40\" h=\"10\" id=\"2\" font=\"9\" halign=\"7\"/>");
  CDisplay* d = r.view<CDisplay>(0);
  EXPECT_EQ(d->getFont(), kNormalFontBig);
  EXPECT_EQ(d->getHoriAlign(), kRightText);
  EXPECT_EQ(d->getTxtFace(), 3);
  EXPECT_EQ(d->getFontColor(), MakeCColor(255, 128, 0, 0));
  EXPECT_EQ(d->getBackColor(), MakeCColor(0, 0, 255, 0));
  EXPECT_EQ(d->getFrameColor(), MakeCColor(0x10, 0x20, 0x30, 0));
  EXPECT_EQ(d->getShadowColor(), kRedCColor);  // left as it was
  EXPECT_EQ(r.view<CDisplay>(1)->getFont(), kSystemFont);
  EXPECT_EQ(r.view<CDisplay>(1)->getHoriAlign(), kLeftText);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>(
                {"Skin Error: Error calculating value of tag shadowcolor for object display"}));
}

// Five about boxes are asked for and four are kept, with tags counting up from 1020. Only the
// first is a CAbout; the second is checked to be a plain splash screen.
TEST(ControlFactory, AboutBoxesAndMeters) {
  SkinRig r;
  r.writeBmp("pop.bmp", 100, 40, rgb(250, 250, 250));
  r.writeBmp("on.bmp", 10, 50, rgb(0, 255, 0));
  std::string skin;
  for (int i = 0; i < 5; i++)
    skin += "<about x=\"0\" y=\"0\" w=\"10\" h=\"10\" bitmap_pop=\"pop.bmp\"/>";
  skin +=
      "<vumeter x=\"150\" y=\"10\" id=\"2058\" leds=\"10\" style=\"2\" bitmap_off=\"off.bmp\" "
      "bitmap_on=\"on.bmp\"/>";
  r.build(skin);
  ASSERT_EQ(r.editor->getAboutCount(), 4);
  auto* first = dynamic_cast<CAbout*>(r.editor->getAboutView(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getTag(), 1020);
  EXPECT_EQ(first->getDisplayRect(), CRect(50, 30, 150, 70));  // centred on the 200 x 100 skin
  EXPECT_EQ(dynamic_cast<CAbout*>(r.editor->getAboutView(1)), nullptr);
  EXPECT_EQ(dynamic_cast<CSplashScreen*>(r.editor->getAboutView(1))->getTag(), 1021);
  EXPECT_EQ(messageTexts(), std::vector<std::string>(
                                {"Skin Error: Too many objects about (a skin holds at most 4)"}));
  // The four about boxes are views 0 to 3, so the meter is view 4. Its 10 x 50 size is that of the
  // on.bmp image.
  auto* meter = r.view<CVuMeter>(4);
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->size, CRect(150, 10, 160, 60));
  EXPECT_EQ(meter->getTag(), 2058);
  EXPECT_EQ(r.editor->meters, std::vector<long>({2058}));
}

// Each element that fails shows one message and builds nothing; the load goes on.
TEST(ControlFactory, RefusedElements) {
  // The fractions matter: h="0.5" and entries="0.9" are above zero as written but are refused like
  // 0, because the check applies to the whole number left after cutting. Otherwise a strip would
  // be divided into frames by zero.
  struct Case {
    const char* element;
    const char* message;
  } cases[] = {
      {"<slider x=\"0\" y=\"0\" id=\"1\" bitmap_handle=\"h.bmp\"/>",
       "Missing tag len for object slider"},
      {"<slider x=\"0\" y=\"0\" len=\"10\" id=\"1\"/>",
       "Missing tag bitmap_handle for object slider"},
      {"<slider x=\"0\" y=\"0\" len=\"10\" id=\"1\" style=\"nosuch\" bitmap_handle=\"h.bmp\"/>",
       "Error calculating value of tag style for object slider"},
      {"<knob x=\"0\" y=\"0\" w=\"10\" h=\"10\" id=\"-1\"/>",
       "Invalid value of tag id for object knob"},
      {"<knob x=\"0\" y=\"0\" w=\"10\" h=\"0.5\" id=\"1\" stackbmp=\"y\" bitmap_handle=\"h.bmp\"/>",
       "Invalid value of tag h for object knob"},
      {"<knob x=\"0\" y=\"0\" w=\"10\" h=\"10\" id=\"1\" stackbmp=\"y\"/>",
       "Missing tag bitmap_handle for object knob"},
      {"<vswitch x=\"0\" y=\"0\" id=\"1\" entries=\"0\" bitmap_handle=\"h.bmp\"/>",
       "Invalid value of tag entries for object vswitch"},
      {"<hswitch x=\"0\" y=\"0\" id=\"1\" entries=\"0.9\" bitmap_handle=\"h.bmp\"/>",
       "Invalid value of tag entries for object hswitch"},
      {"<update src=\"1\"/>", "Missing tag dst for object update"},
      {"<display x=\"0\" y=\"0\" w=\"1\" h=\"1\" id=\"1..2\"/>",
       "Error calculating value of tag id for object display"},
  };
  for (const Case& c : cases) {
    SkinRig r;
    r.writeBmp("h.bmp", 12, 30, rgb(200, 0, 0));
    // The valid display behind the refused element shows that the load continued: exactly one view
    // means the bad element added nothing and the good one was still built.
    const Built b =
        buildOne(r, std::string(c.element) + "<display x=\"0\" y=\"0\" w=\"1\" h=\"1\" id=\"9\"/>");
    EXPECT_EQ(b.views, 1) << c.element;  // only the display after it
    EXPECT_EQ(b.messages, std::vector<std::string>({std::string("Skin Error: ") + c.message}));
  }
}

// A constant without a value is one more than the constant before it, across commas and line
// breaks alike: LEFT = 12, ID_A = 13, ID_B = 14. An attribute may also define one: y="TOP = 4"
// yields 4 and leaves TOP for later elements, where TOP*2 is 8.
TEST(ControlFactory, ConstantsFeedLaterAttributes) {
  SkinRig r;
  r.build(
      "<CONSTANTS>LEFT = 12, ID_A\nID_B</CONSTANTS>"
      "<display x=\"LEFT + 3\" y=\"TOP = 4\" w=\"10\" h=\"10\" id=\"ID_B\"/>"
      "<display x=\"0\" y=\"TOP*2\" w=\"10\" h=\"10\" id=\"ID_A\"/>");
  EXPECT_EQ(r.view<CDisplay>(0)->size, CRect(15, 4, 25, 14));
  EXPECT_EQ(r.view<CDisplay>(0)->getTag(), 14);
  EXPECT_EQ(r.view<CDisplay>(1)->size.top, 8);
  EXPECT_EQ(r.view<CDisplay>(1)->getTag(), 13);
  EXPECT_TRUE(messages().empty());
}

TEST(ControlFactory, BitmapsAreSharedWithinALoadAndStayInTheSkinFolder) {
  SkinRig r;
  r.writeBmp("b.bmp", 40, 60, rgb(0, 90, 0));
  // The file outside the skin folder really exists and is a valid bitmap, so its refusal below can
  // only come from where it lies. It is tried by a relative and by an absolute path.
  r.writeFile("../outside.bmp", bmpBytes(40, 60, [](long, long) { return rgb(1, 1, 1); }));
  const std::string outside = r.skins + "/outside.bmp";
  r.build(
      "<onoff x=\"0\" y=\"0\" id=\"1\" bitmap_handle=\"b.bmp\"/>"
      "<onoff x=\"50\" y=\"0\" id=\"2\" bitmap_handle=\"B.BMP\"/>"
      "<onoff x=\"0\" y=\"40\" id=\"3\" bitmap_handle=\"../outside.bmp\"/>"
      "<onoff x=\"0\" y=\"60\" id=\"4\" bitmap_handle=\"" +
      outside +
      "\"/>"
      "<onoff x=\"0\" y=\"80\" id=\"5\" bitmap_handle=\"missing.bmp\"/>");
  CBitmap* a = r.view<CControl>(0)->getBackground();
  // Names differing only in case give the same bitmap object, not two copies. With one reference
  // for each of the two controls the count is 2; a third would mean that the cache still held the
  // bitmap.
  EXPECT_EQ(a, r.view<CControl>(1)->getBackground());
  EXPECT_EQ(a->getNbReference(), 2);  // the cache let go of its reference at the end of the load
  // Refused and missing files still leave the control a bitmap object, one without size, so
  // getBackground() can be followed here and the control is built with height 0.
  for (long i = 2; i < 5; i++) {
    EXPECT_EQ(r.view<CControl>(i)->getBackground()->getWidth(), 0) << i;
    EXPECT_EQ(r.view<CControl>(i)->size.height(), 0) << i;
  }
  EXPECT_TRUE(messages().empty());  // a file that cannot be loaded is not reported
}

TEST(ControlFactory, AbsurdBitmapsAreRefusedBeforeLoading) {
  SkinRig r;
  // Only the headers: a file that claims 20000 x 20000 pixels.
  std::string huge = bmpBytes(1, 1, [](long, long) { return rgb(0, 0, 0); });
  // Offsets 18 and 22 are the width and height fields of a BMP header, stored low byte first.
  // 20000 is 0x4E20, so the bytes are 0x20 and 0x4E; the upper two bytes of each field are already
  // zero from the 1 x 1 file.
  for (int at : {18, 22}) {
    huge[at] = static_cast<char>(20000 & 0xff);
    huge[at + 1] = static_cast<char>(20000 >> 8);
  }
  r.writeFile("huge.bmp", huge);
  r.writeSkin("<background filename=\"huge.bmp\"/>");
  r.makeEditor();
  ERect* rect = nullptr;
  r.editor->getRect(&rect);
  // With its background refused the skin has no size. The editor is only asked for its rectangle
  // and never opened, so the message must come this early.
  EXPECT_EQ(rect->right, 0);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({"Skin Error: Bitmap huge.bmp is too large (20000 x 20000)"}));
}

// The skin is written by hand because the rig's build() puts a background first. Only the first
// control is reported, so a skin without a background does not produce a message per control.
TEST(ControlFactory, ControlsNeedTheBackgroundFirst) {
  SkinRig s;
  s.writeSkin(
      "<display x=\"0\" y=\"0\" w=\"1\" h=\"1\" id=\"9\"/><knob x=\"0\" y=\"0\" w=\"1\" h=\"1\" "
      "id=\"9\"/>"
      "<CONSTANTS>A</CONSTANTS><update src=\"1\" dst=\"2\"/>");
  s.makeEditor();
  messages().clear();
  // Opening still succeeds although no frame was made, so callers have to check getFrame() for
  // null.
  EXPECT_TRUE(s.editor->open(nullptr));
  EXPECT_EQ(s.editor->getFrame(), nullptr);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({"Skin Error: Missing background for object display"}));
  // Elements that need no frame are still handled after the failed controls: the update pair is
  // recorded.
  EXPECT_EQ(s.editor->getUpdatePairs().count(), 1);
}
