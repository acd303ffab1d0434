// The X11 backend of the frame window: a child window of the host's window on a display
// connection of its own. Events are taken when the frame asks (from the editor's idle), the
// pointer is read with XQueryPointer, and the changed parts of the back buffer are put into the
// window as images in the window's pixel format.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/gui/cdrawcontext.h"
#include "host/gui/cplatform.h"

namespace VSTGUI {

namespace {

// X errors during creation (a parent window that does not exist) must not end the host. Xlib's
// error handler is one for the whole process: every swap of it takes this lock, so that editors
// created on two threads at once never take each other's handler for the host's, and the
// handler that was there is always put back. While ours is in place, errors of other
// connections (the host's own) go on to the handler it replaced.
std::mutex errorHandlerLock;
Display* creatingOn = nullptr;  // the connection whose errors are ours (under the lock)
bool creationFailed = false;
int (*replacedHandler)(Display*, XErrorEvent*) = nullptr;
int recordError(Display* display, XErrorEvent* error) {
  if (display == creatingOn) {
    creationFailed = true;
    return 0;
  }
  return replacedHandler ? replacedHandler(display, error) : 0;
}

long buttonsOfState(unsigned int state) {
  long b = 0;
  if (state & Button1Mask) b |= kLButton;
  if (state & Button2Mask) b |= kMButton;
  if (state & Button3Mask) b |= kRButton;
  if (state & ShiftMask) b |= kShift;
  if (state & ControlMask) b |= kControl;
  if (state & Mod1Mask) b |= kAlt;
  return b;
}

// Converts back-buffer pixels (0x00RRGGBB) into the window's pixel format.
struct PixelFormat {
  unsigned long mask[3];
  int shift[3];
  int bits[3];
  explicit PixelFormat(const Visual* v) {
    const unsigned long m[3] = {v->red_mask, v->green_mask, v->blue_mask};
    for (int i = 0; i < 3; i++) {
      mask[i] = m[i];
      shift[i] = 0;
      bits[i] = 0;
      if (!m[i]) continue;
      while (!((m[i] >> shift[i]) & 1ul)) shift[i]++;
      while (shift[i] + bits[i] < 64 && ((m[i] >> (shift[i] + bits[i])) & 1ul)) bits[i]++;
    }
  }
  unsigned long convert(uint32_t p) const {
    const unsigned c[3] = {(p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu};
    unsigned long out = 0;
    for (int i = 0; i < 3; i++) {
      if (!bits[i]) continue;
      const unsigned long v = bits[i] >= 8 ? (static_cast<unsigned long>(c[i]) << (bits[i] - 8))
                                           : (c[i] >> (8 - bits[i]));
      out |= (v << shift[i]) & mask[i];
    }
    return out;
  }
};

class X11Window : public PlatformWindow {
 public:
  X11Window(Display* d, Window w, const XWindowAttributes& wa)
      : display(d), window(w), visual(wa.visual), depth(wa.depth), format(wa.visual),
        width(wa.width), height(wa.height) {
    gc = XCreateGC(display, window, 0, nullptr);
  }
  ~X11Window() override {
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  void* nativeWindow() const override {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
  }

  void present(PlatformSurface* backBuffer, const CRect& area) override {
    if (!backBuffer) return;
    CRect a(area);
    a.bound(CRect(0, 0, backBuffer->width(), backBuffer->height()));
    if (a.isEmpty()) return;
    const int w = static_cast<int>(a.width()), h = static_cast<int>(a.height());
    // The changed area in the window's format, row by row.
    XImage* img = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!img) return;
    img->data = static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * h));
    if (!img->data) {
      XDestroyImage(img);
      return;
    }
    const uint32_t* src = backBuffer->pixels();
    const int stride = backBuffer->stride();
    const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst &&
                        visual->red_mask == 0xff0000ul && visual->green_mask == 0x00ff00ul &&
                        visual->blue_mask == 0x0000fful;
    for (int y = 0; y < h; y++) {
      const uint32_t* row = src + (a.top + y) * stride + a.left;
      if (direct) {
        std::memcpy(img->data + static_cast<size_t>(y) * img->bytes_per_line, row,
                    static_cast<size_t>(w) * 4);
      } else {
        for (int x = 0; x < w; x++) XPutPixel(img, x, y, format.convert(row[x]));
      }
    }
    XPutImage(display, window, gc, img, 0, 0, static_cast<int>(a.left), static_cast<int>(a.top),
              static_cast<unsigned>(w), static_cast<unsigned>(h));
    XDestroyImage(img);  // frees the data too
    XFlush(display);
  }

  void processEvents(PlatformWindowEvents& sink, bool exposuresOnly) override {
    XEvent ev;
    if (exposuresOnly) {
      while (XCheckTypedWindowEvent(display, window, Expose, &ev)) expose(sink, ev);
      return;
    }
    while (XPending(display) > 0) {
      XNextEvent(display, &ev);
      if (ev.xany.window != window) continue;
      switch (ev.type) {
        case Expose: expose(sink, ev); break;
        case MotionNotify: track(true, ev.xmotion.x, ev.xmotion.y); break;
        case EnterNotify:
        case LeaveNotify:
          // A grab (a press held) moves no pointer out of the window.
          if (ev.xcrossing.mode != NotifyGrab)
            track(ev.type == EnterNotify, ev.xcrossing.x, ev.xcrossing.y);
          break;
        case ButtonPress: {
          long b = buttonsOfState(ev.xbutton.state);
          if (ev.xbutton.button == Button1) b |= kLButton;
          else if (ev.xbutton.button == Button2) b |= kMButton;
          else if (ev.xbutton.button == Button3) b |= kRButton;
          else if (ev.xbutton.button == Button4 || ev.xbutton.button == Button5) {
            // One wheel step a press: button 4 turns it up, button 5 down.
            sink.windowWheel(CPoint(ev.xbutton.x, ev.xbutton.y),
                             ev.xbutton.button == Button4 ? 1.f : -1.f);
            break;
          } else break;  // sideways scrolling and further buttons
          track(true, ev.xbutton.x, ev.xbutton.y);
          sink.windowMouseDown(CPoint(ev.xbutton.x, ev.xbutton.y), b);
          break;
        }
        case KeyPress:
        case KeyRelease: key(sink, ev); break;
        default: break;
      }
    }
  }

  long mouseButtons() override {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
    return buttonsOfState(mask);
  }

  bool mouseLocation(CPoint& where) override {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
      where = CPoint();
      return false;
    }
    where = CPoint(wx, wy);
    track(wx >= 0 && wy >= 0 && wx < width && wy < height, wx, wy);
    return true;
  }

  bool trackedPointer(CPoint& where) override {
    // Asked once; from then on motion, crossing and press events keep it.
    if (!pointerKnown) mouseLocation(where);
    where = pointer;
    return pointerInside;
  }

  void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

 private:
  void track(bool inside, int x, int y) {
    pointerKnown = true;
    pointerInside = inside;
    pointer = CPoint(x, y);
  }

  // A key with a character (the unshifted symbol, so lower case with Shift too) goes to the
  // frame with the interface's modifier bits; keys without one are not used.
  void key(PlatformWindowEvents& sink, XEvent& ev) {
    const KeySym symbol = XLookupKeysym(&ev.xkey, 0);
    if (symbol < 0x20 || symbol > 0x7e) return;
    int character = static_cast<int>(symbol);
    if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
    int modifiers = 0;
    if (ev.xkey.state & ShiftMask) modifiers |= 1;
    if (ev.xkey.state & Mod1Mask) modifiers |= 2;
    if (ev.xkey.state & ControlMask) modifiers |= 8;
    sink.windowKey(ev.type == KeyPress, character, 0, modifiers);
  }

  void expose(PlatformWindowEvents& sink, const XEvent& ev) {
    sink.windowExposed(CRect(ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                             ev.xexpose.y + ev.xexpose.height));
  }

  Display* display;
  Window window;
  Visual* visual;
  int depth;
  PixelFormat format;
  GC gc;
  int width = 0, height = 0;
  bool pointerKnown = false;
  bool pointerInside = false;
  CPoint pointer;
};

}  // namespace

PlatformWindow* createPlatformWindow(void* parentWindow, int width, int height) {
  if (!parentWindow || width <= 0 || height <= 0) return nullptr;
  // A busy server may refuse a connection for a moment (the socket's queue is full): try again.
  Display* display = nullptr;
  for (int attempt = 0; attempt < 5 && !display; attempt++) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    display = XOpenDisplay(nullptr);
  }
  if (!display) return nullptr;
  const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parentWindow));

  XSync(display, False);
  Window window = 0;
  bool failed = false;
  {
    std::lock_guard<std::mutex> guard(errorHandlerLock);
    creatingOn = display;
    creationFailed = false;
    replacedHandler = XSetErrorHandler(recordError);
    XWindowAttributes pa;
    if (XGetWindowAttributes(display, parent, &pa) && !creationFailed) {
      window = XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, 0);
      XSelectInput(display, window,
                   ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask);
      XMapWindow(display, window);
    }
    XSync(display, False);
    XSetErrorHandler(replacedHandler);
    failed = creationFailed;
    creatingOn = nullptr;
    replacedHandler = nullptr;
  }
  XWindowAttributes wa;
  if (!window || failed || !XGetWindowAttributes(display, window, &wa)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return new X11Window(display, window, wa);
}

}  // namespace VSTGUI
