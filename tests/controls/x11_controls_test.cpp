// Controls in a real window: an option menu opened and chosen with clicks sent to the frame's
// window, and, where the server has the XTest extension, a press-drag-release gesture on the menu
// and on a slider made with the real pointer. Needs an X server (run under xvfb-run); skipped
// without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>

#include "host/gui/coptionmenu.h"
#include "host/gui/cslider.h"
#include "host/vst/aeffguieditor.h"
#include "tests/controls/controls_test_util.h"

// Last: the X11 headers define macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

using namespace VSTGUI;
using namespace tm1test;

namespace {

class WindowEditor : public AEffGUIEditor {
 public:
  WindowEditor(AudioEffect* effect, short w, short h) : AEffGUIEditor(effect) {
    rect.right = w;
    rect.bottom = h;
  }
  bool open(void* ptr) override {
    AEffGUIEditor::open(ptr);
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), ptr, this);
    if (onOpen) onOpen(frame);
    return true;
  }
  std::function<void(CFrame*)> onOpen;
};

Display* openDisplay() {
  for (int attempt = 0; attempt < 10; attempt++) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

CColor readPixel(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return MakeCColor(1, 2, 3, 0);
  const unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) {
    if (!mask) return 0u;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    return static_cast<unsigned>(((p & mask) >> shift) * 255 / (mask >> shift));
  };
  CColor c = MakeCColor(channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask), 0);
  XDestroyImage(img);
  return c;
}

template <class F>
bool idleUntil(AEffect* e, Display* d, F cond) {
  for (int i = 0; i < 300; i++) {
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    XSync(d, False);
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void sendPress(Display* d, Window w, int x, int y) {
  XEvent click = {};
  click.xbutton.type = ButtonPress;
  click.xbutton.display = d;
  click.xbutton.window = w;
  click.xbutton.root = DefaultRootWindow(d);
  click.xbutton.x = x;
  click.xbutton.y = y;
  click.xbutton.button = Button1;
  click.xbutton.same_screen = True;
  XSendEvent(d, w, True, ButtonPressMask, &click);
  XFlush(d);
}

// The XTest calls, taken from the library at run time (the build has no XTest headers). They go
// through a connection of their own: the server holds back that connection's requests for the
// delays, while the editor's idle goes on over the others.
struct FakeInput {
  typedef int (*ButtonFn)(Display*, unsigned int, int, unsigned long);
  typedef int (*MotionFn)(Display*, int, int, int, unsigned long);
  typedef int (*QueryFn)(Display*, int*, int*, int*, int*);
  FakeInput() {
    d = openDisplay();
    lib = dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib || !d) return;
    button = reinterpret_cast<ButtonFn>(dlsym(lib, "XTestFakeButtonEvent"));
    motion = reinterpret_cast<MotionFn>(dlsym(lib, "XTestFakeMotionEvent"));
    QueryFn query = reinterpret_cast<QueryFn>(dlsym(lib, "XTestQueryExtension"));
    int a, b, c, e;
    ok = button && motion && query && query(d, &a, &b, &c, &e);
  }
  // The library stays loaded: the display calls into it when it closes.
  ~FakeInput() {
    if (d) XCloseDisplay(d);
  }
  void press(bool down, unsigned long delay) { button(d, 1, down ? True : False, delay); }
  void moveTo(const CPoint& p, unsigned long delay) {
    motion(d, DefaultScreen(d), static_cast<int>(p.h), static_cast<int>(p.v), delay);
  }
  void send() { XFlush(d); }
  Display* d = nullptr;
  void* lib = nullptr;
  ButtonFn button = nullptr;
  MotionFn motion = nullptr;
  bool ok = false;
};

struct WindowRig {
  WindowRig() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    d = openDisplay();
    if (!d) return;
    const int screen = DefaultScreen(d);
    host = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 240, 160, 0, BlackPixel(d, screen),
                               BlackPixel(d, screen));
    XSelectInput(d, host, StructureNotifyMask);
    XMapWindow(d, host);
    for (XEvent ev;;) {
      XNextEvent(d, &ev);
      if (ev.type == MapNotify) break;
    }
    editor = new WindowEditor(&effect, 240, 160);
    e = effect.getAeffect();
  }
  ~WindowRig() {
    if (!d) return;
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
    XDestroyWindow(d, host);
    XCloseDisplay(d);
  }
  bool open() {
    if (e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(host)),
                      0) != 1)
      return false;
    frame = editor->getFrame();
    if (!frame || !frame->isOpen()) return false;
    child = static_cast<Window>(reinterpret_cast<uintptr_t>(frame->getWindow()));
    return true;
  }
  // Where a window point lies on the screen, for the real pointer.
  CPoint screenPoint(int x, int y) {
    int rx = 0, ry = 0;
    Window ignored;
    XTranslateCoordinates(d, child, DefaultRootWindow(d), x, y, &rx, &ry, &ignored);
    return CPoint(rx, ry);
  }

  Display* d = nullptr;
  Window host = 0, child = 0;
  DisplayEffect effect;
  WindowEditor* editor = nullptr;
  AEffect* e = nullptr;
  CFrame* frame = nullptr;
};

}  // namespace

TEST(X11Controls, OptionMenuOpenedAndChosenWithClicks) {
  WindowRig r;
  if (!r.d) GTEST_SKIP() << "no X server";
  RecordingListener listener;
  COptionMenu* menu = nullptr;
  r.editor->onOpen = [&](CFrame* f) {
    menu = new COptionMenu(CRect(10, 10, 110, 28), &listener, 4);
    for (const char* t : {"At once", "End", "Quarter", "Eighth"}) menu->addEntry(t);
    f->addView(menu);
  };
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return !menu->isDirty(); }));

  sendPress(r.d, r.child, 50, 19);
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return menu->isPopupOpen(); }));
  const CRect entry = menu->getPopup()->entryRect(0, 2);
  // The list is on the screen.
  EXPECT_TRUE(idleUntil(r.e, r.d, [&] {
    return readPixel(r.d, r.child, entry.right - 2, entry.top + 1).sameRgb(MakeCColor(236, 236, 236));
  }));
  sendPress(r.d, r.child, entry.left + 10, (entry.top + entry.bottom) / 2);
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return !listener.heard.empty(); }));
  EXPECT_FLOAT_EQ(menu->getValue(), 2.f);
  EXPECT_FALSE(menu->isPopupOpen());
  // And gone from the screen again.
  EXPECT_TRUE(idleUntil(r.e, r.d, [&] {
    return readPixel(r.d, r.child, entry.right - 2, entry.top + 1).sameRgb(kBlackCColor);
  }));
}

TEST(X11Controls, RealPointerDragsOnMenuAndSlider) {
  WindowRig r;
  if (!r.d) GTEST_SKIP() << "no X server";
  FakeInput fake;
  if (!fake.ok) GTEST_SKIP() << "no XTest extension";
  RecordingListener listener;
  COptionMenu* menu = nullptr;
  CSlider* slider = nullptr;
  r.editor->onOpen = [&](CFrame* f) {
    menu = new COptionMenu(CRect(10, 10, 110, 28), &listener, 4);
    for (const char* t : {"At once", "End", "Quarter", "Eighth"}) menu->addEntry(t);
    f->addView(menu);
    CBitmap* handle = solidBitmap(10, 20, rgb(200, 0, 0));
    slider = new CSlider(CRect(120, 120, 220, 140), &listener, 5, 120, 210, handle, nullptr,
                         CPoint(0, 0), kLeft | kHorizontal);
    handle->forget();
    f->addView(slider);
  };
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return !menu->isDirty(); }));

  // Press on the menu, move down onto the second entry, release there: the server plays the
  // steps with pauses while the menu follows the pointer.
  const CCoord rowH = fontDefaultSize(menu->getFont()) + 5;
  fake.moveTo(r.screenPoint(50, 19), 0);
  fake.press(true, 50);
  // The pauses are long enough for a loaded machine's idle to reach the press before the release.
  fake.moveTo(r.screenPoint(50, 29 + rowH + rowH / 2 - 4), 300);
  fake.moveTo(r.screenPoint(50, 29 + rowH + rowH / 2), 200);
  fake.press(false, 300);
  fake.send();
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return !listener.heard.empty(); }));
  EXPECT_FLOAT_EQ(menu->getValue(), 1.f);
  EXPECT_FALSE(menu->isPopupOpen());

  // A slider drag: the handle's centre follows the pointer from 125 + 45 to 125 + 67.5.
  listener.heard.clear();
  fake.moveTo(r.screenPoint(170, 130), 0);
  fake.press(true, 50);
  fake.moveTo(r.screenPoint(180, 130), 300);
  fake.moveTo(r.screenPoint(192, 130), 200);
  fake.press(false, 300);
  fake.send();
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] {
    return !listener.heard.empty() && (r.frame->getCurrentMouseButtons() & kLButton) == 0 &&
           slider->getValue() > 0.7f;
  }));
  EXPECT_NEAR(slider->getValue(), (192.f - 125.f) / 90.f, 1e-5);
  EXPECT_NEAR(listener.heard.front().value, 0.5f, 1e-5);
}
