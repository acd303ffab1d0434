// The toolkit's standard controls, headless: what they draw (read back from the frame's pixels)
// and what scripted presses, drags and releases do to their values and listeners.
#include <gtest/gtest.h>

#include <cmath>

#include "host/gui/cknob.h"
#include "host/gui/ckickbutton.h"
#include "host/gui/conoffbutton.h"
#include "host/gui/cparamdisplay.h"
#include "host/gui/coptionmenu.h"
#include "host/gui/coptionmenupopup.h"
#include "host/gui/csplashscreen.h"
#include "host/gui/cslider.h"
#include "host/gui/cswitch.h"
#include "host/gui/cvumeter.h"
#include "host/vst/aeffguieditor.h"
#include "tests/controls/controls_test_util.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

const CColor kBack = rgb(10, 20, 30);
const CColor kFrameCol = rgb(200, 0, 0);
const CColor kFont = rgb(0, 255, 0);
const CColor kShadow = rgb(0, 0, 255);

// A display with a text of its own, so that drawing reads drawText alone.
class TextDisplay : public CParamDisplay {
 public:
  TextDisplay(const CRect& r, CBitmap* bk, long style, const char* t)
      : CParamDisplay(r, bk, style), text(t) {}
  void draw(CDrawContext* ctx) override { drawText(ctx, text); }
  const char* text;
};

TextDisplay* styledDisplay(const CRect& r, long style, const char* text, CBitmap* bk = nullptr) {
  auto* d = new TextDisplay(r, bk, style, text);
  d->setBackColor(kBack);
  d->setFrameColor(kFrameCol);
  d->setFontColor(kFont);
  d->setShadowColor(kShadow);
  d->setFont(kNormalFontBig);
  return d;
}

}  // namespace

// ---- CParamDisplay

TEST(ParamDisplay, FillFrameAndTextColours) {
  HeadlessFrame f(120, 40);
  TextDisplay* d = f.add(styledDisplay(CRect(10, 5, 110, 35), 0, "Wide"));
  f.frame->idle();
  // The background colour inside, the frame colour on the outermost columns and rows.
  EXPECT_TRUE(f.pixel(12, 7).sameRgb(kBack));
  EXPECT_TRUE(f.pixel(10, 5).sameRgb(kFrameCol));
  EXPECT_TRUE(f.pixel(109, 34).sameRgb(kFrameCol));
  EXPECT_TRUE(f.pixel(60, 5).sameRgb(kFrameCol));
  EXPECT_TRUE(f.pixel(110, 20).sameRgb(kBlackCColor));  // nothing outside the view
  // The text in the font colour, centred.
  CRect ink = inkBox(*f.frame->getBackBuffer(), CRect(11, 6, 109, 34), kBack);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_EQ(pixelsOf(*f.frame->getBackBuffer(), CRect(11, 6, 109, 34), kFont).size(),
            static_cast<size_t>(countNot(*f.frame->getBackBuffer(), CRect(11, 6, 109, 34), kBack)));
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 3);
  EXPECT_FALSE(d->isDirty());

  // Left and right alignment move the ink to the ends.
  d->setHoriAlign(kLeftText);
  f.frame->idle();
  CRect left = inkBox(*f.frame->getBackBuffer(), CRect(11, 6, 109, 34), kBack);
  d->setHoriAlign(kRightText);
  f.frame->idle();
  CRect right = inkBox(*f.frame->getBackBuffer(), CRect(11, 6, 109, 34), kBack);
  EXPECT_LT(left.left, 20);
  EXPECT_GT(right.right, 100);

  // The face and the font change the ink: bold has more of it, a bigger font is taller.
  CDrawContext& back = *f.frame->getBackBuffer();
  const CRect inside(11, 6, 109, 34);
  const long normalInk = countNot(back, inside, kBack);
  d->setTxtFace(kBoldFace);
  f.frame->idle();
  EXPECT_GT(countNot(back, inside, kBack), normalInk);
  d->setTxtFace(kNormalFace);
  d->setFont(kNormalFontVerySmall);
  f.frame->idle();
  EXPECT_LT(inkBox(back, inside, kBack).height(), right.height());
  d->setFont(kNormalFontBig);

  // No frame with kNoFrame; nothing at all with kNoDrawStyle; no text with kNoTextStyle.
  d->setStyle(kNoFrame | kNoTextStyle);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(10, 5).sameRgb(kBack));
  EXPECT_EQ(countNot(*f.frame->getBackBuffer(), CRect(10, 5, 110, 35), kBack), 0);
  back.setFillColor(kYellowCColor);
  back.fillRect(CRect(10, 5, 110, 35));
  d->setStyle(kNoDrawStyle);
  f.frame->idle();
  EXPECT_EQ(countNot(back, CRect(10, 5, 110, 35), kYellowCColor), 0);
}

TEST(ParamDisplay, ShadowAnd3DFrames) {
  HeadlessFrame f(120, 90);
  f.add(styledDisplay(CRect(0, 0, 100, 30), kShadowText, "Sh"));
  f.add(styledDisplay(CRect(0, 30, 100, 60), k3DOut, ""));
  f.add(styledDisplay(CRect(0, 60, 100, 90), k3DIn, ""));
  f.frame->idle();
  // The shadow lies one pixel right and down of the text.
  CDrawContext& back = *f.frame->getBackBuffer();
  std::vector<CPoint> text = pixelsOf(back, CRect(0, 0, 100, 30), kFont);
  ASSERT_FALSE(text.empty());
  std::vector<CPoint> shadow = pixelsOf(back, CRect(0, 0, 100, 30), kShadow);
  ASSERT_FALSE(shadow.empty());
  CRect tb = inkBox(back, CRect(1, 1, 99, 29), kBack);
  bool shadowBelowRight = false;
  for (const CPoint& p : shadow)
    if (p.h == tb.right - 1 || p.v == tb.bottom - 1) shadowBelowRight = true;
  EXPECT_TRUE(shadowBelowRight);

  // k3DOut: frame colour at the top and left, background colour at the bottom and right; k3DIn
  // the other way round. Neither draws the plain frame.
  EXPECT_TRUE(f.pixel(0, 45).sameRgb(kFrameCol));
  EXPECT_TRUE(f.pixel(50, 30).sameRgb(kFrameCol));
  EXPECT_TRUE(f.pixel(99, 45).sameRgb(kBack));
  EXPECT_TRUE(f.pixel(50, 59).sameRgb(kBack));
  EXPECT_TRUE(f.pixel(0, 75).sameRgb(kBack));
  EXPECT_TRUE(f.pixel(50, 60).sameRgb(kBack));
  EXPECT_TRUE(f.pixel(99, 75).sameRgb(kFrameCol));
  EXPECT_TRUE(f.pixel(50, 89).sameRgb(kFrameCol));
}

TEST(ParamDisplay, BitmapBackgroundTransparencyAndTextBox) {
  HeadlessFrame f(60, 40);
  f.setSolidBackground(rgb(90, 90, 0));
  // A bitmap whose pixel says where it came from, shown from the control's own back offset.
  CBitmap* bk = makeBitmap(60, 40, [](long x, long y) { return rgb(100, x, y); });
  TextDisplay* d = f.add(styledDisplay(CRect(20, 10, 50, 30), 0, "", bk));
  d->copyBackOffset();
  bk->forget();
  f.frame->idle();
  EXPECT_TRUE(f.pixel(20, 10).sameRgb(rgb(100, 20, 10)));
  EXPECT_TRUE(f.pixel(49, 29).sameRgb(rgb(100, 49, 29)));

  // A transparent display without a bitmap lets the frame's background show.
  TextDisplay* t = f.add(styledDisplay(CRect(0, 0, 15, 15), 0, ""));
  t->setTransparency(true);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(0, 0).sameRgb(rgb(90, 90, 0)));
  EXPECT_TRUE(f.pixel(7, 7).sameRgb(rgb(90, 90, 0)));

  // Opaque text over a bitmap gets a box of the background colour.
  d->text = "x";
  d->setTextTransparency(false);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(21, 11).sameRgb(kBack));
}

TEST(ParamDisplay, ShowsItsValue) {
  HeadlessFrame f(80, 20);
  auto* d = f.add(new CParamDisplay(CRect(0, 0, 80, 20)));
  d->setValue(0.25f);
  f.frame->idle();
  EXPECT_GT(countNot(*f.frame->getBackBuffer(), CRect(1, 1, 79, 19), kBlackCColor), 0);
  d->setStringConvert([](float, char* s) { s[0] = 0; });
  f.frame->idle();
  EXPECT_EQ(countNot(*f.frame->getBackBuffer(), CRect(1, 1, 79, 19), kBlackCColor), 0);
}

// ---- CSlider

namespace {

const CColor kHandle = rgb(250, 10, 10);

// The slider a skin builds at x 10, y 20 with len 100 and a 12 x 30 handle, default style.
struct SliderRig {
  SliderRig(long style = kLeft | kHorizontal) : f(140, 140) {
    handle = solidBitmap(12, 30, kHandle);
    bk = makeBitmap(140, 140, [](long x, long y) { return rgb(0, x, y); });
    if (style & kHorizontal)
      slider = new CSlider(CRect(10, 20, 110, 50), &listener, 4, 10, 98, handle, bk, CPoint(10, 20),
                           style);
    else
      slider = new CSlider(CRect(10, 20, 22, 120), &listener, 4, 20, 90, handle, bk, CPoint(10, 20),
                           style);
    handle->forget();
    bk->forget();
    f.add(slider);
  }
  HeadlessFrame f;
  RecordingListener listener;
  CBitmap* handle;
  CBitmap* bk;
  CSlider* slider;
};

}  // namespace

TEST(Slider, GeometryOffscreenAndDrawing) {
  SliderRig r;
  CSlider* s = r.slider;
  EXPECT_EQ(s->getRange(), 88);
  EXPECT_EQ(s->getMinPos(), 0);
  EXPECT_EQ(s->getMaxPos(), 100);
  EXPECT_EQ(s->getOffsetHandle(), CPoint(0, 0));
  EXPECT_EQ(s->getHandleWidth(), 12);
  EXPECT_EQ(s->getHandleHeight(), 30);
  EXPECT_FLOAT_EQ(s->getZoomFactor(), 10.f);
  ASSERT_NE(s->getOffscreen(), nullptr);
  EXPECT_EQ(s->getOffscreen()->getWidth(), 100);
  EXPECT_EQ(s->getOffscreen()->getHeight(), 30);

  s->setValue(0.5f);  // handle at 44 .. 56 within the control
  r.f.frame->idle();
  EXPECT_TRUE(r.f.pixel(10 + 44, 30).sameRgb(kHandle));
  EXPECT_TRUE(r.f.pixel(10 + 55, 49).sameRgb(kHandle));
  // Elsewhere the background from its offset: the part of the picture the slider covers.
  EXPECT_TRUE(r.f.pixel(10 + 43, 30).sameRgb(rgb(0, 53, 30)));
  EXPECT_TRUE(r.f.pixel(10 + 56, 21).sameRgb(rgb(0, 66, 21)));

  s->setValue(1.f);
  r.f.frame->idle();
  EXPECT_TRUE(r.f.pixel(10 + 99, 30).sameRgb(kHandle));
  EXPECT_TRUE(r.f.pixel(10 + 87, 30).sameRgb(rgb(0, 97, 30)));
  EXPECT_EQ(s->handleRect(), CRect(88, 0, 100, 30));

  // The offscreen goes with the frame membership.
  r.f.frame->removeView(s, false);
  EXPECT_EQ(s->getOffscreen(), nullptr);
  s->forget();
}

TEST(Slider, ClickAndDragWithAndWithoutShift) {
  SliderRig r;
  CSlider* s = r.slider;
  s->setValue(0.f);
  // A click puts the handle's centre under the mouse: x = 10 + 6 + 44 is the middle.
  r.f.click(CPoint(60, 30));
  EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
  ASSERT_FALSE(r.listener.heard.empty());
  EXPECT_FLOAT_EQ(r.listener.heard.back().value, 0.5f);
  EXPECT_EQ(r.listener.heard.back().tag, 4);

  // A drag of 22 pixels to the right is a quarter of the travel.
  r.f.drag(CPoint(60, 30), CPoint(82, 30));
  EXPECT_FLOAT_EQ(s->getValue(), 0.75f);
  // With Shift, ten times slower.
  r.f.drag(CPoint(82, 30), CPoint(60, 30), kLButton | kShift);
  EXPECT_NEAR(s->getValue(), 0.725f, 1e-5);
  // Shift pressed mid-drag goes on from the value reached then.
  s->setValue(0.f);
  r.f.input.clear();
  r.f.input.add(kLButton, CPoint(16, 30))
      .add(kLButton, CPoint(38, 30))                         // 0.25
      .add(kLButton | kShift, CPoint(38, 30))                // Shift from here
      .add(kLButton | kShift, CPoint(82, 30))                // + 0.5 / 10
      .add(0, CPoint(82, 30));
  r.f.play();
  EXPECT_NEAR(s->getValue(), 0.30f, 1e-5);
  // Beyond the travel the value stops at its limits.
  r.f.drag(CPoint(60, 30), CPoint(139, 30));
  EXPECT_FLOAT_EQ(s->getValue(), 1.f);
  s->setZoomFactor(2.f);
  r.f.drag(CPoint(105, 30), CPoint(61, 30), kLButton | kShift);
  EXPECT_NEAR(s->getValue(), 0.75f, 1e-5);
}

TEST(Slider, DirectionBitsAndVertical) {
  // Without kLeft the value grows from the right end toward the left.
  SliderRig h(kHorizontal);
  h.f.click(CPoint(16, 30));
  EXPECT_FLOAT_EQ(h.slider->getValue(), 1.f);
  h.slider->setValue(1.f);
  h.f.frame->idle();
  EXPECT_TRUE(h.f.pixel(10, 30).sameRgb(kHandle));

  // Style 2: vertical, value 0 at the bottom. Travel 20 .. 90 (70 pixels), handle 30 high.
  SliderRig v(kVertical);
  CSlider* s = v.slider;
  EXPECT_EQ(s->getRange(), 70);
  EXPECT_EQ(s->getOffsetHandle(), CPoint(0, 0));
  EXPECT_EQ(s->getMaxPos(), 100);
  v.f.click(CPoint(15, 20 + 15));  // the handle's centre at the top
  EXPECT_FLOAT_EQ(s->getValue(), 1.f);
  v.f.click(CPoint(15, 20 + 15 + 35));
  EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
  v.f.drag(CPoint(15, 70), CPoint(15, 56));  // up by 14 pixels: + 0.2
  EXPECT_NEAR(s->getValue(), 0.7f, 1e-5);
  s->setValue(0.f);
  v.f.frame->idle();
  EXPECT_TRUE(v.f.pixel(15, 20 + 70).sameRgb(kHandle));
  EXPECT_TRUE(v.f.pixel(15, 20 + 69).sameRgb(rgb(0, 15, 89)));

  // kTop: value 0 at the top.
  SliderRig t(kVertical | kTop);
  t.f.click(CPoint(15, 35));
  EXPECT_FLOAT_EQ(t.slider->getValue(), 0.f);
}

TEST(Slider, ControlClickRestoresDefaultAndEditsReachTheFrame) {
  SliderRig r;
  r.slider->setDefaultValue(0.3f);
  r.slider->setValue(0.9f);
  r.f.click(CPoint(30, 30), kLButton | kControl);
  EXPECT_FLOAT_EQ(r.slider->getValue(), 0.3f);
  ASSERT_EQ(r.listener.heard.size(), 1u);
  EXPECT_EQ(r.f.frame->getEditView(), nullptr);  // the edit has ended
  // A right click does nothing.
  r.f.click(CPoint(30, 30), kRButton);
  EXPECT_FLOAT_EQ(r.slider->getValue(), 0.3f);
  EXPECT_EQ(r.listener.heard.size(), 1u);
  // Without free click only a press on the handle drags, keeping the grip.
  r.slider->setFreeClick(false);
  r.slider->setValue(0.f);  // handle at 10 .. 22
  r.f.drag(CPoint(60, 30), CPoint(70, 30));
  EXPECT_FLOAT_EQ(r.slider->getValue(), 0.f);
  r.f.drag(CPoint(12, 30), CPoint(34, 30));
  EXPECT_FLOAT_EQ(r.slider->getValue(), 0.25f);
  // A click whose release came before the press was handled (a quick click in a window) still
  // moves the handle.
  r.slider->setFreeClick(true);
  r.f.input.clear();
  CPoint at(60, 30);
  r.f.frame->mouse(nullptr, at, kLButton);
  EXPECT_FLOAT_EQ(r.slider->getValue(), 0.5f);
}

// ---- buttons

TEST(KickButton, OneWhilePressedZeroOnRelease) {
  HeadlessFrame f(40, 40);
  CBitmap* bmp = stackedBitmap(20, 10, {rgb(1, 1, 1), rgb(2, 2, 2)});
  RecordingListener l;
  auto* k = f.add(new CKickButton(CRect(5, 5, 25, 15), &l, 2071, 10, bmp, CPoint(0, 0)));
  bmp->forget();
  f.frame->idle();
  EXPECT_TRUE(f.pixel(5, 5).sameRgb(rgb(1, 1, 1)));

  // The button stays pressed while held, even when the mouse leaves it.
  f.input.clear();
  f.input.add(kLButton, CPoint(10, 10)).add(kLButton, CPoint(30, 30)).add(kLButton, CPoint(12, 8));
  f.input.add(0, CPoint(12, 8));
  f.input.rewind();
  CPoint where = f.input.getLocation();
  f.frame->mouse(nullptr, where);
  EXPECT_EQ(l.values(), (std::vector<float>{1.f, 0.f}));
  EXPECT_FLOAT_EQ(k->getValue(), 0.f);
  EXPECT_TRUE(f.pixel(5, 5).sameRgb(rgb(1, 1, 1)));

  // While held, the pressed frame is on screen.
  struct Peek : CControlListener {
    CFrame* frame;
    std::vector<CColor> shown;
    void valueChanged(CDrawContext*, CControl*) override {
      shown.push_back(frame->getBackBuffer()->getPoint(CPoint(5, 5)));
    }
  } peek;
  peek.frame = f.frame;
  k->setListener(&peek);
  f.click(CPoint(10, 10));
  ASSERT_EQ(peek.shown.size(), 2u);
  // Told of 1 before it is drawn pressed, and of 0 before it is drawn released: what was shown
  // at the release notice is the pressed frame.
  EXPECT_TRUE(peek.shown[1].sameRgb(rgb(2, 2, 2)));
  EXPECT_TRUE(f.pixel(5, 5).sameRgb(rgb(1, 1, 1)));
  // Right clicks do nothing.
  f.click(CPoint(10, 10), kRButton);
  EXPECT_EQ(peek.shown.size(), 2u);
}

TEST(OnOffButton, TogglesAndShowsItsFrame) {
  HeadlessFrame f(60, 40);
  CBitmap* bmp = stackedBitmap(40, 15, {rgb(3, 0, 0), rgb(0, 3, 0)});  // off above on
  RecordingListener l;
  auto* b = f.add(new COnOffButton(CRect(5, 5, 45, 20), &l, 7, bmp));
  bmp->forget();
  f.frame->idle();
  EXPECT_TRUE(f.pixel(5, 5).sameRgb(rgb(3, 0, 0)));
  f.click(CPoint(10, 10));
  EXPECT_FLOAT_EQ(b->getValue(), 1.f);
  EXPECT_TRUE(f.pixel(44, 19).sameRgb(rgb(0, 3, 0)));
  f.click(CPoint(10, 10));
  EXPECT_FLOAT_EQ(b->getValue(), 0.f);
  EXPECT_TRUE(f.pixel(44, 19).sameRgb(rgb(3, 0, 0)));
  EXPECT_EQ(l.values(), (std::vector<float>{1.f, 0.f}));
  // A value set from outside is drawn at the next idle.
  b->setValue(1.f);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(5, 5).sameRgb(rgb(0, 3, 0)));
}

// ---- knobs

namespace {

// Sets the editor-wide knob mode for one test and puts the old one back.
struct KnobMode {
  explicit KnobMode(VstInt32 mode) {
    editor = new AEffGUIEditor(&effect);  // the effect owns it
    saved = static_cast<VstInt32>(editor->getKnobMode());
    editor->setKnobMode(mode);
  }
  ~KnobMode() { editor->setKnobMode(saved); }
  DisplayEffect effect;
  AEffGUIEditor* editor;
  VstInt32 saved;
};

// A knob in a frame that the editor owns: the knob reads the mode through it.
struct KnobRig {
  explicit KnobRig(VSTGUIEditorInterface* editor = nullptr) : f(100, 100, editor) {
    knob = f.add(new CKnob(CRect(10, 10, 50, 50), &listener, 6, nullptr, nullptr, CPoint(0, 0)));
  }
  HeadlessFrame f;
  RecordingListener listener;
  CKnob* knob;
};

}  // namespace

TEST(Knob, LinearDragsWithAndWithoutShift) {
  KnobMode mode(kLinearMode);
  KnobRig r(mode.editor);
  CKnob* k = r.knob;
  EXPECT_FLOAT_EQ(k->getZoomFactor(), 1.5f);
  k->setValue(0.5f);
  r.f.drag(CPoint(30, 30), CPoint(30, 10));  // up 20 pixels: + 20 / 200
  EXPECT_NEAR(k->getValue(), 0.6f, 1e-5);
  EXPECT_FALSE(r.listener.heard.empty());
  r.f.drag(CPoint(30, 30), CPoint(30, 40));  // down 10
  EXPECT_NEAR(k->getValue(), 0.55f, 1e-5);
  r.f.drag(CPoint(30, 30), CPoint(40, 30));  // sideways: no change
  EXPECT_NEAR(k->getValue(), 0.55f, 1e-5);
  // With Shift the whole range takes 1.5 times as many pixels.
  r.f.drag(CPoint(30, 40), CPoint(30, 10), kLButton | kShift);
  EXPECT_NEAR(k->getValue(), 0.55f + 30.f / 300.f, 1e-5);
  // Shift pressed mid-drag: no jump, slower from there on.
  k->setValue(0.2f);
  r.f.input.clear();
  r.f.input.add(kLButton, CPoint(30, 40))
      .add(kLButton, CPoint(30, 20))            // + 0.1
      .add(kLButton | kShift, CPoint(30, 20))   // Shift from here
      .add(kLButton | kShift, CPoint(30, 5))    // + 15 / 300
      .add(kLButton, CPoint(30, 5))             // Shift released: no jump either
      .add(kLButton, CPoint(30, 1))             // + 4 / 200
      .add(0, CPoint(30, 1));
  r.f.play();
  EXPECT_NEAR(k->getValue(), 0.2f + 0.1f + 0.05f + 0.02f, 1e-5);
  // Limits, and a fine step from the skin.
  r.f.drag(CPoint(30, 49), CPoint(30, -150));
  EXPECT_FLOAT_EQ(k->getValue(), 1.f);
  k->setZoomFactor(4.f);
  r.f.drag(CPoint(30, 10), CPoint(30, 90), kLButton | kShift);
  EXPECT_NEAR(k->getValue(), 0.9f, 1e-5);
  // Control-click: the default.
  k->setDefaultValue(0.25f);
  r.f.click(CPoint(30, 30), kLButton | kControl);
  EXPECT_FLOAT_EQ(k->getValue(), 0.25f);
}

TEST(Knob, CircularModeFollowsTheAngleAndAltMakesItLinear) {
  KnobMode mode(kCircularMode);
  KnobRig r(mode.editor);
  CKnob* k = r.knob;
  r.f.click(CPoint(30, 11));  // straight up from the centre (30, 30)
  EXPECT_NEAR(k->getValue(), 0.5f, 0.01f);
  r.f.click(CPoint(12, 48));  // lower left: the start
  EXPECT_NEAR(k->getValue(), 0.f, 0.01f);
  r.f.click(CPoint(48, 30));  // right: 225 of 270 degrees
  EXPECT_NEAR(k->getValue(), 225.f / 270.f, 0.01f);
  r.f.click(CPoint(31, 49));  // in the gap at the bottom, right of the middle: the end
  EXPECT_FLOAT_EQ(k->getValue(), 1.f);
  k->setValue(0.5f);
  r.f.drag(CPoint(30, 30), CPoint(30, 10), kLButton | kAlt);
  EXPECT_NEAR(k->getValue(), 0.6f, 1e-5);
}

TEST(Knob, DrawsHandleBitmapOnTheArcOrALine) {
  HeadlessFrame f(100, 50);
  CBitmap* bk = solidBitmap(100, 50, rgb(0, 0, 60));
  CBitmap* dot = solidBitmap(6, 6, rgb(255, 128, 0));
  auto* withHandle = f.add(new CKnob(CRect(0, 0, 40, 40), nullptr, 1, bk, dot, CPoint(0, 0)));
  auto* withLine = f.add(new CKnob(CRect(50, 0, 90, 40), nullptr, 2, bk, nullptr, CPoint(50, 0)));
  bk->forget();
  dot->forget();
  withHandle->setValue(0.5f);
  withLine->setValue(0.5f);
  f.frame->idle();
  // Value 0.5 is the top of the arc: (20, 3) with the inset of 3; the dot is centred there.
  CPoint p;
  withHandle->valueToPoint(p);
  EXPECT_EQ(p, CPoint(20, 3));
  EXPECT_EQ(inkBox(*f.frame->getBackBuffer(), CRect(0, 0, 40, 40), rgb(0, 0, 60)),
            CRect(17, 0, 23, 6));
  // The line runs from the centre up to the arc in the handle colour, its shadow beside it.
  EXPECT_TRUE(f.pixel(70, 20).sameRgb(kWhiteCColor));
  EXPECT_TRUE(f.pixel(70, 3).sameRgb(kWhiteCColor));
  EXPECT_TRUE(f.pixel(70, 2).sameRgb(rgb(0, 0, 60)));
  EXPECT_TRUE(f.pixel(69, 10).sameRgb(kGreyCColor));
  // Value 0 points to the lower left.
  withLine->setValue(0.f);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(70, 15).sameRgb(rgb(0, 0, 60)));
  CPoint low;
  withLine->valueToPoint(low);
  EXPECT_LT(low.h, 20);
  EXPECT_GT(low.v, 20);
  EXPECT_TRUE(f.pixel(50 + low.h, low.v).sameRgb(kWhiteCColor));
}

TEST(AnimKnob, ShowsTheFrameOfItsValue) {
  HeadlessFrame f(40, 40);
  std::vector<CColor> frames;
  for (int i = 0; i < 32; i++) frames.push_back(rgb(i * 8, 1, 1));
  CBitmap* strip = stackedBitmap(32, 32, frames);
  // The offset is the skin's default (the knob's place); the strip starts at its own top.
  auto* k = f.add(new CAnimKnob(CRect(4, 4, 36, 36), nullptr, 1, 32, 32, strip, CPoint(4, 4)));
  strip->forget();
  struct Case {
    float value;
    long frame;
  };
  for (const Case& c : {Case{0.f, 0}, Case{1.f, 31}, Case{0.5f, 16}, Case{0.1f, 3}}) {
    k->setValue(c.value);
    f.frame->idle();
    EXPECT_EQ(k->frameIndex(), c.frame) << c.value;
    EXPECT_TRUE(f.pixel(4, 4).sameRgb(frames[static_cast<size_t>(c.frame)])) << c.value;
    EXPECT_TRUE(f.pixel(35, 35).sameRgb(frames[static_cast<size_t>(c.frame)])) << c.value;
  }
  k->setInverseBitmap(true);
  k->setValue(0.f);
  f.frame->idle();
  EXPECT_TRUE(f.pixel(10, 10).sameRgb(frames[31]));
}

// ---- switches

TEST(Switch, PositionsFromTheMouseAndFrames) {
  // The skin's vswitch of 4 entries over a 20 x 100 strip: a 20 x 25 control.
  const std::vector<CColor> frames = {rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0), rgb(4, 0, 0)};
  HeadlessFrame f(60, 30);
  CBitmap* strip = stackedBitmap(20, 25, frames);
  RecordingListener l;
  auto* v = f.add(new CVerticalSwitch(CRect(0, 0, 20, 25), &l, 8, 4, 25, 4, strip, CPoint(0, 0)));
  auto* h = f.add(new CHorizontalSwitch(CRect(30, 0, 50, 25), &l, 9, 4, 25, 4, strip, CPoint(0, 0)));
  strip->forget();
  struct Case {
    CCoord at;
    long position;
  };
  for (const Case& c : {Case{0, 0}, Case{6, 0}, Case{7, 1}, Case{13, 2}, Case{18, 2}, Case{19, 3},
                        Case{24, 3}}) {
    f.click(CPoint(10, c.at));
    EXPECT_EQ(v->position(), c.position) << c.at;
    EXPECT_FLOAT_EQ(v->getValue(), c.position / 3.f) << c.at;
    f.frame->idle();
    EXPECT_TRUE(f.pixel(5, 5).sameRgb(frames[static_cast<size_t>(c.position)])) << c.at;
  }
  for (const Case& c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{10, 2}, Case{15, 3}, Case{19, 3}}) {
    f.click(CPoint(30 + c.at, 20));
    EXPECT_EQ(h->position(), c.position) << c.at;
    f.frame->idle();
    EXPECT_TRUE(f.pixel(35, 5).sameRgb(frames[static_cast<size_t>(c.position)])) << c.at;
  }
  // A drag follows the mouse, beyond the control too, and tells the listener of each change.
  v->setValue(0.f);
  l.heard.clear();
  f.input.clear();
  f.input.add(kLButton, CPoint(10, 2)).add(kLButton, CPoint(10, 10)).add(kLButton, CPoint(10, 16));
  f.input.add(kLButton, CPoint(10, 29)).add(kLButton, CPoint(10, -5)).add(0, CPoint(10, -5));
  f.play();
  // The press counts even on the present position; after it, only changes.
  EXPECT_EQ(l.values(), (std::vector<float>{0.f, 1.f / 3, 2.f / 3, 1.f, 0.f}));
  EXPECT_EQ(l.heard.back().tag, 8);
}

// ---- splash screen

TEST(SplashScreen, ClickOpensModalClickClosesAndFrameRedraws) {
  HeadlessFrame f(100, 100);
  f.setSolidBackground(rgb(0, 40, 0));
  CBitmap* picture = makeBitmap(40, 40, [](long x, long y) { return rgb(200, x, y); });
  RecordingListener l;
  auto* s = f.add(new CSplashScreen(CRect(10, 10, 20, 20), &l, 1021, picture, CRect(30, 30, 70, 70),
                                    CPoint(0, 0)));
  picture->forget();
  f.frame->idle();
  EXPECT_FALSE(s->isOpen());
  EXPECT_TRUE(f.pixel(50, 50).sameRgb(rgb(0, 40, 0)));

  f.click(CPoint(15, 15));
  EXPECT_TRUE(s->isOpen());
  EXPECT_EQ(f.frame->getModalView(), s);
  CRect r;
  EXPECT_EQ(s->getViewSize(r), CRect(30, 30, 70, 70));
  f.frame->idle();
  EXPECT_TRUE(f.pixel(30, 30).sameRgb(rgb(200, 0, 0)));
  EXPECT_TRUE(f.pixel(69, 69).sameRgb(rgb(200, 39, 39)));
  // While open, a click outside the picture does nothing.
  f.click(CPoint(15, 15));
  EXPECT_TRUE(s->isOpen());

  f.click(CPoint(50, 50));
  EXPECT_FALSE(s->isOpen());
  EXPECT_EQ(f.frame->getModalView(), nullptr);
  EXPECT_EQ(s->getViewSize(r), CRect(10, 10, 20, 20));
  EXPECT_TRUE(f.pixel(50, 50).sameRgb(rgb(0, 40, 0)));
  EXPECT_EQ(l.values(), (std::vector<float>{1.f, 0.f}));
  EXPECT_EQ(l.heard[0].tag, 1021);

  // Another modal view in place: it does not open.
  auto* other = f.add(new CSplashScreen(CRect(80, 80, 90, 90), nullptr, 1, nullptr,
                                        CRect(0, 0, 10, 10), CPoint(0, 0)));
  f.frame->setModalView(other);
  s->open();
  EXPECT_FALSE(s->isOpen());
  f.frame->setModalView(nullptr);

  // A picture that did not load gives an empty display rectangle: the splash screen stays closed
  // rather than becoming a modal view that no click can reach.
  auto* broken = f.add(new CSplashScreen(CRect(80, 10, 90, 20), &l, 1022, nullptr, CRect(50, 50, 50, 50),
                                         CPoint(0, 0)));
  f.click(CPoint(85, 15));
  EXPECT_FALSE(broken->isOpen());
  EXPECT_EQ(f.frame->getModalView(), nullptr);
}

// ---- option menu

namespace {

struct MenuRig {
  MenuRig() : f(200, 160) {
    f.setSolidBackground(rgb(0, 0, 50));
    menu = f.add(new COptionMenu(CRect(10, 10, 90, 28), &listener, 3));
    for (const char* e : {"Off", "Quarter", "Eighth", "-", "Sixteenth"}) menu->addEntry(e);
    f.frame->idle();
  }
  CPoint centre(const CRect& r) const { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  CPoint entry(long column, long index) const {
    return centre(menu->getPopup()->entryRect(column, index));
  }
  HeadlessFrame f;
  RecordingListener listener;
  COptionMenu* menu;
};

}  // namespace

TEST(OptionMenu, EntriesCountAndCurrent) {
  COptionMenu m(CRect(0, 0, 50, 20), nullptr, 1);
  EXPECT_EQ(m.getNbEntries(), 0);
  m.addEntry("b");
  m.appendEntry("d");
  m.addEntry("a", 0);
  m.addEntry("c", 2);
  m.addEntry("e", 10);  // beyond the end: appended
  char txt[256];
  std::string all;
  for (long i = 0; i < m.getNbEntries(); i++) {
    ASSERT_TRUE(m.getEntry(i, txt));
    all += txt;
  }
  EXPECT_EQ(all, "abcde");
  EXPECT_FALSE(m.getEntry(5, txt));
  EXPECT_FALSE(m.getEntry(-1, txt));
  auto* sub = new COptionMenu(CRect(), nullptr, 444);
  sub->addEntry("Subby", 10);
  sub->addEntry("Subby2", 11);
  EXPECT_TRUE(m.addEntry(sub, "sub"));
  sub->forget();  // the menu keeps its own reference
  EXPECT_EQ(m.getNbEntries(), 6);
  EXPECT_EQ(m.getSubMenu(5), sub);
  EXPECT_EQ(sub->getNbEntries(), 2);
  EXPECT_TRUE(m.setCurrent(2));
  EXPECT_FLOAT_EQ(m.getValue(), 2.f);
  EXPECT_EQ(m.getCurrent(txt), 2);
  EXPECT_STREQ(txt, "c");
  EXPECT_FALSE(m.setCurrent(6));
  // A text beyond the field is cut.
  m.addEntry(std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(m.getEntryText(6)), std::string(255, 'x'));
  EXPECT_TRUE(m.removeEntry(0));
  EXPECT_STREQ(m.getEntryText(0), "b");
  m.removeAllEntry();
  EXPECT_EQ(m.getNbEntries(), 0);
}

TEST(OptionMenu, ClickOpensClickChooses) {
  MenuRig r;
  COptionMenu* m = r.menu;
  // The menu shows its current entry.
  m->setValue(1.f);
  r.f.frame->idle();
  EXPECT_GT(pixelsOf(*r.f.frame->getBackBuffer(), CRect(10, 10, 90, 28), kWhiteCColor).size(), 10u);

  r.f.click(CPoint(50, 20));
  ASSERT_TRUE(m->isPopupOpen());
  EXPECT_EQ(r.f.frame->getModalView(), m->getPopup());
  EXPECT_TRUE(r.listener.heard.empty());
  // The list lies under the menu, at least as wide, one row per entry; it is drawn at once.
  const CRect first = m->getPopup()->entryRect(0, 0);
  EXPECT_EQ(first.left, 11);
  EXPECT_EQ(first.top, 29);
  EXPECT_GE(first.right, 89);
  EXPECT_EQ(m->getPopup()->entryRect(0, 4).top, 29 + 4 * m->getPopup()->rowHeight());
  EXPECT_TRUE(r.f.pixel(first.right - 2, first.top + 1).sameRgb(MakeCColor(236, 236, 236)));
  r.f.frame->idle();
  EXPECT_TRUE(r.f.pixel(first.right - 2, first.top + 1).sameRgb(MakeCColor(236, 236, 236)));

  // A separator does not choose; an entry does.
  r.f.click(r.entry(0, 3));
  EXPECT_TRUE(m->isPopupOpen());
  r.f.click(r.entry(0, 4));
  EXPECT_FALSE(m->isPopupOpen());
  EXPECT_EQ(r.f.frame->getModalView(), nullptr);
  EXPECT_EQ(r.f.frame->getNbViews(), 1);
  EXPECT_FLOAT_EQ(m->getValue(), 4.f);
  ASSERT_EQ(r.listener.heard.size(), 1u);
  EXPECT_EQ(r.listener.heard[0].control, m);
  EXPECT_EQ(r.listener.heard[0].tag, 3);
  EXPECT_FLOAT_EQ(r.listener.heard[0].value, 4.f);
  long idx = -1;
  EXPECT_EQ(m->getLastItemMenu(idx), m);
  EXPECT_EQ(idx, 4);
  // The frame was redrawn where the list was.
  EXPECT_TRUE(r.f.pixel(first.right - 2, first.top + 1).sameRgb(rgb(0, 0, 50)));

  // Press, drag onto an entry, release: one gesture.
  {
    r.f.input.clear();
    const CCoord rowH = 17;  // the menu's font (Arial 12) + 5
    r.f.input.add(kLButton, CPoint(50, 20))
        .add(kLButton, CPoint(50, 29 + rowH / 2))
        .add(kLButton, CPoint(50, 29 + rowH + rowH / 2))
        .add(0, CPoint(50, 29 + rowH + rowH / 2));
    r.f.play();
  }
  EXPECT_FALSE(m->isPopupOpen());
  EXPECT_FLOAT_EQ(m->getValue(), 1.f);
  EXPECT_EQ(r.listener.heard.size(), 2u);

  // A click outside closes the list without a choice; so does a right click.
  r.f.click(CPoint(50, 20));
  ASSERT_TRUE(m->isPopupOpen());
  r.f.click(CPoint(190, 150));
  EXPECT_FALSE(m->isPopupOpen());
  r.f.click(CPoint(50, 20));
  r.f.click(r.entry(0, 2), kRButton);
  EXPECT_FALSE(m->isPopupOpen());
  EXPECT_FLOAT_EQ(m->getValue(), 1.f);
  EXPECT_EQ(r.listener.heard.size(), 2u);
  // A click on the menu itself while it is open closes it too.
  r.f.click(CPoint(50, 20));
  r.f.click(CPoint(50, 20));
  EXPECT_FALSE(m->isPopupOpen());
  EXPECT_EQ(r.f.frame->getNbViews(), 1);
}

TEST(OptionMenu, SubMenuChoice) {
  MenuRig r;
  COptionMenu* m = r.menu;
  m->removeAllEntry();
  for (const char* e : {"You", "must", "add", "your", "menu", "handler"}) m->addEntry(e);
  RecordingListener subListener;
  auto* sub = new COptionMenu(CRect(), &subListener, 444);
  sub->addEntry("Subby", 10);
  sub->addEntry("Subby2", 11);
  m->addEntry(sub, "sub");
  sub->forget();
  m->setValue(0.f);

  r.f.click(CPoint(50, 20));
  ASSERT_TRUE(m->isPopupOpen());
  COptionMenuPopup* popup = m->getPopup();
  EXPECT_EQ(popup->getColumnCount(), 1);
  // Clicking the sub-menu's entry opens it beside the list and chooses nothing.
  r.f.click(r.entry(0, 6));
  ASSERT_TRUE(m->isPopupOpen());
  ASSERT_EQ(popup->getColumnCount(), 2);
  EXPECT_EQ(popup->getColumnMenu(1), sub);
  EXPECT_GE(popup->entryRect(1, 0).left, popup->entryRect(0, 6).right);
  EXPECT_TRUE(r.listener.heard.empty());
  EXPECT_TRUE(subListener.heard.empty());
  // While the button is held the list follows the mouse: over another entry of the first column
  // the sub-menu closes, back over its entry it opens again; a release outside every column
  // closes the list without a choice.
  struct Probe : CScriptedInput {
    COptionMenuPopup* popup = nullptr;
    std::vector<long> columns;
    void advance() override {
      columns.push_back(popup->getColumnCount());
      CScriptedInput::advance();
    }
  } probe;
  probe.popup = popup;
  probe.add(kLButton, r.entry(0, 6)).add(kLButton, r.entry(0, 2)).add(kLButton, r.entry(0, 6));
  probe.add(kLButton, CPoint(190, 5)).add(0, CPoint(190, 5));
  r.f.frame->setInputSource(&probe);
  CPoint pressAt = probe.getLocation();
  r.f.frame->mouse(nullptr, pressAt);
  r.f.frame->setInputSource(&r.f.input);
  EXPECT_EQ(probe.columns, (std::vector<long>{2, 1, 2, 2}));
  EXPECT_FALSE(m->isPopupOpen());
  EXPECT_TRUE(r.listener.heard.empty());
  EXPECT_TRUE(subListener.heard.empty());

  r.f.click(CPoint(50, 20));
  r.f.click(r.entry(0, 6));
  r.f.click(r.entry(1, 1));
  EXPECT_FALSE(m->isPopupOpen());
  EXPECT_FLOAT_EQ(sub->getValue(), 1.f);
  EXPECT_FLOAT_EQ(m->getValue(), 0.f);
  ASSERT_EQ(subListener.heard.size(), 1u);
  EXPECT_EQ(subListener.heard[0].tag, 444);
  EXPECT_FLOAT_EQ(subListener.heard[0].value, 1.f);
  EXPECT_TRUE(r.listener.heard.empty());
  long idx = -1;
  EXPECT_EQ(m->getLastItemMenu(idx), sub);
  EXPECT_EQ(idx, 1);

  // A sub-menu without a listener of its own reports through the menu that holds it.
  sub->setListener(nullptr);
  r.f.click(CPoint(50, 20));
  r.f.input.clear();
  r.f.input.add(kLButton, r.entry(0, 6));
  r.f.input.rewind();
  CPoint at = r.entry(0, 6);
  r.f.frame->mouse(nullptr, at);  // no release in the script: the button comes up at its end
  ASSERT_EQ(m->getPopup()->getColumnCount(), 2);
  r.f.click(r.entry(1, 0));
  ASSERT_EQ(r.listener.heard.size(), 1u);
  EXPECT_EQ(r.listener.heard[0].control, sub);
  EXPECT_FLOAT_EQ(sub->getValue(), 0.f);
}

TEST(OptionMenu, MenuLeavingTheFrameTakesItsListAndListenersMayRemoveIt) {
  MenuRig r;
  r.f.click(CPoint(50, 20));
  ASSERT_TRUE(r.menu->isPopupOpen());
  EXPECT_EQ(r.f.frame->getNbViews(), 2);
  r.f.frame->removeView(r.menu);  // deletes the menu
  EXPECT_EQ(r.f.frame->getNbViews(), 0);
  EXPECT_EQ(r.f.frame->getModalView(), nullptr);

  // A listener that takes the menu out of the frame when it hears the choice.
  struct Remover : CControlListener {
    CFrame* frame;
    void valueChanged(CDrawContext*, CControl* c) override { frame->removeView(c); }
  } remover;
  remover.frame = r.f.frame;
  auto* m = r.f.add(new COptionMenu(CRect(10, 10, 90, 28), &remover, 5));
  m->addEntry("one");
  m->addEntry("two");
  r.f.click(CPoint(50, 20));
  ASSERT_TRUE(m->isPopupOpen());
  r.menu = m;
  r.f.click(r.entry(0, 1));
  EXPECT_EQ(r.f.frame->getNbViews(), 0);
  // An empty menu opens nothing.
  auto* empty = r.f.add(new COptionMenu(CRect(10, 10, 90, 28), nullptr, 6));
  r.f.click(CPoint(50, 20));
  EXPECT_FALSE(empty->isPopupOpen());
  // A frame closed with a list open takes both away.
  empty->addEntry("now there is one");
  r.f.click(CPoint(50, 20));
  EXPECT_TRUE(empty->isPopupOpen());
}

// A list that fits neither under nor above its menu: the opening click chooses nothing, the list
// keeps off the menu and inside the frame, and every entry can be chosen.
TEST(OptionMenu, ListThatFitsNeitherBelowNorAboveKeepsOffItsMenu) {
  struct Case {
    const char* name;
    long frameW, frameH;
    CRect menuRect;
    long entries;
  };
  const Case cases[] = {
      {"room beside the menu", 300, 300, CRect(10, 100, 90, 120), 13},
      {"taller than the frame", 400, 300, CRect(10, 100, 90, 120), 40},
      {"menu as wide as the frame", 200, 300, CRect(0, 100, 200, 120), 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessFrame f(c.frameW, c.frameH);
    RecordingListener listener;
    auto* m = f.add(new COptionMenu(c.menuRect, &listener, 3));
    for (long i = 0; i < c.entries; i++) m->addEntry(("Entry " + std::to_string(i)).c_str());
    const CPoint onMenu((c.menuRect.left + c.menuRect.right) / 2,
                        (c.menuRect.top + c.menuRect.bottom) / 2);
    const CRect inFrame(0, 0, c.frameW, c.frameH);
    for (long i = 0; i < c.entries; i++) {
      f.click(onMenu);
      ASSERT_TRUE(m->isPopupOpen()) << "entry " << i;
      ASSERT_EQ(listener.heard.size(), static_cast<size_t>(i)) << "the opening click chose";
      COptionMenuPopup* popup = m->getPopup();
      EXPECT_FALSE(popup->size.rectOverlap(c.menuRect));
      const CRect e = popup->entryRect(0, i);
      CRect inside(e);
      inside.bound(inFrame);
      ASSERT_EQ(inside, e) << "entry " << i << " leaves the frame";
      f.click(CPoint((e.left + e.right) / 2, (e.top + e.bottom) / 2));
      EXPECT_FALSE(m->isPopupOpen());
      ASSERT_EQ(listener.heard.size(), static_cast<size_t>(i + 1));
      EXPECT_FLOAT_EQ(listener.heard.back().value, static_cast<float>(i));
    }
  }
}

// ---- VU meter

TEST(VuMeter, LitAndUnlitSplitByLeds) {
  HeadlessFrame f(120, 100);
  CBitmap* on = solidBitmap(10, 100, rgb(0, 250, 0));
  CBitmap* off = solidBitmap(10, 100, rgb(0, 50, 0));
  auto* v = f.add(new CVuMeter(CRect(0, 0, 10, 100), on, off, 10, kVertical));
  CBitmap* onH = solidBitmap(100, 10, rgb(250, 0, 0));
  CBitmap* offH = solidBitmap(100, 10, rgb(50, 0, 0));
  auto* h = f.add(new CVuMeter(CRect(20, 0, 120, 10), onH, offH, 10, kHorizontal));
  for (CBitmap* b : {on, off, onH, offH}) b->forget();
  v->setDecreaseStepValue(1.f);
  h->setDecreaseStepValue(1.f);
  struct Case {
    float value;
    long leds;
  };
  for (const Case& c : {Case{0.f, 0}, Case{0.5f, 5}, Case{0.44f, 4}, Case{0.96f, 10}, Case{1.f, 10},
                        Case{0.06f, 1}}) {
    v->setValue(c.value);
    h->setValue(c.value);
    f.frame->idle();
    EXPECT_EQ(v->litLeds(), c.leds) << c.value;
    const CCoord split = 100 - 10 * c.leds;  // lit from the bottom
    for (CCoord y = 0; y < 100; y++)
      ASSERT_TRUE(f.pixel(5, y).sameRgb(y < split ? rgb(0, 50, 0) : rgb(0, 250, 0)))
          << c.value << " y " << y;
    for (CCoord x = 0; x < 100; x++)
      ASSERT_TRUE(f.pixel(20 + x, 5).sameRgb(x < 10 * c.leds ? rgb(250, 0, 0) : rgb(50, 0, 0)))
          << c.value << " x " << x;
  }

  // A fall shows step by step at the idles, a rise at once.
  v->setDecreaseStepValue(0.3f);
  v->setValue(1.f);
  f.frame->idle();
  v->setValue(0.f);
  std::vector<long> shown;
  for (int i = 0; i < 5; i++) {
    f.frame->idle();
    shown.push_back(v->litLeds());
  }
  EXPECT_EQ(shown, (std::vector<long>{7, 4, 1, 0, 0}));
  EXPECT_FALSE(v->isDirty());
}

// ---- what a skin with missing bitmap files builds

TEST(Controls, EmptyBitmapsAndDegenerateSizesDrawAndClickSafely) {
  // A missing file gives a bitmap of 0 x 0; sizes taken from it are 0.
  HeadlessFrame f(60, 60);
  CBitmap* empty = new CBitmap;
  RecordingListener l;
  f.add(new CSlider(CRect(10, 10, 10, 10), &l, 1, 10, 10, empty, empty, CPoint(0, 0), 9));
  f.add(new CSlider(CRect(0, 0, 30, 5), &l, 2, 0, -20, empty, nullptr, CPoint(0, 0), 2));
  f.add(new CKnob(CRect(0, 0, 0, 0), &l, 3, empty, empty, CPoint(0, 0)));
  f.add(new CAnimKnob(CRect(0, 0, 20, 0), &l, 4, 0, 0, empty, CPoint(0, 0)));
  f.add(new COnOffButton(CRect(5, 5, 5, 5), &l, 5, empty));
  f.add(new CKickButton(CRect(5, 5, 5, 5), &l, 6, 0, empty, CPoint(0, 0)));
  f.add(new CVerticalSwitch(CRect(0, 0, 0, 0), &l, 7, 1, 0, 1, empty, CPoint(0, 0)));
  f.add(new CHorizontalSwitch(CRect(0, 0, 10, 10), &l, 8, 0, 0, 0, empty, CPoint(0, 0)));
  f.add(new CVuMeter(CRect(0, 0, 0, 0), empty, empty, 0, kVertical));
  f.add(new CSplashScreen(CRect(0, 0, 0, 0), &l, 9, empty, CRect(0, 0, 0, 0), CPoint(0, 0)));
  f.add(new CParamDisplay(CRect(0, 0, 0, 0), empty, k3DIn | kShadowText));
  empty->forget();
  for (long i = 0; i < f.frame->getNbViews(); i++) {
    auto* c = static_cast<CControl*>(f.frame->getView(i));
    c->setValue(0.7f);
  }
  f.frame->idle();
  for (CCoord x : {0, 5, 10, 15, 29})
    for (CCoord y : {0, 5, 10}) {
      f.input.clear();
      f.input.add(kLButton, CPoint(x, y)).add(kLButton, CPoint(x + 7, y + 9)).add(0, CPoint(0, 0));
      f.play();
    }
  f.frame->idle();
  for (const RecordingListener::Heard& h : l.heard) EXPECT_FALSE(std::isnan(h.value)) << h.tag;

  // Values far outside 0 .. 1, or not a number, set from outside: drawn at an end, or as nothing.
  HeadlessFrame g(100, 40);
  CBitmap* handle = solidBitmap(10, 20, kRedCColor);
  auto* s = g.add(new CSlider(CRect(0, 0, 100, 20), nullptr, 1, 0, 90, handle, nullptr, CPoint(0, 0), 9));
  handle->forget();
  auto* m = g.add(new COptionMenu(CRect(0, 20, 100, 40), nullptr, 2));
  m->addEntry("one");
  for (float v : {std::nanf(""), 1e30f, -1e30f, 5.f}) {
    s->setValue(v);
    m->setValue(v);
    g.frame->idle();
    EXPECT_EQ(m->getCurrent(), -1);
  }
  EXPECT_EQ(s->handleRect(), CRect(90, 0, 100, 20));
}
