// The narrow seam between the toolkit and a platform backend: a pixel surface that can draw text
// and write itself as PNG, and a frame window embedded in the host's window. The toolkit draws
// lines, rectangles, pixels and bitmaps itself on the surface's pixels, so that drawing is
// pixel-exact whatever the backend; a backend adds text, PNG output and the window.
//
// Backends live in host/platform/ (cairo for surfaces, X11 for windows); the factories below are
// defined there.
#pragma once

#include <cstdint>

#include "host/gui/cgeometry.h"

namespace VSTGUI {

// A font as the backend renders it.
struct PlatformFont {
  const char* family;  // "Arial", "Symbol"
  int size;            // pixel size of the em
  long face;           // bits: 1 bold, 2 italic, 4 underlined
};

// A surface of 32-bit pixels 0x00RRGGBB, row after row from the top.
class PlatformSurface {
 public:
  virtual ~PlatformSurface() {}

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Pixels per row (at least width()).
  virtual int stride() const = 0;
  // The pixels, ready for direct reading and writing; call pixelsChanged() after writing.
  virtual uint32_t* pixels() = 0;
  virtual void pixelsChanged() = 0;

  // Draws text inside rect, clipped to clip (both in surface pixels), vertically centred,
  // aligned left (0), centred (1) or right (2), every drawn pixel in exactly the given colour.
  virtual void drawText(const char* text, const CRect& rect, const CRect& clip,
                        const PlatformFont& font, CColor color, int align) = 0;
  virtual CCoord textWidth(const char* text, const PlatformFont& font) = 0;

  // Writes the surface as a PNG file; false when it cannot.
  virtual bool writePng(const char* path) = 0;
};

// Null only when the size is not positive or memory runs out.
PlatformSurface* createPlatformSurface(int width, int height);

// What a window reports while its events are taken.
class PlatformWindowEvents {
 public:
  virtual ~PlatformWindowEvents() {}
  // A part of the window must be shown again from the back buffer.
  virtual void windowExposed(const CRect& area) = 0;
  // A mouse button went down at where (window pixels); buttons as the draw context's bits.
  virtual void windowMouseDown(const CPoint& where, long buttons) = 0;
  // The wheel turned by distance steps (positive: away from the user) with the pointer at where.
  virtual void windowWheel(const CPoint& where, float distance) {}
  // A key went down or up while the window had the keyboard focus: the character (lower case,
  // 0 for a key without one), the plug-in interface's virtual key and modifier bits (Shift 1,
  // Alternate 2, Control 8).
  virtual void windowKey(bool down, int character, int virtualKey, int modifiers) {}
};

// The frame's own window, a child of the host's window.
class PlatformWindow {
 public:
  virtual ~PlatformWindow() {}
  // The native handle of the frame's window (an X11 Window id on Linux).
  virtual void* nativeWindow() const = 0;
  // Copies area of the back buffer onto the window.
  virtual void present(PlatformSurface* backBuffer, const CRect& area) = 0;
  // Takes every waiting event and reports it. With exposuresOnly, only exposures are taken and
  // the other events stay queued (used inside mouse loops).
  virtual void processEvents(PlatformWindowEvents& sink, bool exposuresOnly) = 0;
  // The buttons and modifier keys held now, and the pointer position relative to the window.
  virtual long mouseButtons() = 0;
  virtual bool mouseLocation(CPoint& where) = 0;
  // The pointer position as the events taken so far left it, without asking the window system
  // (false while the pointer is outside the window); by default asked like mouseLocation().
  virtual bool trackedPointer(CPoint& where) { return mouseLocation(where); }
  // A short pause inside mouse loops, so that a loop does not hold the processor.
  virtual void pause() = 0;
};

// A child window of parentWindow (the host's native window) of the given size, with its own
// connection to the window system; null when it cannot be made.
PlatformWindow* createPlatformWindow(void* parentWindow, int width, int height);

}  // namespace VSTGUI
