// The X server side of the tests that open an editor in a real window: a connection to the test's
// server, a window that stands in for the host's, clicks sent to a window, pixels read back, the
// host's idle run until something shows, and the XTest calls for a real pointer. Include it after
// the toolkit's and the test's other headers: the X11 headers define macros that clash with names
// in them.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/gui/cgeometry.h"
#include "host/vst/aeffect.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace tm1test {

// A connection to the test's X server; a server under load may refuse one for a moment.
inline Display* openDisplay() {
  for (int attempt = 0; attempt < 10; attempt++) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// A mapped top-level window of w x h at the screen's top-left corner, the host's window for an
// editor; returns once the server has mapped it.
inline Window makeHostWindow(Display* d, unsigned int w, unsigned int h) {
  const int screen = DefaultScreen(d);
  Window host = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, BlackPixel(d, screen),
                                    BlackPixel(d, screen));
  XSelectInput(d, host, StructureNotifyMask);
  XMapWindow(d, host);
  for (XEvent ev;;) {
    XNextEvent(d, &ev);
    if (ev.type == MapNotify) break;
  }
  return host;
}

// Sends a press of the button (the left one unless given; 4 and 5 are the wheel's steps up and
// down) at (x, y) of window w, with the modifier state given (X11 masks), and flushes it; returns
// what XSendEvent returned.
inline Status sendPress(Display* d, Window w, int x, int y, unsigned int state = 0,
                        unsigned int button = Button1) {
  XEvent click = {};
  click.xbutton.type = ButtonPress;
  click.xbutton.display = d;
  click.xbutton.window = w;
  click.xbutton.root = DefaultRootWindow(d);
  click.xbutton.x = x;
  click.xbutton.y = y;
  click.xbutton.button = button;
  click.xbutton.state = state;
  click.xbutton.same_screen = True;
  const Status sent = XSendEvent(d, w, True, ButtonPressMask, &click);
  XFlush(d);
  return sent;
}

// The colour of one window pixel as the server has it.
inline VSTGUI::CColor readPixel(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return VSTGUI::MakeCColor(1, 2, 3, 0);
  const unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) {
    if (!mask) return 0u;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    const unsigned long v = (p & mask) >> shift, max = mask >> shift;
    return static_cast<unsigned>(v * 255 / max);
  };
  VSTGUI::CColor c = VSTGUI::MakeCColor(channel(img->red_mask), channel(img->green_mask),
                                        channel(img->blue_mask), 0);
  XDestroyImage(img);
  return c;
}

// Where point (x, y) of window w lies on the screen.
inline VSTGUI::CPoint screenPoint(Display* d, Window w, int x, int y) {
  int rx = 0, ry = 0;
  Window ignored;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &ignored);
  return VSTGUI::CPoint(rx, ry);
}

// Runs the host's idle until cond holds or three seconds pass.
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

// The XTest calls that fake the real pointer, taken from the library at run time (the build has
// no XTest headers). lib is null where the library is not installed. The library stays loaded: a
// display that used the extension calls into it when it closes.
struct XTestCalls {
  typedef int (*ButtonFn)(Display*, unsigned int, int, unsigned long);
  typedef int (*MotionFn)(Display*, int, int, int, unsigned long);
  typedef int (*QueryFn)(Display*, int*, int*, int*, int*);
  XTestCalls() : lib(dlopen("libXtst.so.6", RTLD_NOW)) {
    if (!lib) return;
    button = reinterpret_cast<ButtonFn>(dlsym(lib, "XTestFakeButtonEvent"));
    motion = reinterpret_cast<MotionFn>(dlsym(lib, "XTestFakeMotionEvent"));
    query = reinterpret_cast<QueryFn>(dlsym(lib, "XTestQueryExtension"));
  }
  // True when every call was found and the display's server has the extension.
  bool usable(Display* d) const {
    int event, error, major, minor;
    return lib && button && motion && query && d && query(d, &event, &error, &major, &minor);
  }
  void* lib;
  ButtonFn button = nullptr;
  MotionFn motion = nullptr;
  QueryFn query = nullptr;
};

// A connection for a test that fakes the real pointer through xtest: nullptr, with the reason to
// skip in why, when there is no X server or it lacks the XTest extension.
inline Display* openPointerDisplay(const XTestCalls& xtest, const char*& why) {
  const char* name = std::getenv("DISPLAY");
  Display* d = name && *name ? openDisplay() : nullptr;
  if (!d) {
    why = "no X server";
    return nullptr;
  }
  if (!xtest.usable(d)) {
    XCloseDisplay(d);
    why = "no XTest extension";
    return nullptr;
  }
  return d;
}

}  // namespace tm1test
