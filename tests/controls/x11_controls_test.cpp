// Controls in a real window: an option menu opened and chosen with clicks sent to the frame's
// window, and, where the server has the XTest extension, a press-drag-release gesture on the menu
// and on a slider made with the real pointer. Needs an X server (run under xvfb-run); skipped
// without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "host/gui/coptionmenu.h"
#include "host/gui/cslider.h"
#include "tests/controls/controls_test_util.h"
#include "tests/gui/test_editor.h"

// Last: the X11 headers define macros that clash with names above.
#include "tests/common/x11_test_display.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

// The real pointer, moved through the XTest calls over a connection of its own: the server holds
// back that connection's requests for the delays, while the editor's idle goes on over the others.
struct FakeInput {
  FakeInput() : d(openDisplay()) {
    ok = xtest.usable(d);
  }
  ~FakeInput() {
    if (d) XCloseDisplay(d);
  }
  void press(bool down, unsigned long delay) { xtest.button(d, 1, down ? True : False, delay); }
  void moveTo(const CPoint& p, unsigned long delay) {
    xtest.motion(d, DefaultScreen(d), static_cast<int>(p.h), static_cast<int>(p.v), delay);
  }
  void send() { XFlush(d); }
  XTestCalls xtest;
  Display* d;
  bool ok = false;
};

struct WindowRig {
  WindowRig() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    d = openDisplay();
    if (!d) return;
    host = makeHostWindow(d, 240, 160);
    editor = new TestEditor(&effect, 240, 160);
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
  CPoint screenPoint(int x, int y) { return tm1test::screenPoint(d, child, x, y); }

  Display* d = nullptr;
  Window host = 0, child = 0;
  DisplayEffect effect;
  TestEditor* editor = nullptr;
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

// A wheel step as the server reports it: a press of button 4 (up) or 5 (down) at (x, y).
void sendWheel(Display* d, Window w, int x, int y, unsigned int button) {
  sendPress(d, w, x, y, 0, button);
}

TEST(X11Controls, WheelTurnsTheSliderUnderThePointer) {
  WindowRig r;
  if (!r.d) GTEST_SKIP() << "no X server";
  RecordingListener listener;
  CSlider* slider = nullptr;
  r.editor->onOpen = [&](CFrame* f) {
    CBitmap* handle = solidBitmap(10, 20, rgb(200, 0, 0));
    slider = new CSlider(CRect(20, 20, 120, 40), &listener, 5, 20, 110, handle, nullptr,
                         CPoint(0, 0), kLeft | kHorizontal);
    handle->forget();
    slider->setValue(0.5f);
    slider->setWheelInc(0.1f);
    f->addView(slider);
  };
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return !slider->isDirty(); }));
  sendWheel(r.d, r.child, 60, 30, Button4);
  sendWheel(r.d, r.child, 60, 30, Button4);
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return listener.heard.size() == 2; }));
  EXPECT_NEAR(slider->getValue(), 0.7f, 1e-5);
  sendWheel(r.d, r.child, 60, 30, Button5);
  sendWheel(r.d, r.child, 200, 100, Button5);  // over nothing
  ASSERT_TRUE(idleUntil(r.e, r.d, [&] { return listener.heard.size() == 3; }));
  EXPECT_NEAR(slider->getValue(), 0.6f, 1e-5);
  // The handle was drawn where the new value puts it.
  EXPECT_TRUE(idleUntil(r.e, r.d, [&] { return !slider->isDirty(); }));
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
