// Offscreen drawing read back pixel by pixel: lines, rectangles, polylines, pixels, clipping,
// offsets, offscreen copies and text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/gui/gui_test_util.h"

using namespace VSTGUI;
using namespace tm1test;

namespace {

// Each drawing test sets up a small COffscreenContext with one known background colour, sets
// colours or fonts, draws, and reads the result back through pixelsOf, countNot and inkBox.
// Counting pixels of the exact colour alongside pixels that differ from the background shows both
// that the shape is there and that nothing else was touched. The text tests share drawText, which
// reduces a picture to a TextRun, so runs can be compared by numbers. Contexts are local to a
// test, loop pass or helper call, so no drawing state carries over.
const CColor kInk = {200, 40, 90, 255};
// Differs from kInk and from the black and white backgrounds, so outline, fill and background can
// be counted separately in one picture.
const CColor kFill = {10, 180, 30, 255};
// Covers the 32 by 24 contexts exactly. If those contexts grow, this must grow too, or stray
// pixels beyond it go uncounted.
const CRect kAll(0, 0, 32, 24);

bool contains(const std::vector<CPoint>& pts, CPoint p) {
  return std::find(pts.begin(), pts.end(), p) != pts.end();
}

}  // namespace

// Right and bottom are excluded: (2, 3, 6, 8) holds columns 2..5 and rows 3..7, so it is 4 wide
// and 5 high and its last point is (5, 7).
TEST(Geometry, RectanglesAreHalfOpen) {
  CRect r(2, 3, 6, 8);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.height(), 5);
  EXPECT_TRUE(r.pointInside(CPoint(2, 3)));
  EXPECT_TRUE(r.pointInside(CPoint(5, 7)));
  EXPECT_FALSE(r.pointInside(CPoint(6, 7)));
  EXPECT_FALSE(r.pointInside(CPoint(5, 8)));
  CRect b(r);
  // Narrows b in place to the common area: left max(2, 4), top max(3, 0), right min(6, 20), bottom
  // min(8, 5).
  b.bound(CRect(4, 0, 20, 5));
  EXPECT_EQ(b, CRect(4, 3, 6, 5));
  b.bound(CRect(50, 50, 60, 60));
  EXPECT_TRUE(b.isEmpty());
  // Touching at column 6 shares no pixel, so it is no overlap; the next rectangle shares just the
  // pixel (5, 7).
  EXPECT_FALSE(r.rectOverlap(CRect(6, 3, 9, 9)));
  EXPECT_TRUE(r.rectOverlap(CRect(5, 7, 9, 9)));
}

TEST(OffscreenDrawing, StartsInItsBackgroundColour) {
  COffscreenContext off(nullptr, 8, 5, kFill);
  ASSERT_TRUE(off.isValid());
  EXPECT_EQ(off.getWidth(), 8);
  EXPECT_EQ(off.getHeight(), 5);
  EXPECT_EQ(countNot(off, CRect(0, 0, 8, 5), kFill), 0);
  COffscreenContext none(nullptr, 0, 5);
  EXPECT_FALSE(none.isValid());
  none.drawPoint(CPoint(0, 0), kInk);  // no picture: nothing happens
  none.fillRect(CRect(0, 0, 4, 4));
}

TEST(OffscreenDrawing, LinesIncludeBothEnds) {
  struct Case {
    CPoint from, to;
    // The longer of the two coordinate distances plus one: {0, 0} to {2, 6} gives 6 + 1 = 7.
    long count;
  } cases[] = {
      {{2, 3}, {7, 3}, 6},     // horizontal
      {{4, 9}, {4, 2}, 8},     // vertical, drawn upwards
      {{1, 1}, {5, 5}, 5},     // diagonal
      {{0, 0}, {2, 6}, 7},     // steep
      {{10, 10}, {10, 10}, 1}, // a single pixel
  };
  for (const Case& c : cases) {
    // A new picture for each case keeps earlier lines out of the counts.
    COffscreenContext off(nullptr, 32, 24, kBlackCColor);
    off.setFrameColor(kInk);
    off.moveTo(c.from);
    off.lineTo(c.to);
    std::vector<CPoint> ink = pixelsOf(off, kAll, kInk);
    EXPECT_EQ(static_cast<long>(ink.size()), c.count) << c.from.h << "," << c.from.v;
    EXPECT_TRUE(contains(ink, c.from));
    EXPECT_TRUE(contains(ink, c.to));
    EXPECT_EQ(countNot(off, kAll, kBlackCColor), c.count);  // nothing blended around the line
    CPoint pen;
    // The pen must rest on the end point, so that a following lineTo continues from there.
    off.getLoc(pen);
    EXPECT_EQ(pen, c.to);
  }
}

TEST(OffscreenDrawing, DiagonalLineHitsEveryStep) {
  COffscreenContext off(nullptr, 32, 24, kBlackCColor);
  off.setFrameColor(kInk);
  off.moveTo(CPoint(3, 2));
  off.lineTo(CPoint(9, 8));
  for (int i = 0; i <= 6; i++) EXPECT_TRUE(off.getPoint(CPoint(3 + i, 2 + i)).sameRgb(kInk)) << i;
}

TEST(OffscreenDrawing, RectangleOutlineFillAndBoth) {
  // The outline runs along columns 2 and 6 and rows 2 and 5, so it reaches one pixel beyond the
  // half-open fill to the right and below.
  const CRect r(2, 2, 6, 5);
  {
    COffscreenContext off(nullptr, 32, 24, kBlackCColor);
    off.setFrameColor(kInk);
    off.drawRect(r, kDrawStroked);
    // Columns 2 and 6, rows 2 and 5, corners included: 5 + 5 + 2 + 2 pixels.
    EXPECT_EQ(pixelsOf(off, kAll, kInk).size(), 14u);
    // The four corners first, then one pixel from the inside of each edge.
    for (CPoint p : {CPoint(2, 2), CPoint(6, 2), CPoint(6, 5), CPoint(2, 5), CPoint(4, 2),
                     CPoint(2, 4), CPoint(6, 3), CPoint(3, 5)})
      EXPECT_TRUE(off.getPoint(p).sameRgb(kInk)) << p.h << "," << p.v;
    EXPECT_TRUE(off.getPoint(CPoint(4, 3)).sameRgb(kBlackCColor));
  }
  {
    COffscreenContext off(nullptr, 32, 24, kBlackCColor);
    off.setFillColor(kFill);
    off.fillRect(r);
    std::vector<CPoint> filled = pixelsOf(off, kAll, kFill);
    EXPECT_EQ(filled.size(), 12u);  // columns 2..5, rows 2..4
    EXPECT_TRUE(contains(filled, CPoint(2, 2)));
    EXPECT_TRUE(contains(filled, CPoint(5, 4)));
    EXPECT_EQ(countNot(off, kAll, kBlackCColor), 12);
  }
  {
    COffscreenContext off(nullptr, 32, 24, kBlackCColor);
    off.setFillColor(kFill);
    off.setFrameColor(kInk);
    // The outline wins where the two overlap: the fill alone has 12 pixels, the top row and left
    // column take 4 + 2 of them, and 6 remain.
    off.drawRect(r, kDrawFilledAndStroked);
    EXPECT_EQ(pixelsOf(off, kAll, kInk).size(), 14u);
    EXPECT_EQ(pixelsOf(off, kAll, kFill).size(), 6u);  // the inside: columns 3..5, rows 3..4
    EXPECT_EQ(countNot(off, kAll, kBlackCColor), 20);
  }
}

TEST(OffscreenDrawing, PolylineJoinsItsPoints) {
  COffscreenContext off(nullptr, 32, 24, kBlackCColor);
  off.setFrameColor(kInk);
  const CPoint pts[] = {{1, 1}, {5, 1}, {5, 4}, {8, 7}};
  off.polyLine(pts, 4);
  std::vector<CPoint> ink = pixelsOf(off, kAll, kInk);
  for (int x = 1; x <= 5; x++) EXPECT_TRUE(contains(ink, CPoint(x, 1)));
  for (int y = 1; y <= 4; y++) EXPECT_TRUE(contains(ink, CPoint(5, y)));
  for (int i = 0; i <= 3; i++) EXPECT_TRUE(contains(ink, CPoint(5 + i, 4 + i)));
  // The segments have 5, 4 and 4 pixels; the two shared joints count once, which leaves 11.
  EXPECT_EQ(ink.size(), 5u + 3u + 3u);

  COffscreenContext one(nullptr, 8, 8, kBlackCColor);
  one.setFrameColor(kInk);
  // A single point has no segment to draw, yet it must still leave one pixel.
  one.polyLine(pts, 1);
  EXPECT_EQ(pixelsOf(one, CRect(0, 0, 8, 8), kInk).size(), 1u);
}

TEST(OffscreenDrawing, PixelsClipAndOffset) {
  COffscreenContext off(nullptr, 16, 16, kBlackCColor);
  off.drawPoint(CPoint(3, 4), kInk);
  EXPECT_TRUE(off.getPoint(CPoint(3, 4)).sameRgb(kInk));
  off.drawPoint(CPoint(-1, 4), kInk);  // outside: ignored
  // Column 16 is the first one past the right edge of a 16 pixel wide picture.
  off.drawPoint(CPoint(16, 0), kInk);
  EXPECT_EQ(countNot(off, CRect(0, 0, 16, 16), kBlackCColor), 1);

  off.setClipRect(CRect(4, 4, 8, 8));
  off.setFillColor(kFill);
  off.fillRect(CRect(0, 0, 16, 16));
  // The fill asks for all 256 pixels, but only the 4 by 4 clip area may change.
  EXPECT_EQ(pixelsOf(off, CRect(0, 0, 16, 16), kFill).size(), 16u);
  CRect clip;
  EXPECT_EQ(off.getClipRect(clip), CRect(4, 4, 8, 8));
  // Needed before the next step: (11, 12) lies outside the clip, which would swallow the point.
  off.resetClipRect();

  // The offset is added to drawing coordinates: (1, 2) lands on (11, 12). It is set back to zero
  // before reading, so the check uses plain picture coordinates.
  off.setOffset(CPoint(10, 10));
  off.drawPoint(CPoint(1, 2), kWhiteCColor);
  off.setOffset(CPoint(0, 0));
  EXPECT_TRUE(off.getPoint(CPoint(11, 12)).sameRgb(kWhiteCColor));
}

TEST(OffscreenDrawing, CopyIntoAnotherContext) {
  COffscreenContext src(nullptr, 4, 4, kBlackCColor);
  // Every source pixel gets its own colour, for example (3, 2) becomes (31, 21, 7), so a shifted
  // or transposed copy cannot match, and none equals the white destination.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      src.drawPoint(CPoint(x, y), MakeCColor(static_cast<unsigned char>(10 * x + 1),
                                             static_cast<unsigned char>(10 * y + 1), 7));
  COffscreenContext dst(nullptr, 20, 20, kWhiteCColor);
  // The context it is called on is the source; the rectangle is in the destination and the point
  // is where reading starts in the source.
  src.copyFrom(&dst, CRect(10, 10, 13, 13), CPoint(1, 1));
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++)
      EXPECT_TRUE(dst.getPoint(CPoint(10 + x, 10 + y)).sameRgb(src.getPoint(CPoint(1 + x, 1 + y))));
  EXPECT_EQ(countNot(dst, CRect(0, 0, 20, 20), kWhiteCColor), 9);

  // A destination larger than the source's remaining part takes only what there is.
  COffscreenContext dst2(nullptr, 20, 20, kWhiteCColor);
  // From column 2 only 2 of the 4 source columns remain, with all 4 rows, so 8 pixels change and
  // the rest of the 10 by 10 area stays white.
  src.copyFrom(&dst2, CRect(0, 0, 10, 10), CPoint(2, 0));
  EXPECT_EQ(countNot(dst2, CRect(0, 0, 20, 20), kWhiteCColor), 2 * 4);
  // copyTo: a source rectangle to a point.
  COffscreenContext dst3(nullptr, 20, 20, kWhiteCColor);
  CRect part(0, 0, 2, 2);
  src.copyTo(&dst3, part, CPoint(18, 18));
  EXPECT_TRUE(dst3.getPoint(CPoint(19, 19)).sameRgb(src.getPoint(CPoint(1, 1))));
  EXPECT_EQ(countNot(dst3, CRect(0, 0, 20, 20), kWhiteCColor), 4);
}

// ---- text

namespace {

// Figures from one drawn string. They compare directly between runs, since drawText uses the same
// picture size and black background each time.
struct TextRun {
  CRect box;      // ink bounding box
  long inColour;  // pixels in exactly the font colour
  long other;     // pixels neither background nor font colour
  long outside;   // ink outside the text rectangle
};

// Draws without filling the rectangle, so every pixel that is not black comes from the text. The
// rectangle must lie within the 160 by 50 picture for the subtraction behind outside to hold.
TextRun drawText(const char* text, long font, long style, CHoriTxtAlign align,
                 CRect rect = CRect(10, 10, 150, 40)) {
  COffscreenContext off(nullptr, 160, 50, kBlackCColor);
  // The font arrives as a long so that tests can pass ids that name no font, such as 99.
  off.setFont(static_cast<CFont>(font), 0, style);
  off.setFontColor(kInk);
  off.drawString(text, rect, false, align);
  TextRun run;
  run.box = inkBox(off, CRect(0, 0, 160, 50), kBlackCColor);
  run.inColour = static_cast<long>(pixelsOf(off, rect, kInk).size());
  // All changed pixels minus those in the exact font colour; blended edge pixels would show up
  // here.
  run.other = countNot(off, CRect(0, 0, 160, 50), kBlackCColor) -
              static_cast<long>(pixelsOf(off, CRect(0, 0, 160, 50), kInk).size());
  CRect all(0, 0, 160, 50);
  run.outside = countNot(off, all, kBlackCColor) - countNot(off, rect, kBlackCColor);
  return run;
}

}  // namespace

TEST(Text, LandsInsideItsRectangleInItsColour) {
  TextRun run = drawText("Tidemill 120", kNormalFontBig, 0, kCenterText);
  EXPECT_GT(run.inColour, 40);
  EXPECT_EQ(run.other, 0);    // no antialiasing: every pixel is the font colour
  EXPECT_EQ(run.outside, 0);
  EXPECT_FALSE(run.box.isEmpty());
  // Vertically centred in 10..40.
  EXPECT_GE(run.box.top, 12);
  // The box's bottom is one past the last inked row, so both limits leave at least two empty rows
  // inside the rectangle.
  EXPECT_LE(run.box.bottom, 38);

  // Text larger than its rectangle is cut at the rectangle.
  TextRun cut = drawText("WWWWWWWWWWWWWWWWWWWW", kNormalFontVeryBig, 0, kLeftText,
                         CRect(20, 15, 60, 30));
  EXPECT_EQ(cut.outside, 0);
  EXPECT_GT(cut.inColour, 0);
}

// The default rectangle spans columns 10..150, so its middle is 80; the margins allow for blank
// space beside the glyphs.
TEST(Text, AlignmentPlacesTheText) {
  TextRun left = drawText("abc", kNormalFont, 0, kLeftText);
  TextRun centre = drawText("abc", kNormalFont, 0, kCenterText);
  TextRun right = drawText("abc", kNormalFont, 0, kRightText);
  EXPECT_LE(left.box.left, 12);
  EXPECT_GE(right.box.right, 146);
  EXPECT_NEAR((centre.box.left + centre.box.right) / 2.0, 80.0, 3.0);
  // Equal widths show that alignment moves the text without changing or cutting it.
  EXPECT_EQ(left.box.width(), right.box.width());
}

TEST(Text, FontsAndFaces) {
  // The eight fonts differ in size: 18 > 14 > 12 > 11 > 10 > 9 (by ink height of a tall text).
  const long order[] = {kNormalFontVeryBig, kNormalFontBig, kNormalFont,
                        kNormalFontSmall,   kNormalFontSmaller, kNormalFontVerySmall};
  // More than the 50 rows of the picture, so the first font passes the comparison.
  CCoord previous = 1000;
  for (long f : order) {
    CCoord h = drawText("Hg", f, 0, kLeftText).box.height();
    // Neighbouring sizes may round to the same ink height, so equality is allowed here; the check
    // after the loop demands a real difference between the largest and the smallest.
    EXPECT_LE(h, previous) << "font " << f;
    previous = h;
  }
  EXPECT_GT(drawText("Hg", kNormalFontVeryBig, 0, kLeftText).box.height(),
            drawText("Hg", kNormalFontVerySmall, 0, kLeftText).box.height() + 4);

  // Font 0 is Arial 12 and always bold: the same pixels as font 3 in bold; ids out of range
  // mean font 0.
  TextRun system = drawText("Level 7", kSystemFont, 0, kLeftText);
  TextRun bold3 = drawText("Level 7", kNormalFont, kBoldFace, kLeftText);
  TextRun plain3 = drawText("Level 7", kNormalFont, 0, kLeftText);
  TextRun outOfRange = drawText("Level 7", 99, 0, kLeftText);
  EXPECT_EQ(system.inColour, bold3.inColour);
  EXPECT_EQ(system.box, bold3.box);
  EXPECT_EQ(outOfRange.inColour, system.inColour);
  // Without this, the equalities above would also hold if the bold style were ignored everywhere.
  EXPECT_GT(bold3.inColour, plain3.inColour);

  // Underlined adds a line under the text; italic changes the shapes.
  TextRun under = drawText("Level 7", kNormalFont, kUnderlineFace, kLeftText);
  EXPECT_GT(under.inColour, plain3.inColour);
  EXPECT_GT(under.box.bottom, plain3.box.bottom - 1);
  TextRun italic = drawText("Level 7", kNormalFont, kItalicFace, kLeftText);
  EXPECT_GT(italic.inColour, 0);

  // The symbol font draws too.
  EXPECT_GT(drawText("abc", kSymbolFont, 0, kLeftText).inColour, 0);
}

// A Symbol font draws the letters as Greek ones: "p" is pi (no descender), "f" is phi (one), where
// a Latin face has it the other way round. Codes above 127 draw as the face's own signs.
TEST(Text, SymbolFontDrawsLettersAsGreek) {
  struct Case {
    long font;
    bool pDescends, fDescends;
    const char* high;
  };
  const Case cases[] = {
      {kNormalFont, true, false, "\xe9"},  // e acute
      {kSymbolFont, false, true, "\xae"},  // arrow right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    // "o" has no descender, so its bottom marks the baseline; the extra pixel below tolerates
    // small differences in how round and straight letters sit on it.
    const CCoord o = drawText("o", c.font, 0, kLeftText).box.bottom;
    EXPECT_EQ(drawText("p", c.font, 0, kLeftText).box.bottom > o + 1, c.pDescends);
    EXPECT_EQ(drawText("f", c.font, 0, kLeftText).box.bottom > o + 1, c.fDescends);
    EXPECT_GT(drawText(c.high, c.font, 0, kLeftText).inColour, 4);
  }
}

TEST(Text, OpaqueFillsTheRectangleAndWidthIsMeasured) {
  COffscreenContext off(nullptr, 100, 30, kBlackCColor);
  off.setFillColor(kFill);
  off.setFontColor(kInk);
  off.setFont(kNormalFont);
  off.drawString("x", CRect(10, 5, 60, 25), true, kLeftText);
  // Column 55 is far to the right of the short "x", so its colour can only come from the opaque
  // fill; column 9 is just outside the rectangle and must stay black.
  EXPECT_TRUE(off.getPoint(CPoint(55, 6)).sameRgb(kFill));
  EXPECT_TRUE(off.getPoint(CPoint(9, 6)).sameRgb(kBlackCColor));
  // Only the order of the widths is checked, which keeps the test independent of exact glyph
  // metrics.
  EXPECT_GT(off.getStringWidth("wide text"), off.getStringWidth("w"));
  EXPECT_EQ(off.getStringWidth(""), 0);
}
