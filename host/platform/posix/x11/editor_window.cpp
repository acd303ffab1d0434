// The X11 side of the offline host's editor window: a top-level window on a connection of its
// own, pointer input through the XTest extension, and the window's contents read back with
// XGetImage and written through the toolkit's PNG surface.
#include "host/platform/editor_window.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <memory>

#include "host/gui/cplatform.h"

namespace {

// The 8-bit value of one colour channel of an image pixel.
unsigned channel(unsigned long pixel, unsigned long mask) {
  // A visual without colour masks has mask 0, and the search for the lowest set bit below would
  // never end.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1ul)) shift++;
  const unsigned long value = (pixel & mask) >> shift, max = mask >> shift;
  // Scales the channel's full range to 0..255. With mask 0xf800 the shift is 11 and max is 31, so
  // a value of 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
  return static_cast<unsigned>(value * 255ul / max);
}

// A fixed size, as a host gives an editor that does not resize by itself.
void setFixedSize(Display* display, Window window, int width, int height) {
  // Equal minimum and maximum sizes are how a window manager is told that the user may not resize
  // the window. If the hints cannot be allocated, the window simply goes without them.
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
}

// Owns both the connection and the window. The input methods return false when the server lacks
// XTest; the others work without it. Requests are buffered by Xlib, so the methods that send them
// end with, or begin with, an XSync that makes the server handle them.
class X11EditorWindow : public EditorWindow {
 public:
  X11EditorWindow(Display* d, Window w, int width, int height, bool xtest)
      : display(d), window(w), width(width), height(height), xtest(xtest) {}
  ~X11EditorWindow() override {
    // The window must go first, as the request needs the connection that is closed next.
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  void* nativeWindow() const override {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
  }

  void sync() override {
    XSync(display, False);
    // The window's own events (exposures, structure changes) need no answer; drop them so that
    // the queue does not grow.
    XEvent ev;
    // The mask matches the one selected in openEditorWindow, so nothing this window asked for is
    // left in the queue.
    while (XCheckWindowEvent(display, window, ExposureMask | StructureNotifyMask, &ev)) {
    }
  }

  bool movePointer(int x, int y) override {
    if (!xtest) return false;
    int rx = 0, ry = 0;
    Window child;
    // XTest moves the pointer in screen coordinates, so the point is first translated from the
    // window to the root window.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XSync(display, False);
    return true;
  }

  // The press or release happens wherever the pointer is, so movePointer has to come first.
  bool setButton(bool down) override {
    if (!xtest) return false;
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
  }

  // Sends a complete press and release of one key with the modifiers held around it: bit 1 is
  // Shift, 2 is Alt and 8 is Control.
  bool typeKey(int character, int modifiers) override {
    if (!xtest) return false;
    // The plug-in's window (the first child) takes the keys, as when a host gives it the focus.
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window focus = window;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && count > 0)
      focus = children[0];
    // Xlib allocates the child list, which must be freed whether or not a child was taken from it.
    if (children) XFree(children);
    XSetInputFocus(display, focus, RevertToParent, CurrentTime);
    // A letter or digit is its own keysym name. 'a' and 'A' share one key, so a capital needs the
    // Shift bit as well.
    const char name[2] = {static_cast<char>(character), 0};
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(name));
    if (!key) return false;
    const KeySym held[] = {XK_Shift_L, XK_Alt_L, XK_Control_L};
    const int bits[] = {1, 2, 8};
    // Modifiers go down before the key and come up after it in reverse order: for 9, Shift then
    // Control are pressed, and Control then Shift released.
    for (int i = 0; i < 3; i++)
      if (modifiers & bits[i])
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, held[i]), True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    for (int i = 2; i >= 0; i--)
      if (modifiers & bits[i])
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, held[i]), False, CurrentTime);
    XSync(display, False);
    return true;
  }

  // The key stays down until a call with down false, so it applies to clicks and keys sent in
  // between. Any key other than kShiftKey is treated as Control.
  bool setModifier(Modifier key, bool down) override {
    if (!xtest) return false;
    const KeyCode code =
        XKeysymToKeycode(display, key == kShiftKey ? XK_Shift_L : XK_Control_L);
    if (!code) return false;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
  }

  bool resize(int newWidth, int newHeight) override {
    if (newWidth <= 0 || newHeight <= 0 || newWidth > 16384 || newHeight > 16384) return false;
    // The limits change before the size; with the old ones still set, a window manager could hold
    // the window to its former size.
    setFixedSize(display, window, newWidth, newHeight);
    XResizeWindow(display, window, static_cast<unsigned>(newWidth),
                  static_cast<unsigned>(newHeight));
    XSync(display, False);
    // writePng takes the picture's size from these fields, so they must follow the window.
    width = newWidth;
    height = newHeight;
    return true;
  }

  bool writePng(const std::string& path, std::string& error) override {
    XSync(display, False);
    // Read from the screen where the window lies, so that child windows of another visual (an
    // editor drawn with OpenGL) come out as they are shown.
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rx, &ry, &child);
    const int screenW = DisplayWidth(display, DefaultScreen(display));
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    // XGetImage raises an X error for an area that leaves the screen, and Xlib's default handler
    // ends the process. A window 800 wide at rx 300 needs a screen at least 1100 wide.
    if (rx < 0 || ry < 0 || rx + width > screenW || ry + height > screenH) {
      error = "the editor window does not fit on the screen";
      return false;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), rx, ry,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) {
      error = "cannot read the window's pixels";
      return false;
    }
    std::unique_ptr<VSTGUI::PlatformSurface> surface(
        VSTGUI::createPlatformSurface(width, height));
    if (!surface) {
      XDestroyImage(image);
      error = "no memory for the picture";
      return false;
    }
    uint32_t* pixels = surface->pixels();
    const int stride = surface->stride();
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        const unsigned long p = XGetPixel(image, x, y);
        // Packs the pixel as 0x00RRGGBB whatever the screen's own format is. The stride counts
        // pixels, not bytes, since it indexes a uint32_t array.
        pixels[y * stride + x] = (channel(p, image->red_mask) << 16) |
                                 (channel(p, image->green_mask) << 8) |
                                 channel(p, image->blue_mask);
      }
    }
    XDestroyImage(image);
    surface->pixelsChanged();
    if (!surface->writePng(path.c_str())) {
      error = "cannot write " + path;
      return false;
    }
    return true;
  }

 private:
  Display* display;
  Window window;
  int width, height;
  bool xtest;
};

}  // namespace

// The caller owns the returned window. On failure the result is null and error says why.
EditorWindow* openEditorWindow(int width, int height, const std::string& title,
                               std::string& error) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    error = "the editor's size " + std::to_string(width) + "x" + std::to_string(height) +
            " is not a window size";
    return nullptr;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "cannot open the X display (set DISPLAY, or run under xvfb-run)";
    return nullptr;
  }
  int event, errorBase, major, minor;
  const bool xtest = XTestQueryExtension(display, &event, &errorBase, &major, &minor);
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, title.c_str());
  setFixedSize(display, window, width, height);
  // Events must be selected before the window is mapped, or the MapNotify awaited below might
  // never be delivered.
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  XMapWindow(display, window);
  // Blocks until the window is mapped, so that input and pictures do not come before it is there.
  // Other structure events met on the way are dropped; exposures stay queued until sync.
  for (XEvent ev;;) {
    XWindowEvent(display, window, StructureNotifyMask, &ev);
    if (ev.type == MapNotify) break;
  }
  return new X11EditorWindow(display, window, width, height, xtest);
}
