// The frame without a window: views owned and drawn at idle, the view under the mouse, clicks,
// scripted mouse loops, edits reaching the host, the editor base, and a PNG snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gui/gui_test_util.h"
#include "tests/gui/test_editor.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

// A view that fills its rectangle with one colour and records what happens to it.
struct ViewLog {
  int draws = 0;
  int attached = 0;
  int removed = 0;
  int deleted = 0;
  int clicks = 0;
  bool attachedWhenRemoved = false;
  CFrame* frameSeen = nullptr;
};

// A view that draws only its one-pixel outline (transparent views show what lies under it).
class OutlineView : public CView {
 public:
  OutlineView(const CRect& r, CColor c) : CView(r), colour(c) {}
  void draw(CDrawContext* ctx) override {
    ctx->setFrameColor(colour);
    ctx->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
  }

 private:
  CColor colour;
};

class FillView : public CView {
 public:
  FillView(const CRect& r, CColor c, ViewLog* log) : CView(r), colour(c), log(log) {}
  ~FillView() override { log->deleted++; }
  void draw(CDrawContext* ctx) override {
    log->draws++;
    ctx->setFillColor(colour);
    ctx->fillRect(size);
  }
  bool attached(CView* parent) override {
    log->attached++;
    CView::attached(parent);
    log->frameSeen = getFrame();
    return true;
  }
  bool removed(CView* parent) override {
    log->removed++;
    log->attachedWhenRemoved = isAttached();
    return CView::removed(parent);
  }
  void mouse(CDrawContext*, CPoint&, long) override { log->clicks++; }

  CColor colour;
  ViewLog* log;
};

// A control that tracks the mouse while the left button is held, as the toolkit's controls do.
class DragControl : public CControl {
 public:
  DragControl(const CRect& r, CControlListener* l, long tag) : CControl(r, l, tag) {}
  void mouse(CDrawContext* ctx, CPoint& where, long buttons) override {
    if (buttons == -1) buttons = ctx->getMouseButtons();
    if (!(buttons & kLButton)) return;
    pressedAt = where;
    beginEdit();
    CPoint p;
    while (ctx->getMouseButtons() & kLButton) {
      ctx->getMouseLocation(p);
      track.push_back(p);
      heldButtons.push_back(ctx->getMouseButtons());
      value = static_cast<float>(p.h - size.left) / size.width();
      if (listener) listener->valueChanged(ctx, this);
      doIdleStuff();
    }
    endEdit();
  }
  CPoint pressedAt;
  std::vector<CPoint> track;
  std::vector<long> heldButtons;
};

struct Listener : CControlListener {
  void valueChanged(CDrawContext*, CControl* c) override { values.push_back(c->getValue()); }
  std::vector<float> values;
};

}  // namespace

TEST(Frame, OwnsItsViewsInOrderAndDeletesThem) {
  ViewLog a, b;
  FillView* va = new FillView(CRect(0, 0, 10, 10), kRedCColor, &a);
  FillView* vb = new FillView(CRect(5, 5, 20, 20), kBlueCColor, &b);
  {
    CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    EXPECT_FALSE(frame.isOpen());
    EXPECT_TRUE(frame.addView(va));
    EXPECT_TRUE(frame.addView(vb));
    EXPECT_FALSE(frame.addView(va));  // already there
    EXPECT_FALSE(frame.addView(nullptr));
    EXPECT_EQ(frame.getNbViews(), 2);
    EXPECT_EQ(frame.getView(0), va);
    EXPECT_EQ(frame.getView(1), vb);
    EXPECT_EQ(frame.getView(2), nullptr);
    EXPECT_EQ(frame.getView(-1), nullptr);
    EXPECT_EQ(a.attached, 1);
    EXPECT_EQ(a.frameSeen, &frame);
    EXPECT_TRUE(va->isAttached());
    EXPECT_EQ(va->getFrame(), &frame);
  }
  // Told it is removed while still attached, then deleted.
  EXPECT_EQ(a.removed, 1);
  EXPECT_TRUE(a.attachedWhenRemoved);
  EXPECT_EQ(a.deleted, 1);
  EXPECT_EQ(b.deleted, 1);

  // A view that someone else still holds outlives the frame.
  ViewLog c;
  FillView* vc = new FillView(CRect(0, 0, 4, 4), kRedCColor, &c);
  vc->remember();
  { CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr); frame.addView(vc); }
  EXPECT_EQ(c.deleted, 0);
  EXPECT_FALSE(vc->isAttached());
  vc->forget();
  EXPECT_EQ(c.deleted, 1);
}

TEST(Frame, RemoveViewForgetsItAndClearsModalAndEditViews) {
  ViewLog a;
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  FillView* va = new FillView(CRect(0, 0, 10, 10), kRedCColor, &a);
  frame.addView(va);
  frame.setModalView(va);
  frame.setEditView(va);
  EXPECT_TRUE(frame.removeView(va));
  EXPECT_EQ(a.deleted, 1);
  EXPECT_EQ(frame.getModalView(), nullptr);
  EXPECT_EQ(frame.getEditView(), nullptr);
  EXPECT_EQ(frame.getNbViews(), 0);
}

TEST(Frame, DrawsDirtyViewsAtIdle) {
  ViewLog a, b;
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  FillView* va = new FillView(CRect(0, 0, 10, 10), kRedCColor, &a);
  FillView* vb = new FillView(CRect(20, 0, 30, 10), kBlueCColor, &b);
  frame.addView(va);
  frame.addView(vb);
  EXPECT_EQ(a.draws, 0);  // nothing is drawn before the idle
  frame.idle();
  EXPECT_EQ(a.draws, 1);
  EXPECT_EQ(b.draws, 1);
  CDrawContext* back = frame.getBackBuffer();
  EXPECT_TRUE(back->getPoint(CPoint(5, 5)).sameRgb(kRedCColor));
  EXPECT_TRUE(back->getPoint(CPoint(25, 5)).sameRgb(kBlueCColor));
  EXPECT_FALSE(va->isDirty());

  frame.idle();  // nothing dirty: nothing drawn
  EXPECT_EQ(a.draws, 1);
  EXPECT_EQ(b.draws, 1);

  vb->colour = kGreenCColor;
  vb->setDirty();
  EXPECT_TRUE(vb->isDirty());
  frame.idle();
  EXPECT_EQ(a.draws, 1);
  EXPECT_EQ(b.draws, 2);
  EXPECT_TRUE(back->getPoint(CPoint(25, 5)).sameRgb(kGreenCColor));
  EXPECT_FALSE(vb->isDirty());

  // A view added later is drawn at the next idle.
  ViewLog c;
  frame.addView(new FillView(CRect(0, 20, 5, 25), kWhiteCColor, &c));
  frame.idle();
  EXPECT_EQ(c.draws, 1);
  EXPECT_EQ(a.draws, 1);

  // A dirty frame draws everything again.
  frame.setDirty();
  frame.idle();
  EXPECT_EQ(a.draws, 2);
  EXPECT_EQ(b.draws, 3);
  EXPECT_EQ(c.draws, 2);
  frame.idle();
  EXPECT_EQ(a.draws, 2);
}

// A view that, like a view keeping an offscreen picture, copies its picture only when it is dirty
// or when it is not drawn from the editor's idle.
class PictureView : public CView {
 public:
  PictureView(const CRect& r, CColor c) : CView(r), colour(c) {}
  void setDirty(const bool val = true) override {
    CView::setDirty(val);
    if (val) pictureDirty = true;
  }
  void draw(CDrawContext* ctx) override {
    if (!pictureDirty && idleDrawing) return;
    ctx->setFillColor(colour);
    ctx->fillRect(size);
    pictureDirty = false;
  }
  CColor colour;
  bool pictureDirty = true;
  bool idleDrawing = false;
};

TEST(Frame, FullRedrawFromIdleShowsViewsThatDrawOnlyWhenDirty) {
  CFrame frame(CRect(0, 0, 60, 60), nullptr, nullptr);
  std::vector<uint32_t> grey(60 * 60, 0x404040u);
  CBitmap* background = new CBitmap;
  background->setPicture(60, 60, grey.data());
  frame.setBackground(background);
  background->forget();
  auto* picture = new PictureView(CRect(10, 30, 50, 50), kRedCColor);
  frame.addView(picture);
  auto* menu = new COptionMenu(CRect(10, 5, 50, 20), nullptr, 1);
  menu->addEntry("one");
  menu->addEntry("two");
  frame.addView(menu);
  CScriptedInput input;
  frame.setInputSource(&input);
  picture->idleDrawing = true;  // as the editor sets it around the frame's idle
  frame.idle();
  CDrawContext* back = frame.getBackBuffer();
  ASSERT_TRUE(back->getPoint(CPoint(30, 40)).sameRgb(kRedCColor));

  // A full redraw, as closing an about box or a menu list does from inside the idle.
  frame.draw();
  EXPECT_TRUE(back->getPoint(CPoint(30, 40)).sameRgb(kRedCColor));

  // The same through a menu whose list covers the view and is closed by a click outside it.
  for (CPoint at : {CPoint(30, 12), CPoint(58, 58)}) {
    input.clear();
    input.add(kLButton, at).add(0, at);
    frame.mouse(nullptr, at);
  }
  EXPECT_FALSE(menu->isPopupOpen());
  EXPECT_TRUE(back->getPoint(CPoint(30, 40)).sameRgb(kRedCColor));
}

// The wheel reaches the view under the mouse, from the editor base and from the frame.
TEST(Frame, WheelGoesToTheViewUnderTheMouse) {
  TestEffect effect;
  auto* editor = new TestEditor(&effect, 100, 60);
  ASSERT_TRUE(editor->open(nullptr));
  CFrame* frame = editor->getFrame();
  auto* knob = new CKnob(CRect(10, 10, 50, 50), nullptr, 1, nullptr, nullptr, CPoint(0, 0));
  knob->setValue(0.5f);
  knob->setWheelInc(0.1f);
  frame->addView(knob);
  CScriptedInput input;
  frame->setInputSource(&input);

  input.add(0, CPoint(30, 30));
  EXPECT_TRUE(editor->onWheel(1.f));
  EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
  EXPECT_TRUE(frame->onWheel(nullptr, CPoint(20, 20), -2.f));
  EXPECT_NEAR(knob->getValue(), 0.4f, 1e-6);
  EXPECT_TRUE(knob->isDirty());

  // Nothing under the mouse, or a modal view that takes no wheel: nobody moves.
  input.clear();
  input.add(0, CPoint(80, 30));
  EXPECT_FALSE(editor->onWheel(1.f));
  auto* modal = new CView(CRect(0, 0, 100, 60));
  frame->addView(modal);
  frame->setModalView(modal);
  EXPECT_FALSE(frame->onWheel(nullptr, CPoint(30, 30), 1.f));
  EXPECT_NEAR(knob->getValue(), 0.4f, 1e-6);
  editor->close();
}

TEST(Frame, ControlValueChangesMarkItDirty) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* ctl = new CControl(CRect(0, 0, 10, 10), nullptr, 3);
  frame.addView(ctl);
  frame.idle();
  EXPECT_FALSE(ctl->isDirty());
  ctl->setValue(0.25f);
  EXPECT_TRUE(ctl->isDirty());
  frame.idle();
  EXPECT_FALSE(ctl->isDirty());
  ctl->setValue(0.25f);  // the same value again
  EXPECT_FALSE(ctl->isDirty());
  EXPECT_EQ(ctl->getTag(), 3);
  EXPECT_FLOAT_EQ(ctl->getDefaultValue(), 0.5f);
  ctl->setMin(0.1f);
  ctl->setMax(0.2f);
  ctl->bounceValue();
  EXPECT_FLOAT_EQ(ctl->getValue(), 0.2f);
}

TEST(Frame, TransparentViewsDrawOverTheBackground) {
  CFrame frame(CRect(0, 0, 20, 20), nullptr, nullptr);
  CBitmap* bg = new CBitmap;
  std::vector<uint32_t> px(20 * 20, pixelOf(kYellowCColor));
  bg->setPicture(20, 20, px.data());
  frame.setBackground(bg);
  bg->forget();

  auto* v = new OutlineView(CRect(2, 2, 12, 12), kRedCColor);
  v->setTransparency(true);
  frame.addView(v);
  frame.idle();
  CDrawContext* back = frame.getBackBuffer();
  EXPECT_TRUE(back->getPoint(CPoint(0, 0)).sameRgb(kYellowCColor));
  EXPECT_TRUE(back->getPoint(CPoint(2, 2)).sameRgb(kRedCColor));
  EXPECT_TRUE(back->getPoint(CPoint(6, 6)).sameRgb(kYellowCColor));
  // Redrawn later, the inside shows the background again rather than anything left there.
  back->drawPoint(CPoint(6, 6), kBlueCColor);
  v->setDirty();
  frame.idle();
  EXPECT_TRUE(back->getPoint(CPoint(6, 6)).sameRgb(kYellowCColor));
}

TEST(Frame, OverlappingViewsKeepTheirOrderWhenRedrawn) {
  ViewLog a, b;
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* below = new FillView(CRect(0, 0, 20, 20), kRedCColor, &a);
  auto* above = new FillView(CRect(10, 10, 30, 30), kBlueCColor, &b);
  frame.addView(below);
  frame.addView(above);
  frame.idle();
  CDrawContext* back = frame.getBackBuffer();
  EXPECT_TRUE(back->getPoint(CPoint(15, 15)).sameRgb(kBlueCColor));

  // The lower view alone is dirty: the upper one is drawn again over it.
  below->setDirty();
  frame.idle();
  EXPECT_TRUE(back->getPoint(CPoint(15, 15)).sameRgb(kBlueCColor));
  EXPECT_TRUE(back->getPoint(CPoint(5, 5)).sameRgb(kRedCColor));
  EXPECT_EQ(b.draws, 2);

  // A transparent view over both shows them through it when it alone is redrawn.
  auto* glass = new OutlineView(CRect(5, 5, 25, 25), kWhiteCColor);
  glass->setTransparency(true);
  frame.addView(glass);
  frame.idle();
  glass->setDirty();
  frame.idle();
  EXPECT_TRUE(back->getPoint(CPoint(5, 5)).sameRgb(kWhiteCColor));
  EXPECT_TRUE(back->getPoint(CPoint(7, 7)).sameRgb(kRedCColor));
  EXPECT_TRUE(back->getPoint(CPoint(15, 15)).sameRgb(kBlueCColor));
  EXPECT_TRUE(back->getPoint(CPoint(22, 8)).sameRgb(kBlackCColor));  // no background bitmap
}

TEST(Frame, ViewUnderTheMouseAndClicks) {
  ViewLog a, b, c;
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* below = new FillView(CRect(0, 0, 20, 20), kRedCColor, &a);
  auto* above = new FillView(CRect(10, 10, 30, 30), kBlueCColor, &b);
  auto* modal = new FillView(CRect(30, 0, 40, 10), kWhiteCColor, &c);
  frame.addView(below);
  frame.addView(above);
  frame.addView(modal);

  EXPECT_EQ(frame.getViewAt(CPoint(5, 5)), below);
  EXPECT_EQ(frame.getViewAt(CPoint(15, 15)), above);  // the later view lies on top
  EXPECT_EQ(frame.getViewAt(CPoint(35, 25)), nullptr);

  CScriptedInput input;
  input.add(kLButton, CPoint(15, 15));
  frame.setInputSource(&input);
  EXPECT_EQ(frame.getCurrentView(), above);
  CPoint p(15, 15);
  frame.mouse(nullptr, p);
  EXPECT_EQ(b.clicks, 1);
  EXPECT_EQ(a.clicks, 0);

  // A view that takes no mouse lets the click through to the one below.
  above->setMouseEnabled(false);
  frame.mouse(nullptr, p, kLButton);
  EXPECT_EQ(a.clicks, 1);
  EXPECT_EQ(frame.getViewAt(p), above);  // it is still the view under the mouse

  // A modal view comes first and takes every click.
  EXPECT_EQ(frame.setModalView(modal), 0);
  EXPECT_EQ(frame.setModalView(below), -1);
  EXPECT_EQ(frame.getViewAt(CPoint(35, 5)), modal);
  frame.mouse(nullptr, p, kLButton);
  EXPECT_EQ(a.clicks, 1);
  CPoint inModal(35, 5);
  frame.mouse(nullptr, inModal, kLButton);
  EXPECT_EQ(c.clicks, 1);
  frame.setModalView(nullptr);
  frame.mouse(nullptr, p, kLButton);
  EXPECT_EQ(a.clicks, 2);
}

TEST(Frame, ScriptedPressDragRelease) {
  hostCalls().clear();
  TestEffect effect;
  auto* editor = new TestEditor(&effect, 100, 50);
  EXPECT_EQ(effect.getEditor(), editor);
  ASSERT_TRUE(editor->open(nullptr));
  CFrame* frame = editor->getFrame();
  ASSERT_NE(frame, nullptr);
  Listener listener;
  auto* ctl = new DragControl(CRect(10, 10, 60, 30), &listener, 5);
  frame->addView(ctl);

  CScriptedInput input;
  input.add(kLButton, CPoint(20, 15))
      .add(kLButton, CPoint(25, 16))
      .add(kLButton | kShift, CPoint(35, 18))
      .add(0, CPoint(35, 18));
  frame->setInputSource(&input);
  // The control is the frame's edit view while the drag goes on, and is no more after it.
  std::vector<CView*> editViewInLoop;
  hostHook() = [&](VstInt32 opcode) {
    if (opcode == audioMasterIdle) editViewInLoop.push_back(frame->getEditView());
  };
  CPoint press = input.getLocation();
  frame->mouse(nullptr, press);
  hostHook() = nullptr;
  EXPECT_EQ(editViewInLoop, std::vector<CView*>(3, ctl));
  EXPECT_EQ(frame->getEditView(), nullptr);

  EXPECT_EQ(ctl->pressedAt, CPoint(20, 15));
  ASSERT_EQ(ctl->track.size(), 3u);
  EXPECT_EQ(ctl->track[0], CPoint(20, 15));
  EXPECT_EQ(ctl->track[1], CPoint(25, 16));
  EXPECT_EQ(ctl->track[2], CPoint(35, 18));
  EXPECT_EQ(ctl->heldButtons[2], kLButton | kShift);
  ASSERT_EQ(listener.values.size(), 3u);
  EXPECT_FLOAT_EQ(listener.values[2], 0.5f);

  // The edit reached the host around the loop, and the host had its idle on every pass.
  long begins = 0, ends = 0;
  for (const HostCall& c : hostCalls()) {
    if (c.opcode == audioMasterBeginEdit && c.index == 5) begins++;
    if (c.opcode == audioMasterEndEdit && c.index == 5) ends++;
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(countCalls(audioMasterIdle), 3);
  EXPECT_EQ(hostCalls().front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(hostCalls().back().opcode, audioMasterEndEdit);

  // After the script the button stays up, so a new loop ends at once.
  CPoint again(20, 15);
  frame->mouse(nullptr, again);
  EXPECT_EQ(ctl->track.size(), 3u);
}

TEST(Frame, HostIdleInsideAMouseLoopDrawsDirtyViews) {
  hostCalls().clear();
  TestEffect effect;
  auto* editor = new TestEditor(&effect, 100, 50);
  editor->open(nullptr);
  CFrame* frame = editor->getFrame();
  auto* ctl = new DragControl(CRect(0, 0, 50, 50), nullptr, 1);
  ViewLog log;
  auto* display = new FillView(CRect(60, 0, 90, 20), kRedCColor, &log);
  frame->addView(ctl);
  frame->addView(display);
  frame->idle();
  EXPECT_EQ(log.draws, 1);

  // The host answers the loop's idle call with the editor's idle, as some hosts do.
  AEffect* e = effect.getAeffect();
  int drawsDuringLoop = -1;
  hostHook() = [&](VstInt32 op) {
    if (op != audioMasterIdle) return;
    display->setDirty();
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    drawsDuringLoop = log.draws;
  };
  CScriptedInput input;
  input.add(kLButton, CPoint(10, 10)).add(kLButton, CPoint(12, 10)).add(0, CPoint(12, 10));
  frame->setInputSource(&input);
  CPoint p(10, 10);
  frame->mouse(nullptr, p);
  hostHook() = nullptr;
  EXPECT_EQ(drawsDuringLoop, 3);
  EXPECT_EQ(ctl->track.size(), 2u);
}

TEST(Frame, ControlClickRestoresTheDefault) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  Listener listener;
  auto* ctl = new CControl(CRect(0, 0, 10, 10), &listener, 1);
  frame.addView(ctl);
  ctl->setDefaultValue(0.75f);
  ctl->setValue(0.1f);
  EXPECT_FALSE(ctl->checkDefaultValue(frame.getBackBuffer(), kLButton));
  EXPECT_TRUE(ctl->checkDefaultValue(frame.getBackBuffer(), kLButton | kControl));
  EXPECT_FLOAT_EQ(ctl->getValue(), 0.75f);
  ASSERT_EQ(listener.values.size(), 1u);
}

TEST(Editor, RectUpdateIdleCloseAndKnobMode) {
  hostCalls().clear();
  TestEffect effect;
  auto* editor = new TestEditor(&effect, 120, 80);
  AEffect* e = effect.getAeffect();
  EXPECT_TRUE(e->flags & effFlagsHasEditor);

  ERect* r = nullptr;
  EXPECT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &r, 0), 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->bottom, 80);
  EXPECT_EQ(r->right, 120);

  ViewLog log;
  editor->onOpen = [&](CFrame* f) { f->addView(new FillView(CRect(0, 0, 10, 10), kRedCColor, &log)); };
  EXPECT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
  ASSERT_NE(editor->getFrame(), nullptr);
  CRect fs;
  editor->getFrame()->getViewSize(fs);
  EXPECT_EQ(fs, CRect(0, 0, 120, 80));

  // Idle: the update hook once per request, then the frame draws its dirty views.
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
  EXPECT_EQ(editor->updates, 0);
  EXPECT_EQ(log.draws, 1);
  editor->postUpdate();
  editor->postUpdate();
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
  EXPECT_EQ(editor->updates, 1);
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
  EXPECT_EQ(editor->updates, 1);
  EXPECT_EQ(log.draws, 1);

  // Knob mode is editor-wide.
  const long savedMode = editor->getKnobMode();
  e->dispatcher(e, effSetEditKnobMode, 0, kLinearMode, nullptr, 0);
  EXPECT_EQ(editor->getKnobMode(), kLinearMode);
  EXPECT_EQ(AEffGUIEditor(nullptr).getKnobMode(), kLinearMode);
  editor->setKnobMode(static_cast<VstInt32>(savedMode));

  // Close deletes the frame and its views.
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_EQ(log.deleted, 1);
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);  // idle without a frame does nothing
}

// The picture a person would see: a bitmap background, a line, a filled rectangle and a text,
// written where the build keeps its results.
TEST(Snapshot, HeadlessFrameWritesPng) {
  const int w = 240, h = 120;
  CFrame frame(CRect(0, 0, w, h), nullptr, nullptr);
  std::vector<uint32_t> px;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px.push_back(pixelOf(MakeCColor(static_cast<unsigned char>(x * 255 / w), 40,
                                      static_cast<unsigned char>(y * 255 / h))));
  CBitmap* bg = new CBitmap;
  bg->setPicture(w, h, px.data());
  frame.setBackground(bg);
  bg->forget();

  class Scene : public CView {
   public:
    using CView::CView;
    void draw(CDrawContext* ctx) override {
      ctx->setFrameColor(kWhiteCColor);
      ctx->moveTo(CPoint(10, 100));
      ctx->lineTo(CPoint(230, 20));
      ctx->setFillColor(MakeCColor(255, 200, 0));
      ctx->fillRect(CRect(20, 20, 90, 60));
      ctx->setFont(kNormalFontVeryBig);
      ctx->setFontColor(kWhiteCColor);
      ctx->drawString("Tidemill1", CRect(100, 70, 230, 110), false, kCenterText);
    }
  };
  auto* scene = new Scene(CRect(0, 0, w, h));
  scene->setTransparency(true);
  frame.addView(scene);
  frame.idle();

  CDrawContext* back = frame.getBackBuffer();
  EXPECT_TRUE(back->getPoint(CPoint(10, 100)).sameRgb(kWhiteCColor));
  EXPECT_TRUE(back->getPoint(CPoint(50, 40)).sameRgb(MakeCColor(255, 200, 0)));
  EXPECT_TRUE(back->getPoint(CPoint(5, 5)).sameRgb(colorOf(px[5 * w + 5])));
  EXPECT_GT(pixelsOf(*back, CRect(100, 70, 230, 110), kWhiteCColor).size(), 100u);

  const char* dir = std::getenv("TM1_BUILD_DIR");
  std::string path = std::string(dir ? dir : "/tmp") + "/snapshot.png";
  ASSERT_TRUE(frame.writePng(path.c_str()));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[24] = {};
  EXPECT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_EQ(std::memcmp(head, sig, 8), 0);
  EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], w);  // IHDR width
  EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], h);

  EXPECT_FALSE(frame.writePng("/nonexistent-folder/snapshot.png"));
}
