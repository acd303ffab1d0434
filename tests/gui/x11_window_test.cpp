// The frame in a real window: a window made here stands in for the host's, the editor opens into
// it, and what the frame draws is read back from the X server; a click sent to the frame's
// window reaches the view under it. Needs an X server (run under xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/gui/test_editor.h"

// Last: the X11 headers define macros that clash with names above.
#include "tests/common/x11_test_display.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

class ClickView : public CView {
 public:
  ClickView(const CRect& r, CColor c) : CView(r), colour(c) {}
  void draw(CDrawContext* ctx) override {
    ctx->setFillColor(colour);
    ctx->fillRect(size);
  }
  void mouse(CDrawContext* ctx, CPoint& where, long buttons) override {
    clicks++;
    lastWhere = where;
    lastButtons = buttons;
    // A mouse loop ends as soon as the server reports the button up.
    while (ctx->getMouseButtons() & kLButton) doIdleStuff();
  }
  CColor colour;
  int clicks = 0;
  CPoint lastWhere;
  long lastButtons = 0;
};

}  // namespace

TEST(X11Window, EditorOpensIntoTheHostWindowDrawsAndTakesAClick) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) GTEST_SKIP() << "no X server (DISPLAY unset)";
  Display* d = openDisplay();
  ASSERT_NE(d, nullptr) << "cannot reach the X server " << name;

  const Window host = makeHostWindow(d, 200, 120);

  TestEffect effect;
  auto* editor = new TestEditor(&effect, 120, 80);
  ClickView* view = nullptr;
  editor->onOpen = [&](CFrame* f) {
    view = new ClickView(CRect(10, 10, 50, 40), kRedCColor);
    f->addView(view);
    f->addView(new ClickView(CRect(60, 10, 100, 40), kBlueCColor));
  };
  AEffect* e = effect.getAeffect();
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(host)), 0), 1);
  CFrame* frame = editor->getFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->isOpen());
  const Window child = static_cast<Window>(reinterpret_cast<uintptr_t>(frame->getWindow()));

  // The frame's window is a child of the host's.
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(d, host, &root, &parent, &children, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(children[0], child);
  XFree(children);

  // Drawn at idle and shown in the window.
  EXPECT_TRUE(idleUntil(e, d, [&] { return readPixel(d, child, 20, 20).sameRgb(kRedCColor); }));
  EXPECT_TRUE(readPixel(d, child, 70, 20).sameRgb(kBlueCColor));
  EXPECT_TRUE(readPixel(d, child, 5, 5).sameRgb(kBlackCColor));

  // An exposure shows the back buffer again.
  XClearArea(d, child, 0, 0, 0, 0, False);
  XSync(d, False);
  EXPECT_FALSE(readPixel(d, child, 20, 20).sameRgb(kRedCColor));
  XClearArea(d, child, 0, 0, 0, 0, True);
  EXPECT_TRUE(idleUntil(e, d, [&] { return readPixel(d, child, 20, 20).sameRgb(kRedCColor); }));

  // A click sent to the frame's window reaches the view under it, in frame coordinates.
  ASSERT_TRUE(sendPress(d, child, 25, 30, ShiftMask));
  EXPECT_TRUE(idleUntil(e, d, [&] { return view->clicks == 1; }));
  EXPECT_EQ(view->lastWhere, CPoint(25, 30));
  EXPECT_EQ(view->lastButtons, kLButton | kShift);

  // The pointer is read from the server: nothing is held.
  EXPECT_EQ(frame->getCurrentMouseButtons() & (kLButton | kMButton | kRButton), 0);

  // Close removes the frame's window from the host's.
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  EXPECT_EQ(editor->getFrame(), nullptr);
  XSync(d, False);
  ASSERT_TRUE(XQueryTree(d, host, &root, &parent, &children, &count));
  EXPECT_EQ(count, 0u);
  if (children) XFree(children);

  XDestroyWindow(d, host);
  XCloseDisplay(d);
}

TEST(X11Window, AMissingHostWindowGivesAFrameWithoutWindow) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) GTEST_SKIP() << "no X server (DISPLAY unset)";
  // An id that names no window: the frame still works offscreen.
  CFrame frame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(static_cast<uintptr_t>(0x7ffffff0)), nullptr);
  EXPECT_FALSE(frame.isOpen());
  frame.addView(new ClickView(CRect(0, 0, 10, 10), kRedCColor));
  frame.idle();
  EXPECT_TRUE(frame.getBackBuffer()->getPoint(CPoint(5, 5)).sameRgb(kRedCColor));
}

namespace {

// A view that follows the pointer while the left button is held.
class DragView : public CView {
 public:
  using CView::CView;
  void draw(CDrawContext* ctx) override {
    ctx->setFillColor(kGreenCColor);
    ctx->fillRect(size);
  }
  void mouse(CDrawContext* ctx, CPoint& where, long buttons) override {
    pressedAt = where;
    CPoint p;
    while (ctx->getMouseButtons() & kLButton) {
      ctx->getMouseLocation(p);
      if (track.empty() || track.back() != p) track.push_back(p);
      doIdleStuff();
    }
  }
  CPoint pressedAt;
  std::vector<CPoint> track;
};

}  // namespace

// A real press, drag and release made by the X server's test extension: the frame sees the press
// as an event at idle, and the view's mouse loop follows the pointer through XQueryPointer until
// the release, while the host gets its idle calls.
TEST(X11Window, MouseLoopFollowsTheServersPointer) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) GTEST_SKIP() << "no X server (DISPLAY unset)";
  const XTestCalls xtest;
  if (!xtest.lib) GTEST_SKIP() << "libXtst is not installed";
  const auto fakeButton = xtest.button;
  const auto fakeMotion = xtest.motion;
  ASSERT_TRUE(fakeButton && fakeMotion);
  Display* d = openDisplay();
  ASSERT_NE(d, nullptr);
  int opcode, event, error;
  if (!XQueryExtension(d, "XTEST", &opcode, &event, &error)) {
    XCloseDisplay(d);
    GTEST_SKIP() << "the X server has no XTEST extension";
  }

  const int screen = DefaultScreen(d);
  const Window host = makeHostWindow(d, 200, 120);

  TestEffect effect;
  auto* editor = new TestEditor(&effect, 120, 80);
  DragView* view = nullptr;
  editor->onOpen = [&](CFrame* f) {
    view = new DragView(CRect(10, 10, 110, 70));
    f->addView(view);
  };
  AEffect* e = effect.getAeffect();
  e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(host)), 0);
  ASSERT_TRUE(editor->getFrame() && editor->getFrame()->isOpen());
  const Window child = static_cast<Window>(reinterpret_cast<uintptr_t>(editor->getFrame()->getWindow()));
  EXPECT_TRUE(idleUntil(e, d, [&] { return readPixel(d, child, 20, 20).sameRgb(kGreenCColor); }));

  // Frame pixel (x, y) on the screen.
  const CPoint origin = screenPoint(d, child, 0, 0);
  const int ox = static_cast<int>(origin.h), oy = static_cast<int>(origin.v);
  fakeMotion(d, screen, ox + 20, oy + 15, 0);
  XSync(d, False);

  // The host's idle calls from inside the loop move the pointer twice, then let the button go.
  int idles = 0;
  hostHook() = [&](VstInt32 op) {
    if (op != audioMasterIdle) return;
    idles++;
    if (idles == 3) fakeMotion(d, screen, ox + 40, oy + 25, 0);
    if (idles == 6) fakeMotion(d, screen, ox + 70, oy + 50, 0);
    if (idles == 9 || idles > 500) fakeButton(d, 1, False, 0);
    XSync(d, False);
  };
  fakeButton(d, 1, True, 0);
  XSync(d, False);
  EXPECT_TRUE(idleUntil(e, d, [&] { return !view->track.empty(); }));
  hostHook() = nullptr;

  EXPECT_EQ(view->pressedAt, CPoint(20, 15));
  ASSERT_GE(view->track.size(), 3u);
  EXPECT_EQ(view->track.front(), CPoint(20, 15));
  EXPECT_EQ(view->track[1], CPoint(40, 25));
  EXPECT_EQ(view->track.back(), CPoint(70, 50));
  EXPECT_GE(idles, 9);
  EXPECT_LT(idles, 500);
  EXPECT_EQ(editor->getFrame()->getCurrentMouseButtons() & kLButton, 0);

  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  XDestroyWindow(d, host);
  XCloseDisplay(d);
}
