// The plug-in's editor in a real window, reached only through the binary interface as a host
// reaches it: opened into the host's window with effEditOpen, clicked with the real pointer
// (XTest), and driven by host automation from another thread. Needs an X server (xvfb-run);
// skipped without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/skin/skin_test_rig.h"
#include "tools/host/plugin_host.h"

// Last: the X11 headers define macros that clash with names above.
#include "tests/common/x11_test_display.h"

using namespace skintest;

namespace {

std::string pluginPath() { return TM1_PLUGIN_PATH; }

// The frame's window: the one child of the host's window.
Window childOf(Display* d, Window host) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window child = 0;
  if (XQueryTree(d, host, &root, &parent, &children, &n) && n > 0) child = children[0];
  if (children) XFree(children);
  return child;
}

const CColor kOff = rgb(200, 30, 30);
const CColor kOn = rgb(30, 30, 200);

}  // namespace

TEST(X11Editor, ClicksBecomeAutomationAndAutomationReachesThePixels) {
  tm1test::XTestCalls xtest;
  const char* why = nullptr;
  Display* d = tm1test::openPointerDisplay(xtest, why);
  if (!d) GTEST_SKIP() << why;

  // The default skin where the plug-in looks: a background and an on/off button for Transport
  // (parameter 7, Play by default), off above on.
  SkinRig rig;
  rig.writeBmp("bg.bmp", 200, 100, rgb(10, 20, 30));
  rig.writeFile("button.bmp", bmpBytes(40, 60, [](long, long y) { return y < 30 ? kOff : kOn; }));
  rig.writeSkin(
      "<background filename=\"bg.bmp\"/>"
      "<onoff x=\"20\" y=\"20\" id=\"7\" bitmap_handle=\"button.bmp\"/>");

  PluginHost host;
  ASSERT_TRUE(host.load(pluginPath())) << host.error();
  AEffect* fx = host.effect();
  EXPECT_TRUE(fx->flags & effFlagsHasEditor);
  ERect* rect = nullptr;
  ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 200);
  EXPECT_EQ(rect->bottom, 100);

  Window parent = tm1test::makeHostWindow(d, 200, 100);
  ASSERT_EQ(
      host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 1);
  const Window child = childOf(d, parent);
  ASSERT_NE(child, 0u);
  auto pixel = [&] { return tm1test::readPixel(d, child, 40, 35); };
  ASSERT_TRUE(tm1test::idleUntil(fx, d, [&] { return pixel().sameRgb(kOn); }));

  // A real click on the button: Transport goes to Stop, and the host hears it as automation.
  const VSTGUI::CPoint at = tm1test::screenPoint(d, child, 40, 35);
  xtest.motion(d, DefaultScreen(d), static_cast<int>(at.h), static_cast<int>(at.v), 0);
  xtest.button(d, 1, True, 50);
  xtest.button(d, 1, False, 150);
  XFlush(d);
  ASSERT_TRUE(tm1test::idleUntil(fx, d, [&] { return !host.automations.empty(); }));
  EXPECT_EQ(host.automations[0].first, 7);
  EXPECT_EQ(host.automations[0].second, 0.f);
  EXPECT_EQ(host.getParameter(7), 0.f);
  EXPECT_TRUE(tm1test::idleUntil(fx, d, [&] { return pixel().sameRgb(kOff); }));

  // Automation played by the host from its own thread reaches the button at the next idles.
  std::thread([&] { host.setParameter(7, 1.f); }).join();
  EXPECT_TRUE(tm1test::idleUntil(fx, d, [&] { return pixel().sameRgb(kOn); }));
  // And from the editor's thread as well.
  host.setParameter(7, 0.f);
  EXPECT_TRUE(tm1test::idleUntil(fx, d, [&] { return pixel().sameRgb(kOff); }));

  host.dispatch(effEditClose);
  host.unload();
  XDestroyWindow(d, parent);
  XCloseDisplay(d);
}

namespace {

int hostErrors = 0;
int countHostError(Display*, XErrorEvent*) {
  hostErrors++;
  return 0;
}

}  // namespace

// Two plug-ins open their editors on two threads at once, over and over, one of them into a
// window that is gone: the host's X error handler is in place after every round and still gets
// the host's own errors, and the plug-ins' creation errors never reach it.
TEST(X11Editor, EditorsOpenedOnTwoThreadsPutTheHostsErrorHandlerBack) {
  Display* d = tm1test::openDisplay();
  if (!d) GTEST_SKIP() << "no X display";
  SkinRig rig;
  rig.writeBmp("bg.bmp", 60, 40, rgb(10, 20, 30));
  rig.writeSkin("<background filename=\"bg.bmp\"/>");
  PluginHost hosts[2];
  for (PluginHost& host : hosts) ASSERT_TRUE(host.load(pluginPath())) << host.error();
  const Window parent = tm1test::makeHostWindow(d, 60, 40);
  const Window gone = tm1test::makeHostWindow(d, 60, 40);
  XDestroyWindow(d, gone);
  XSync(d, False);

  int (*const before)(Display*, XErrorEvent*) = XSetErrorHandler(countHostError);
  hostErrors = 0;
  int opened[2] = {};
  for (int round = 0; round < 60; round++) {
    auto open = [&](int k) {
      const Window into = k == 1 && round % 2 ? gone : parent;
      if (hosts[k].dispatch(effEditOpen, 0, 0,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(into))) == 1)
        opened[k]++;
      hosts[k].dispatch(effEditClose);
    };
    std::thread other(open, 1);
    open(0);
    other.join();
    ASSERT_EQ(XSetErrorHandler(countHostError), &countHostError) << "round " << round;
  }
  EXPECT_EQ(opened[0], 60);
  EXPECT_EQ(hostErrors, 0);
  XWindowAttributes attributes;
  XGetWindowAttributes(d, gone, &attributes);  // the host's own error
  XSync(d, False);
  EXPECT_EQ(hostErrors, 1);
  XSetErrorHandler(before);
  for (PluginHost& host : hosts) host.unload();
  XDestroyWindow(d, parent);
  XCloseDisplay(d);
}
