// The system's own controls: the fill slider's composed track, the text display's dirty rules,
// the parameter-bound displays (unit stripping, idle refresh, vertical drags and the reset) and
// the about box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/cabout.h"
#include "controls/cdisplay.h"
#include "controls/cfillslider.h"
#include "controls/cparamdisplaylink.h"
#include "tests/controls/controls_test_util.h"

using namespace VSTGUI;
using namespace tm1test;

// ---- CFillSlider

namespace {

// Which picture of the track a frame pixel came from (1 or 2, 0 for neither) and where in the
// bitmap: the background encodes picture, x and y in its colour.
struct Source {
  int picture;
  long x;
  long y;
};

Source sourceOf(CColor c) {
  if (c.red == 50) return Source{1, c.green, c.blue};
  if (c.red == 100) return Source{2, c.green, c.blue};
  return Source{0, -1, -1};
}

// A horizontal track of 100 x 20: the first picture in rows 0..19, the second in rows 20..39.
CBitmap* horizontalTrack() {
  return makeBitmap(100, 40, [](long x, long y) { return rgb(y < 20 ? 50 : 100, x, y); });
}
// A vertical track of 20 x 100: the first picture in columns 0..19, the second in 20..39.
CBitmap* verticalTrack() {
  return makeBitmap(40, 100, [](long x, long y) { return rgb(x < 20 ? 50 : 100, x, y); });
}
// A handle drawn transparently that is all key colour: it leaves the whole track readable.
CBitmap* invisibleHandle(long w, long h) { return solidBitmap(w, h, kTransparentCColor); }

}  // namespace

TEST(FillSlider, HorizontalPiecesNormalAndCentred) {
  struct Case {
    float value;
    bool centred;
    long firstFrom, firstTo;  // columns taken from the first picture; the rest from the second
  };
  const Case cases[] = {
      {0.5f, false, 0, 50}, {0.f, false, 0, 5},   {1.f, false, 0, 95},
      {0.5f, true, 50, 50}, {0.8f, true, 50, 77}, {0.2f, true, 23, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " centred " << c.centred);
    HeadlessFrame f(100, 20);
    CBitmap* bk = horizontalTrack();
    CBitmap* handle = invisibleHandle(10, 20);
    auto* s = f.add(new CFillSlider(CRect(0, 0, 100, 20), nullptr, 1, 0, 90, handle, bk,
                                    CPoint(0, 0), kLeft | kHorizontal, c.centred));
    bk->forget();
    handle->forget();
    EXPECT_EQ(s->getRange(), 90);
    EXPECT_EQ(s->getMaxPos(), 100);
    s->setValue(c.value);
    f.frame->idle();
    for (long y : {0L, 7L, 19L}) {
      for (long x = 0; x < 100; x++) {
        const Source src = sourceOf(f.pixel(x, y));
        const bool first = x >= c.firstFrom && x < c.firstTo;
        ASSERT_EQ(src.picture, first ? 1 : 2) << "x " << x << " y " << y;
        ASSERT_EQ(src.x, x) << "x " << x;
        ASSERT_EQ(src.y, first ? y : y + 20) << "x " << x;
      }
    }
    EXPECT_FALSE(s->isDirty());
  }
}

TEST(FillSlider, VerticalAndHandleAndOffsets) {
  // 20 x 100, value 0 at the bottom (kBottom), value 1: the handle at the top, so the first
  // picture covers only the rows above the handle's centre and the rest comes from the second,
  // one width to the right.
  HeadlessFrame f(20, 100);
  CBitmap* bk = verticalTrack();
  CBitmap* handle = invisibleHandle(20, 10);
  auto* s = f.add(new CFillSlider(CRect(0, 0, 20, 100), nullptr, 1, 0, 90, handle, bk, CPoint(0, 0),
                                  kVertical | kBottom, true));
  bk->forget();
  handle->forget();
  s->setValue(1.f);
  f.frame->idle();
  for (long y = 0; y < 100; y++) {
    const Source src = sourceOf(f.pixel(3, y));
    ASSERT_EQ(src.picture, y < 5 ? 1 : 2) << "y " << y;
    ASSERT_EQ(src.x, y < 5 ? 3 : 23);
    ASSERT_EQ(src.y, y);
  }
  s->setValue(0.f);  // handle at 90 .. 100, centre 95
  f.frame->idle();
  EXPECT_EQ(sourceOf(f.pixel(3, 94)).picture, 1);
  EXPECT_EQ(sourceOf(f.pixel(3, 95)).picture, 2);

  // A visible handle is drawn over the track at its place.
  HeadlessFrame g(100, 20);
  CBitmap* bk2 = horizontalTrack();
  CBitmap* red = solidBitmap(10, 20, rgb(250, 0, 0));
  auto* h = g.add(new CFillSlider(CRect(0, 0, 100, 20), nullptr, 1, 0, 90, red, bk2, CPoint(0, 0),
                                  kLeft | kHorizontal, false));
  h->setValue(0.5f);
  g.frame->idle();
  EXPECT_TRUE(g.pixel(45, 10).sameRgb(rgb(250, 0, 0)));
  EXPECT_TRUE(g.pixel(54, 10).sameRgb(rgb(250, 0, 0)));
  EXPECT_EQ(sourceOf(g.pixel(44, 10)).picture, 1);
  EXPECT_EQ(sourceOf(g.pixel(55, 10)).picture, 2);

  // Without a background only the handle is drawn.
  h->setBackground(nullptr);
  g.frame->idle();
  EXPECT_EQ(countNot(*g.frame->getBackBuffer(), CRect(0, 0, 100, 20), kBlackCColor), 10 * 20);

  // An offset moves the second picture's source (the first keeps its own corner).
  auto* o = g.add(new CFillSlider(CRect(0, 0, 50, 20), nullptr, 1, 0, 40, red, bk2, CPoint(30, 0),
                                  kLeft | kHorizontal, false));
  bk2->forget();
  red->forget();
  o->setHandle(nullptr);  // 1 x 1 handle: m = p
  o->setValue(0.5f);      // p = 20, m = 20
  g.frame->idle();
  EXPECT_EQ(sourceOf(g.pixel(19, 5)).x, 19);
  EXPECT_EQ(sourceOf(g.pixel(19, 5)).picture, 1);
  EXPECT_EQ(sourceOf(g.pixel(20, 5)).x, 50);
  EXPECT_EQ(sourceOf(g.pixel(20, 5)).picture, 2);
}

TEST(FillSlider, MouseIsTheSliders) {
  HeadlessFrame f(100, 20);
  CBitmap* bk = horizontalTrack();
  CBitmap* handle = invisibleHandle(10, 20);
  RecordingListener l;
  auto* s = f.add(new CFillSlider(CRect(0, 0, 100, 20), &l, 3, 0, 90, handle, bk, CPoint(0, 0),
                                  kLeft | kHorizontal, false));
  bk->forget();
  handle->forget();
  f.click(CPoint(50, 10));  // the handle's centre at 50: (50 - 5) / 90
  EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
  f.frame->idle();
  EXPECT_EQ(sourceOf(f.pixel(49, 3)).picture, 1);
  EXPECT_EQ(sourceOf(f.pixel(50, 3)).picture, 2);
}

// ---- CDisplay

TEST(Display, InitTextDirtyRulesAndLongTexts) {
  HeadlessFrame f(100, 20);
  auto* d = f.add(new CDisplay(CRect(0, 0, 100, 20), nullptr, 0));
  EXPECT_STREQ(d->getText(), "init");
  d->setBackColor(rgb(0, 0, 90));
  d->setFrameColor(rgb(90, 0, 0));
  f.frame->idle();
  CDrawContext& back = *f.frame->getBackBuffer();
  EXPECT_GT(pixelsOf(back, CRect(1, 1, 99, 19), kWhiteCColor).size(), 10u);  // "init"
  EXPECT_FALSE(d->isDirty());

  d->setText("init");  // the same text: not dirty
  EXPECT_FALSE(d->isDirty());
  d->setText("Init");  // differs in case only: dirty
  EXPECT_TRUE(d->isDirty());
  EXPECT_STREQ(d->getText(), "Init");
  f.frame->idle();
  d->setText("Init");
  EXPECT_FALSE(d->isDirty());

  // The empty text: background and frame, no ink.
  d->setText("");
  EXPECT_TRUE(d->isDirty());
  f.frame->idle();
  EXPECT_EQ(countNot(back, CRect(1, 1, 99, 19), rgb(0, 0, 90)), 0);
  EXPECT_TRUE(f.pixel(0, 0).sameRgb(rgb(90, 0, 0)));
  d->setText(nullptr);  // counts as empty
  EXPECT_FALSE(d->isDirty());

  // 255 characters fit; more are cut there, and the same long text again is no change.
  const std::string fits(255, 'a');
  d->setText(fits.c_str());
  EXPECT_EQ(std::string(d->getText()), fits);
  f.frame->idle();
  const std::string longer = std::string(255, 'a') + "bcdef";
  d->setText(longer.c_str());
  EXPECT_FALSE(d->isDirty());
  EXPECT_EQ(std::string(d->getText()), fits);
  const std::string huge(4000, 'z');
  d->setText(huge.c_str());
  EXPECT_TRUE(d->isDirty());
  EXPECT_EQ(std::string(d->getText()), std::string(255, 'z'));
  f.frame->idle();
  d->setText(huge.c_str());
  EXPECT_FALSE(d->isDirty());
  // The control value plays no part.
  d->setText("x");
  f.frame->idle();
  CRect before = inkBox(back, CRect(1, 1, 99, 19), rgb(0, 0, 90));
  d->setValue(0.75f);
  f.frame->idle();
  EXPECT_EQ(inkBox(back, CRect(1, 1, 99, 19), rgb(0, 0, 90)), before);
}

// ---- CParamDisplayLink and CDisplayVMouse

TEST(ParamDisplayLink, UnitTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"50.0%", "50.0"},  {"25/75", "25/75"}, {"200 ms", "200 "}, {"440Hz", "440"},
      {"12 st", "12 "},   {"50 cts", "50 "},  {"%", ""},          {"x", "x"},
      {"Hz", ""},         {"cts", ""},        {"s", "s"},         {"ts", "ts"},
      {"5 %%", "5 %"},    {"1 HZ", "1 HZ"},   {"3 MS", "3 MS"},   {"2 Cts", "2 Cts"},
      {"", ""},           {"1 msst", "1 ms"}, {"A", "A"},
  };
  for (const Case& c : cases) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", c.in);
    stripDisplayUnit(text);
    EXPECT_STREQ(text, c.out) << "'" << c.in << "'";
  }
}

namespace {

// The pixels of a display of 100 x 20 at (0, 0) that shows the given text as a CDisplay does.
std::vector<uint32_t> pixelsOfText(const char* text) {
  HeadlessFrame f(100, 20);
  auto* d = f.add(new CDisplay(CRect(0, 0, 100, 20), nullptr, 0));
  d->setText(text);
  f.frame->idle();
  std::vector<uint32_t> px;
  for (long y = 0; y < 20; y++)
    for (long x = 0; x < 100; x++) px.push_back(pixelOf(f.pixel(x, y)));
  return px;
}

}  // namespace

TEST(ParamDisplayLink, DrawsTheEffectsTextWithoutItsUnit) {
  DisplayEffect fx;
  fx.displays[2] = "50.0%";
  fx.displays[1] = "25/75";
  HeadlessFrame f(100, 40);
  auto* swing = f.add(new CParamDisplayLink(&fx, 2, CRect(0, 0, 100, 20), 12, nullptr, 0));
  auto* mix = f.add(new CParamDisplayLink(&fx, 1, CRect(0, 20, 100, 40), 13, nullptr, 0));
  EXPECT_EQ(swing->getTag(), 12);
  EXPECT_EQ(swing->getListener(), nullptr);
  EXPECT_EQ(swing->getLinkedParameter(), 2);
  f.frame->idle();
  const std::vector<uint32_t> want50 = pixelsOfText("50.0"), want2575 = pixelsOfText("25/75");
  for (long y = 0; y < 20; y++)
    for (long x = 0; x < 100; x++) {
      ASSERT_EQ(pixelOf(f.pixel(x, y)), want50[static_cast<size_t>(y * 100 + x)]);
      ASSERT_EQ(pixelOf(f.pixel(x, y + 20)), want2575[static_cast<size_t>(y * 100 + x)]);
    }
  EXPECT_NE(want50, pixelsOfText("50.0%"));
  // The display's own value plays no part; a parameter outside the effect shows nothing.
  mix->setValue(0.9f);
  mix->setLinkedParameter(40);
  f.frame->idle();
  EXPECT_EQ(countNot(*f.frame->getBackBuffer(), CRect(1, 21, 99, 39), kBlackCColor), 0);
  EXPECT_FLOAT_EQ(mix->getLinkedValue(), 0.f);
}

TEST(ParamDisplayLink, IdleRefreshMarksDirtyOnlyOnChange) {
  DisplayEffect fx;
  HeadlessFrame f(100, 20);
  auto* d = f.add(new CParamDisplayLink(&fx, 5, CRect(0, 0, 100, 20), 5, nullptr, 0));
  f.frame->idle();
  EXPECT_FALSE(d->isDirty());
  d->refreshLinkedValue();  // the first refresh, although the parameter is 0
  EXPECT_TRUE(d->isDirty());
  f.frame->idle();
  d->refreshLinkedValue();
  EXPECT_FALSE(d->isDirty());
  fx.values[5] = 0.25f;
  d->refreshLinkedValue();
  EXPECT_TRUE(d->isDirty());
  EXPECT_FLOAT_EQ(d->getValue(), 0.f);  // the control's own value stays
  f.frame->idle();
  d->refreshLinkedValue();
  EXPECT_FALSE(d->isDirty());
  fx.values[5] = std::nanf("");
  d->refreshLinkedValue();
  EXPECT_TRUE(d->isDirty());
  f.frame->idle();
  d->refreshLinkedValue();  // still not a number: refreshed again
  EXPECT_TRUE(d->isDirty());
}

namespace {

struct VMouseRig {
  explicit VMouseRig(long mul = 1, long div = 200, float start = 0.5f) : f(100, 100) {
    fx.values[2] = start;
    d = f.add(new CDisplayVMouse(&fx, CRect(0, 0, 100, 100), &listener, 2, 0, 2, nullptr, mul, div));
  }
  // Press at y0 and move vertically to each y in turn with the buttons given, then release.
  void drag(CCoord y0, std::vector<CCoord> ys, long buttons = kLButton) {
    f.input.clear();
    f.input.add(buttons, CPoint(50, y0));
    for (CCoord y : ys) f.input.add(buttons, CPoint(50, y));
    f.input.add(0, CPoint(50, ys.empty() ? y0 : ys.back()));
    f.play();
  }
  DisplayEffect fx;
  HeadlessFrame f;
  RecordingListener listener;
  CDisplayVMouse* d;
};

}  // namespace

TEST(DisplayVMouse, DragSensitivityShiftAndLimits) {
  {
    VMouseRig r;
    EXPECT_FLOAT_EQ(r.d->getValue(), 0.5f);  // the parameter's value at construction
    EXPECT_TRUE(r.d->isDirty());
    r.drag(60, {50, 40});  // up 20 pixels in two steps
    EXPECT_NEAR(r.fx.values[2], 0.6f, 1e-6);
    EXPECT_NEAR(r.d->getValue(), 0.6f, 1e-6);
    EXPECT_EQ(r.listener.heard.size(), 2u);
    EXPECT_EQ(r.listener.heard[0].tag, 2);
    r.drag(60, {80});  // down 20
    EXPECT_NEAR(r.fx.values[2], 0.5f, 1e-6);
    r.drag(60, {40}, kLButton | kShift);
    EXPECT_NEAR(r.fx.values[2], 0.505f, 1e-6);
  }
  {
    VMouseRig r(1, 200, 0.95f);
    r.drag(60, {40, 20});
    EXPECT_FLOAT_EQ(r.fx.values[2], 1.f);
    for (int i = 0; i < 3; i++) r.drag(10, {99});  // 267 pixels down: stops at 0
    EXPECT_FLOAT_EQ(r.fx.values[2], 0.f);
  }
  {
    VMouseRig r(2, 100, 0.f);  // one pixel is 0.02
    r.drag(60, {59});
    EXPECT_NEAR(r.fx.values[2], 0.02f, 1e-6);
  }
  {
    // Sideways only: the value stays, but the listener hears of it and the display redraws.
    VMouseRig r;
    r.f.frame->idle();
    r.f.input.clear();
    r.f.input.add(kLButton, CPoint(50, 50)).add(kLButton, CPoint(60, 50)).add(0, CPoint(60, 50));
    r.f.play();
    EXPECT_FLOAT_EQ(r.fx.values[2], 0.5f);
    EXPECT_EQ(r.listener.heard.size(), 1u);
  }
  {
    // The step in which the release is seen still counts; nothing after it does.
    VMouseRig r;
    r.f.input.clear();
    r.f.input.add(kLButton, CPoint(50, 60)).add(kLButton, CPoint(50, 50)).add(0, CPoint(50, 40));
    r.f.input.add(kLButton, CPoint(50, 0));
    r.f.play();
    EXPECT_NEAR(r.fx.values[2], 0.6f, 1e-6);
    EXPECT_EQ(r.f.input.position(), 3u);
  }
}

TEST(DisplayVMouse, ZeroMultiplierOrDivisorAndMouseOff) {
  {
    VMouseRig r(0, 200);  // a multiplier of 0: dragging does nothing
    r.drag(60, {10});
    EXPECT_FLOAT_EQ(r.fx.values[2], 0.5f);
  }
  {
    VMouseRig r(1, 0);  // a divisor of 0 counts as 1: never a value that is not a number
    r.drag(60, {60, 59});
    EXPECT_FLOAT_EQ(r.fx.values[2], 1.f);
    r.f.input.clear();
    r.f.input.add(kLButton, CPoint(50, 50)).add(kLButton, CPoint(70, 50)).add(0, CPoint(70, 50));
    r.f.play();
    EXPECT_FLOAT_EQ(r.fx.values[2], 1.f);
    for (const RecordingListener::Heard& h : r.listener.heard) EXPECT_FALSE(std::isnan(h.value));
  }
  {
    VMouseRig r;
    r.d->setMouseEnabled(false);
    CPoint at(50, 50);
    r.d->mouse(r.f.frame->getBackBuffer(), at, kLButton);  // called directly
    EXPECT_EQ(r.fx.sets, 0);
  }
}

TEST(DisplayVMouse, ControlClickResetsToTheMiddle) {
  VMouseRig r(1, 200, 0.3f);
  r.d->setDefaultValue(0.9f);  // the reset ignores the default
  r.f.frame->idle();
  r.f.click(CPoint(50, 50), kLButton | kControl);
  EXPECT_FLOAT_EQ(r.fx.values[2], 0.5f);
  EXPECT_FLOAT_EQ(r.d->getValue(), 0.5f);
  ASSERT_EQ(r.listener.heard.size(), 1u);
  EXPECT_TRUE(r.d->isDirty());
  const int sets = r.fx.sets;
  r.f.click(CPoint(50, 50), kLButton | kControl);  // already 0.5: nothing
  EXPECT_EQ(r.listener.heard.size(), 1u);
  EXPECT_EQ(r.fx.sets, sets);
  // Shift-Control (25) is a drag, not a reset.
  r.fx.values[2] = 0.3f;
  r.d->setValue(0.3f);
  r.drag(60, {40}, kLButton | kControl | kShift);
  EXPECT_NEAR(r.fx.values[2], 0.305f, 1e-6);
}

// ---- CAbout

TEST(About, ClosedDrawsNothingClickOpensCentredClickCloses) {
  // A 120 x 80 skin background and a 40 x 20 picture: centred at (40, 30) .. (80, 50).
  HeadlessFrame f(120, 80);
  f.setSolidBackground(rgb(0, 60, 0));
  CBitmap* picture = makeBitmap(40, 20, [](long x, long y) { return rgb(150, x, y); });
  const CRect shown((120 - 40) / 2, (80 - 20) / 2, (120 - 40) / 2 + 40, (80 - 20) / 2 + 20);
  RecordingListener l;
  auto* a = f.add(new CAbout(CRect(0, 0, 20, 10), &l, 1020, picture, shown, CPoint(0, 0)));
  picture->forget();
  a->setValue(0.f);
  f.frame->idle();
  EXPECT_EQ(countNot(*f.frame->getBackBuffer(), CRect(0, 0, 120, 80), rgb(0, 60, 0)), 0);

  f.click(CPoint(5, 5));
  EXPECT_TRUE(a->isOpen());
  EXPECT_EQ(f.frame->getModalView(), a);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(40, 30).sameRgb(rgb(150, 0, 0)));
  EXPECT_TRUE(f.pixel(79, 49).sameRgb(rgb(150, 39, 19)));
  EXPECT_TRUE(f.pixel(39, 30).sameRgb(rgb(0, 60, 0)));

  f.click(CPoint(60, 40));
  EXPECT_FALSE(a->isOpen());
  EXPECT_EQ(f.frame->getModalView(), nullptr);
  EXPECT_EQ(countNot(*f.frame->getBackBuffer(), CRect(0, 0, 120, 80), rgb(0, 60, 0)), 0);
  EXPECT_EQ(l.values(), (std::vector<float>{1.f, 0.f}));
  EXPECT_EQ(l.heard[0].tag, 1020);
}
