// Drawing contexts: the frame's drawing surface and offscreen pictures.
//
// Pixel rules (no antialiasing anywhere):
// - lineTo draws from the pen position to the point, both end pixels included, one pixel wide
//   (lineWidth > 1 stamps a square of that size centred on every pixel of the line).
// - drawRect with kDrawStroked outlines the pixels of columns left and right and rows top and
//   bottom (both corners included); kDrawFilled fills columns left .. right - 1 and rows
//   top .. bottom - 1; kDrawFilledAndStroked does both. fillRect is drawRect(kDrawFilled).
// - drawPoint sets one pixel; getPoint reads one back.
// - Every operation adds the context's offset to its coordinates and is clipped to the clip
//   rectangle and the surface.
// Text is drawn by the backend in exactly the font colour, clipped to its rectangle.
//
// Scale. A context of scale 2 (a HiDPI editor) has a surface twice its size in each direction;
// every coordinate is multiplied by the scale on its way to the surface: a pixel becomes a 2 x 2
// block, a line of width w is drawn 2w wide along a line between the doubled points, text at
// twice the font size (crisp, not enlarged), bitmaps pixel-doubled. Views keep working in their
// own coordinates; only code that touches the surface's pixels sees the scale.
#pragma once

#include <cstdint>

#include "host/gui/cgeometry.h"

namespace VSTGUI {

class CFrame;
class CBitmap;
class PlatformSurface;

// Mouse buttons and modifier keys, as getMouseButtons reports them.
enum CButton {
  kLButton = 1,
  kMButton = 2,
  kRButton = 4,
  kShift = 8,
  kControl = 16,
  kAlt = 32,
  kApple = 64,  // never reported on this platform
};

// Font ids: 0 Arial 12 (always bold), 1 Arial 18, 2 Arial 14, 3 Arial 12, 4 Arial 11,
// 5 Arial 10, 6 Arial 9, 7 Symbol 13. An id outside 0..7 means 0.
enum CFont {
  kSystemFont = 0,
  kNormalFontVeryBig,
  kNormalFontBig,
  kNormalFont,
  kNormalFontSmall,
  kNormalFontSmaller,
  kNormalFontVerySmall,
  kSymbolFont,
  kNumStandardFonts
};

// Text face bits.
enum CTxtFace {
  kNormalFace = 0,
  kBoldFace = 1,
  kItalicFace = 2,
  kUnderlineFace = 4,
};

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

enum CLineStyle { kLineSolid = 0, kLineOnOffDash };

enum CDrawMode { kCopyMode = 0, kOrMode, kXorMode };

// The family and default pixel size of a font id (ids outside 0..7 give font 0).
const char* fontFamily(long fontId);
int fontDefaultSize(long fontId);

class CDrawContext {
 public:
  // A context drawing onto surface (not owned) for frame (may be null).
  CDrawContext(CFrame* frame, PlatformSurface* surface);
  virtual ~CDrawContext();

  // Lines.
  void moveTo(const CPoint& point);
  void lineTo(const CPoint& point);
  void getLoc(CPoint& where) const { where = penLoc; }
  // Connected lines through numberOfPoints points (a single point draws that pixel).
  void polyLine(const CPoint* points, long numberOfPoints);
  // numberOfLines separate lines, each from points[2i] to points[2i + 1].
  void drawLines(const CPoint* points, long numberOfLines);
  void setLineStyle(CLineStyle style) { lineStyle = style; }
  CLineStyle getLineStyle() const { return lineStyle; }
  void setLineWidth(CCoord width) { lineWidth = width < 1 ? 1 : width; }
  CCoord getLineWidth() const { return lineWidth; }
  void setDrawMode(CDrawMode mode) { drawMode = mode; }
  CDrawMode getDrawMode() const { return drawMode; }

  // Rectangles and pixels.
  void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
  void fillRect(const CRect& rect);
  void drawPoint(const CPoint& point, CColor color);
  // The colour of a pixel (fourth byte 0); black outside the surface.
  CColor getPoint(const CPoint& point);

  // Colours.
  void setFrameColor(const CColor color) { frameColor = color; }
  CColor getFrameColor() const { return frameColor; }
  void setFillColor(const CColor color) { fillColor = color; }
  CColor getFillColor() const { return fillColor; }
  void setFontColor(const CColor color) { fontColor = color; }
  CColor getFontColor() const { return fontColor; }

  // Text. size 0 takes the font's own size; style is the face bits.
  void setFont(CFont fontID, const long size = 0, long style = 0);
  CFont getFont() const { return font; }
  long getFontSize() const { return fontSize; }
  long getFontStyle() const { return fontStyle; }
  CCoord getStringWidth(const char* string);
  // Draws the text inside rect, vertically centred, clipped to rect. With opaque the rectangle is
  // filled with the fill colour first.
  void drawString(const char* string, const CRect& rect, const short opaque = false,
                  const CHoriTxtAlign hAlign = kCenterText);

  // Clipping, in the same coordinates as drawing.
  void setClipRect(const CRect& clip);
  CRect& getClipRect(CRect& clip) const;
  void resetClipRect();

  // An offset added to every coordinate drawn.
  void setOffset(const CPoint& offset) { this->offset = offset; }
  CPoint getOffset() const { return offset; }

  // The mouse, as the frame sees it: buttons as CButton bits, position relative to the frame
  // (less this context's offset).
  long getMouseButtons();
  void getMouseLocation(CPoint& point);

  CFrame* getFrame() const { return frame; }
  PlatformSurface* getSurface() const { return surface; }
  // Surface pixels per coordinate unit: 1, or 2 for a HiDPI frame.
  int getScale() const { return scale; }
  void setScale(int newScale);
  // A rectangle of this context's coordinates in surface pixels (offset added, scaled).
  CRect toSurface(const CRect& rect) const;
  // Drawing at the surface's own resolution, for views that place their pixels more finely
  // than their coordinates at scale 2: points are surface pixels from the context's origin (its
  // offset, scaled), and each pixel drawn is a block of scale x scale with its top-left there,
  // so that the drawing is as thick as at scale 1. The line joins the points as polyLine does,
  // in the frame colour.
  void polyLineFine(const CPoint* points, long numberOfPoints);
  void drawPointFine(const CPoint& point, CColor color);
  // The surface area touched by drawing since the last call, which then starts afresh.
  CRect takeTouchedArea();

  // Low-level access used by bitmaps and offscreen copies: the clip in surface pixels.
  CRect surfaceClip() const;
  void touch(const CRect& surfaceArea);

 protected:
  void plot(CCoord x, CCoord y, uint32_t pixel);  // surface coordinates, clipped
  // Surface coordinates of a point's pixel (its block's top-left corner at scale 2).
  void drawLineSurface(CCoord x0, CCoord y0, CCoord x1, CCoord y1, uint32_t pixel);
  void fillSurface(CRect area, uint32_t pixel);

  CFrame* frame;
  PlatformSurface* surface;
  CPoint penLoc;
  CPoint offset;
  CRect clipRect;  // in surface pixels
  CRect touched;   // in surface pixels
  CColor frameColor;
  CColor fillColor;
  CColor fontColor;
  CFont font = kSystemFont;
  long fontSize;
  long fontStyle = 0;
  CCoord lineWidth = 1;
  CLineStyle lineStyle = kLineSolid;
  CDrawMode drawMode = kCopyMode;
  int scale = 1;

 private:
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;
};

// A picture of its own size that views draw into and then copy onto the screen.
class COffscreenContext : public CDrawContext {
 public:
  // A picture of width x height for frame, filled with backgroundColor; of the frame's scale.
  COffscreenContext(CFrame* frame, long width, long height,
                    const CColor backgroundColor = kBlackCColor);
  ~COffscreenContext() override;

  // False when the picture could not be made (a size below 1, or no memory): drawing into it
  // and copying from it then do nothing.
  bool isValid() const { return surface != nullptr; }
  long getWidth() const { return width; }
  long getHeight() const { return height; }

  // Copies the picture into pContext at destRect, taking pixels from srcOffset of the picture.
  void copyFrom(CDrawContext* pContext, CRect destRect, CPoint srcOffset = CPoint(0, 0));
  // Copies srcRect of the picture into pContext with its top-left corner at destOffset.
  void copyTo(CDrawContext* pContext, CRect& srcRect, CPoint destOffset = CPoint(0, 0));

  bool writePng(const char* path);

 private:
  long width;
  long height;
};

// Packs a colour as a surface pixel and back.
inline uint32_t pixelOf(CColor c) {
  return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}
inline CColor colorOf(uint32_t p) {
  CColor c = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
              static_cast<unsigned char>(p), 0};
  return c;
}

}  // namespace VSTGUI
