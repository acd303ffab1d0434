// The frame in a real window: a window made here stands in for the host's, the editor opens into
// it, and what the frame draws is read back from the X server; a click sent to the frame's
// window reaches the view under it. Needs an X server (run under xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/gui/test_editor.h"

// Last: the X11 headers define macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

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

// A connection to the test's X server; a server under load may refuse one for a moment.
Display* openDisplay() {
  for (int attempt = 0; attempt < 10; attempt++) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// The colour of one window pixel as the server has it.
CColor readPixel(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return MakeCColor(1, 2, 3, 0);
  const unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) {
    if (!mask) return 0u;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    const unsigned long v = (p & mask) >> shift, max = mask >> shift;
    return static_cast<unsigned>(v * 255 / max);
  };
  CColor c = MakeCColor(channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask), 0);
  XDestroyImage(img);
  return c;
}

// Runs the host's idle until cond holds or two seconds pass.
template <class F>
bool idleUntil(AEffect* e, Display* d, F cond) {
  for (int i = 0; i < 200; i++) {
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    XSync(d, False);
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(X11Window, EditorOpensIntoTheHostWindowDrawsAndTakesAClick) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) GTEST_SKIP() << "no X server (DISPLAY unset)";
  Display* d = openDisplay();
  ASSERT_NE(d, nullptr) << "cannot reach the X server " << name;

  // The host's window.
  const int screen = DefaultScreen(d);
  Window host = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 200, 120, 0,
                                    BlackPixel(d, screen), BlackPixel(d, screen));
  XSelectInput(d, host, StructureNotifyMask);
  XMapWindow(d, host);
  for (XEvent ev;;) {
    XNextEvent(d, &ev);
    if (ev.type == MapNotify) break;
  }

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
  XEvent click = {};
  click.xbutton.type = ButtonPress;
  click.xbutton.display = d;
  click.xbutton.window = child;
  click.xbutton.root = RootWindow(d, screen);
  click.xbutton.x = 25;
  click.xbutton.y = 30;
  click.xbutton.button = Button1;
  click.xbutton.state = ShiftMask;
  click.xbutton.same_screen = True;
  ASSERT_TRUE(XSendEvent(d, child, True, ButtonPressMask, &click));
  XFlush(d);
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

// The XTest calls, taken from the library at run time (the library is optional here).
typedef int (*FakeButton)(Display*, unsigned int, int, unsigned long);
typedef int (*FakeMotion)(Display*, int, int, int, unsigned long);

}  // namespace

// A real press, drag and release made by the X server's test extension: the frame sees the press
// as an event at idle, and the view's mouse loop follows the pointer through XQueryPointer until
// the release, while the host gets its idle calls.
TEST(X11Window, MouseLoopFollowsTheServersPointer) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) GTEST_SKIP() << "no X server (DISPLAY unset)";
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!xtst) GTEST_SKIP() << "libXtst is not installed";
  auto fakeButton = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
  auto fakeMotion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
  ASSERT_TRUE(fakeButton && fakeMotion);
  Display* d = openDisplay();
  ASSERT_NE(d, nullptr);
  int opcode, event, error;
  if (!XQueryExtension(d, "XTEST", &opcode, &event, &error)) {
    XCloseDisplay(d);
    dlclose(xtst);
    GTEST_SKIP() << "the X server has no XTEST extension";
  }

  const int screen = DefaultScreen(d);
  Window host = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 200, 120, 0,
                                    BlackPixel(d, screen), BlackPixel(d, screen));
  XSelectInput(d, host, StructureNotifyMask);
  XMapWindow(d, host);
  for (XEvent ev;;) {
    XNextEvent(d, &ev);
    if (ev.type == MapNotify) break;
  }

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
  int ox = 0, oy = 0;
  Window unused;
  XTranslateCoordinates(d, child, RootWindow(d, screen), 0, 0, &ox, &oy, &unused);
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
  dlclose(xtst);
}
