// Drawing on a frame of scale 2 (a HiDPI editor): rectangles, lines, pixels, bitmaps, offscreen
// copies and clipping come out as the scale-1 picture with every pixel doubled; text and slanted
// lines are drawn at the doubled resolution instead, so they are no doubled copy.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/gui/cbitmap.h"
#include "host/gui/cframe.h"
#include "host/gui/cplatform.h"

using namespace VSTGUI;

namespace {

const CColor kInk = {200, 40, 90, 255};
const CColor kFill = {10, 180, 30, 255};

uint32_t at(CFrame& f, int x, int y) {
  PlatformSurface* s = f.getBackBuffer()->getSurface();
  return s->pixels()[y * s->stride() + x];
}

// Everything but text, in a frame's own coordinates.
void drawShapes(CFrame& frame, bool withText) {
  CDrawContext* c = frame.getBackBuffer();
  c->setFillColor(kFill);
  c->fillRect(CRect(2, 3, 20, 11));
  c->setFrameColor(kInk);
  c->drawRect(CRect(4, 14, 30, 22), kDrawStroked);
  c->setLineWidth(3);
  c->moveTo(CPoint(5, 1));
  c->lineTo(CPoint(5, 8));
  c->setLineWidth(1);
  c->setLineStyle(kLineOnOffDash);
  c->moveTo(CPoint(10, 25));
  c->lineTo(CPoint(38, 25));
  c->setLineStyle(kLineSolid);
  c->drawPoint(CPoint(39, 0), kInk);
  // A bitmap, keyed and plain, and a clipped fill through an offset.
  std::vector<uint32_t> pixels(6 * 4);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = i % 5 == 0 ? 0x00ff00u : 0x102030u * i;
  CBitmap bitmap;
  bitmap.setPicture(6, 4, pixels.data());
  CRect where(24, 2, 30, 6);
  bitmap.drawTransparent(c, where);
  CRect where2(31, 2, 40, 9);
  bitmap.draw(c, where2, CPoint(1, 1));
  c->setOffset(CPoint(3, 0));
  c->setClipRect(CRect(0, 26, 10, 29));
  c->setFillColor(kInk);
  c->fillRect(CRect(-5, 20, 20, 40));
  CRect clip;
  c->getClipRect(clip);
  EXPECT_EQ(clip, CRect(0, 26, 10, 29));
  c->resetClipRect();
  c->setOffset(CPoint(0, 0));
  // An offscreen picture of the frame's scale copied in.
  COffscreenContext picture(&frame, 6, 3, kInk);
  EXPECT_EQ(picture.getScale(), frame.getScale());
  picture.setFrameColor(kFill);
  picture.moveTo(CPoint(0, 1));
  picture.lineTo(CPoint(5, 1));
  picture.copyFrom(c, CRect(32, 20, 38, 23));
  if (withText) {
    // A slanted line goes in single steps between its doubled ends, like the text finer than a
    // doubled copy.
    c->moveTo(CPoint(1, 23));
    c->lineTo(CPoint(37, 12));
    c->setFontColor(kInk);
    c->setFont(kNormalFontBig);
    c->drawString("Aj", CRect(0, 26, 40, 40), false, kLeftText);
  }
}

TEST(ScaledDrawing, ShapesComeOutPixelDoubledAndTextAtTheDoubledResolution) {
  const CRect size(0, 0, 40, 40);
  CFrame one(size, nullptr, nullptr, 1), two(size, nullptr, nullptr, 2);
  ASSERT_EQ(two.getBackBuffer()->getSurface()->width(), 80);
  ASSERT_EQ(two.getBackBuffer()->getSurface()->height(), 80);
  drawShapes(one, false);
  drawShapes(two, false);
  long mismatched = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      for (int d = 0; d < 4; d++) mismatched += at(two, 2 * x + d % 2, 2 * y + d / 2) != at(one, x, y);
  EXPECT_EQ(mismatched, 0);
  // The text: drawn, and finer than a doubled copy (some 2 x 2 block of it is not one colour).
  drawShapes(two, true);
  long inked = 0, splitBlocks = 0;
  for (int y = 26; y < 40; y++)
    for (int x = 0; x < 40; x++) {
      const uint32_t p = at(two, 2 * x, 2 * y);
      inked += p == pixelOf(kInk);
      splitBlocks += p != at(two, 2 * x + 1, 2 * y) || p != at(two, 2 * x, 2 * y + 1);
    }
  EXPECT_GT(inked, 10);
  EXPECT_GT(splitBlocks, 10);
  // Text widths are in the frame's coordinates: about the same at both scales.
  one.getBackBuffer()->setFont(kNormalFontBig);
  two.getBackBuffer()->setFont(kNormalFontBig);
  EXPECT_NEAR(two.getBackBuffer()->getStringWidth("Tidemill"),
              one.getBackBuffer()->getStringWidth("Tidemill"), 2);
}

}  // namespace
