// Bitmaps: plain and keyed draws into a context, the global transparent key, reference counting.
#include <gtest/gtest.h>

#include <vector>

#include "tests/gui/gui_test_util.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

// A w x h picture whose pixel (x, y) is (x * 16 + 1, y * 16 + 1, 99).
std::vector<uint32_t> ramp(int w, int h) {
  std::vector<uint32_t> px;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) px.push_back(pixelOf(MakeCColor(x * 16 + 1, y * 16 + 1, 99)));
  return px;
}

class CountedBitmap : public CBitmap {
 public:
  explicit CountedBitmap(int* deaths) : deaths(deaths) {}
  ~CountedBitmap() override { ++*deaths; }
  int* deaths;
};

}  // namespace

TEST(Bitmap, WithoutPictureIsEmptyAndDrawsNothing) {
  CBitmap b;
  EXPECT_FALSE(b.isLoaded());
  EXPECT_EQ(b.getWidth(), 0);
  EXPECT_EQ(b.getHeight(), 0);
  COffscreenContext off(nullptr, 8, 8, kBlackCColor);
  CRect r(0, 0, 8, 8);
  b.draw(&off, r);
  b.drawTransparent(&off, r);
  EXPECT_EQ(countNot(off, r, kBlackCColor), 0);
  EXPECT_FALSE(b.setPicture(0, 4, nullptr));
}

TEST(Bitmap, DrawsAtARectangleFromASourceOffset) {
  CBitmap b;
  std::vector<uint32_t> px = ramp(4, 3);
  ASSERT_TRUE(b.setPicture(4, 3, px.data()));
  EXPECT_EQ(b.getWidth(), 4);
  EXPECT_EQ(b.getHeight(), 3);

  COffscreenContext off(nullptr, 16, 16, kBlackCColor);
  CRect r(5, 6, 7, 8);
  b.draw(&off, r, CPoint(1, 1));
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++)
      EXPECT_TRUE(off.getPoint(CPoint(5 + x, 6 + y)).sameRgb(b.getPixel(1 + x, 1 + y)));
  EXPECT_EQ(countNot(off, CRect(0, 0, 16, 16), kBlackCColor), 4);

  // A rectangle beyond the picture is cut at the picture's edge.
  COffscreenContext off2(nullptr, 16, 16, kBlackCColor);
  CRect big(0, 0, 16, 16);
  b.draw(&off2, big, CPoint(2, 0));
  EXPECT_EQ(countNot(off2, big, kBlackCColor), 2 * 3);
  EXPECT_TRUE(off2.getPoint(CPoint(0, 0)).sameRgb(b.getPixel(2, 0)));
}

TEST(Bitmap, TransparentDrawSkipsTheKeyColour) {
  const CColor saved = kTransparentCColor;
  kTransparentCColor.red = 0;
  kTransparentCColor.blue = 0;  // white becomes pure green, as the skin editor sets it
  CBitmap keyed;
  kTransparentCColor = saved;
  CBitmap whiteKeyed;
  EXPECT_TRUE(keyed.getTransparentColor().sameRgb(kGreenCColor));
  EXPECT_TRUE(whiteKeyed.getTransparentColor().sameRgb(kWhiteCColor));

  const uint32_t g = pixelOf(kGreenCColor), r = pixelOf(kRedCColor), w = pixelOf(kWhiteCColor);
  const uint32_t px[] = {g, r, w, g};
  keyed.setPicture(2, 2, px);
  whiteKeyed.setPicture(2, 2, px);

  const CColor bg = {1, 2, 3, 0};
  COffscreenContext off(nullptr, 4, 4, bg);
  CRect at(1, 1, 3, 3);
  keyed.drawTransparent(&off, at);
  EXPECT_TRUE(off.getPoint(CPoint(1, 1)).sameRgb(bg));  // green: left out
  EXPECT_TRUE(off.getPoint(CPoint(2, 1)).sameRgb(kRedCColor));
  EXPECT_TRUE(off.getPoint(CPoint(1, 2)).sameRgb(kWhiteCColor));
  EXPECT_TRUE(off.getPoint(CPoint(2, 2)).sameRgb(bg));

  COffscreenContext off2(nullptr, 4, 4, bg);
  whiteKeyed.drawTransparent(&off2, at);
  EXPECT_TRUE(off2.getPoint(CPoint(1, 1)).sameRgb(kGreenCColor));
  EXPECT_TRUE(off2.getPoint(CPoint(1, 2)).sameRgb(bg));  // white: left out

  // The plain draw copies every pixel.
  COffscreenContext off3(nullptr, 4, 4, bg);
  keyed.draw(&off3, at);
  EXPECT_TRUE(off3.getPoint(CPoint(1, 1)).sameRgb(kGreenCColor));

  // Half-way blend.
  COffscreenContext off4(nullptr, 4, 4, kBlackCColor);
  keyed.drawAlphaBlend(&off4, at, CPoint(0, 0), 255);
  EXPECT_TRUE(off4.getPoint(CPoint(2, 1)).sameRgb(kRedCColor));
}

TEST(Bitmap, ReferenceCountingAndViews) {
  int deaths = 0;
  auto* b = new CountedBitmap(&deaths);
  EXPECT_EQ(b->getNbReference(), 1);
  b->remember();
  b->forget();
  EXPECT_EQ(deaths, 0);
  {
    CView view(CRect(0, 0, 4, 4));
    view.setBackground(b);  // the view holds its own reference
    EXPECT_EQ(b->getNbReference(), 2);
    b->forget();  // the creator lets go; the view keeps it alive
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}
