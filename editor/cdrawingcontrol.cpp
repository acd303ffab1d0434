#include "editor/cdrawingcontrol.h"

#include "editor/lane_values.h"
#include "editor/lane_writers.h"
#include "host/gui/ccontrolstyle.h"

using namespace VSTGUI;
using namespace editor;

const CColor CDrawingControl::kActiveColor = {0, 0, 0, 0};
const CColor CDrawingControl::kInactiveColor = {32, 32, 64, 0};
const CColor CDrawingControl::kBeatLineColor = {180, 128, 96, 0};
const CColor CDrawingControl::kStepLineColor = {100, 90, 110, 0};
const CColor CDrawingControl::kSubdivisionLineColor = {64, 64, 64, 0};
const CColor CDrawingControl::kCurveColor = {0, 255, 0, 0};
const CColor CDrawingControl::kTailColor = {255, 0, 0, 0};
const CColor CDrawingControl::kHeadColor = {255, 255, 255, 0};

namespace {

constexpr int kTailLength = 10;  // columns behind the head

int clampColumn(long column) {
  return column < 0 ? 0 : (column > kLaneTicks - 1 ? kLaneTicks - 1 : static_cast<int>(column));
}

float clampUnit(float x) { return x > 0.f ? (x < 1.f ? x : 1.f) : 0.f; }  // NaN gives 0

// Column x of a lane wrapped into 0..575, for any x.
int wrapColumn(long long x) {
  const long long r = x % kLaneTicks;
  return static_cast<int>(r < 0 ? r + kLaneTicks : r);
}

}  // namespace

CDrawingControl::CDrawingControl(int columns, const CRect& size, long tag,
                                 PatternRecord* patterns)
    : CControl(size, nullptr, tag), columnCount(columns > 0 ? columns : 0),
      points(static_cast<size_t>(columnCount) + 1), patterns(patterns) {
  // Until the first repaint, the grid is one cell across the lane.
  cells[0] = LaneCell{0, kLaneTicks, kBeatLine};
  cells[1] = LaneCell{kLaneTicks, 0, kBeatLine};
}

CDrawingControl::~CDrawingControl() {}

PatternRecord* CDrawingControl::shownPattern() const {
  if (!patterns || patternIndex < 0 || patternIndex >= kNumPatterns) return nullptr;
  return &patterns[patternIndex];
}

// ---- dirty marking and frame membership

bool CDrawingControl::isDirty() const { return pictureDirty || cursorMoved; }

void CDrawingControl::setDirty(const bool val) {
  CControl::setDirty(val);
  if (val) pictureDirty = true;
}

bool CDrawingControl::attached(CView* parent) {
  CControl::attached(parent);
  picture.reset(new COffscreenContext(getFrame(), size.width(), size.height(), kBlackCColor));
  if (!picture->isValid()) picture.reset();
  repaint();
  return true;
}

bool CDrawingControl::removed(CView* parent) {
  picture.reset();
  return CControl::removed(parent);
}

// ---- the editor's settings

void CDrawingControl::setLane(int laneIndex) {
  lane = laneIndex;
  repaint();
  setDirty(true);
}

void CDrawingControl::setCursor(double position) {
  // Whole columns; a position beyond any lane is kept far outside it.
  cursor = position > -1e6 && position < 1e6 ? static_cast<int>(position)
                                              : (position > 0 ? 1000000 : -1000000);
  // Dirty only when the tail would move: an idle with the same column draws and sends nothing.
  if (clampColumn(cursor) == lastCursor || !laneSet() || !shownPattern()) return;
  cursorMoved = true;
  CControl::setDirty(true);
}

// ---- the picture

namespace {
// The picture's rows at its own resolution.
long rowsOf(const COffscreenContext& pic) { return pic.getHeight() * pic.getScale(); }
}  // namespace

void CDrawingControl::repaint() {
  if (!picture) return;
  pictureDirty = true;
  COffscreenContext& pic = *picture;
  const long m = pic.getHeight() - 1;
  const PatternRecord* pattern = shownPattern();
  if (!pattern) {
    pic.setFillColor(kActiveColor);
    pic.fillRect(CRect(0, 0, pic.getWidth(), pic.getHeight()));
    return;
  }

  // The pattern's steps on black, the rest of the bar darker.
  const long active = activeWidth(*pattern);
  pic.setFrameColor(kActiveColor);
  pic.setFillColor(kActiveColor);
  pic.drawRect(CRect(0, 0, active, m), kDrawFilledAndStroked);
  if (active != kLaneTicks) {
    pic.setFrameColor(kInactiveColor);
    pic.setFillColor(kInactiveColor);
    pic.drawRect(CRect(active, 0, kLaneTicks, m), kDrawFilledAndStroked);
  }

  const int count = buildLaneCells(*pattern, cells);
  for (int i = 0; i < count; ++i) {
    const CColor& colour = cells[i].kind == kBeatLine   ? kBeatLineColor
                           : cells[i].kind == kStepLine ? kStepLineColor
                                                        : kSubdivisionLineColor;
    pic.setFrameColor(colour);
    pic.moveTo(CPoint(cells[i].start, 0));
    pic.lineTo(CPoint(cells[i].start, m));
  }

  if (!laneSet()) return;
  long width = pic.getWidth();
  if (width > columnCount) width = columnCount;
  if (width > kLaneTicks) width = kLaneTicks;
  if (width <= 0) return;
  // At scale 2 the curve is placed on the picture's own rows (twice as many), its columns two
  // pixels apart: as thick as at scale 1, twice as fine.
  const int scale = pic.getScale();
  const float fm = static_cast<float>(scale == 1 ? m : rowsOf(pic) - scale);
  for (int c = 0; c < width; ++c) {
    float y = fm - laneValue(*pattern, lane, c) * fm;
    y = y > 0.f ? (y < fm ? y : fm) : 0.f;  // clamped to the picture, NaN at the top
    points[static_cast<size_t>(c)] = CPoint(static_cast<long>(c) * scale, static_cast<long>(y));
  }
  points[static_cast<size_t>(width)] = points[static_cast<size_t>(width - 1)];
  pic.setFrameColor(kCurveColor);
  if (scale == 1)
    pic.polyLine(points.data(), width);
  else
    pic.polyLineFine(points.data(), width);
}

// ---- drawing

void CDrawingControl::draw(CDrawContext* pContext) {
  if (!pContext) return;
  if (pictureDirty || !idleDrawing) {
    if (picture) picture->copyFrom(pContext, size, CPoint(0, 0));
    pictureDirty = false;
  }
  if (cursorMoved || !idleDrawing) {
    drawTail(pContext);
    cursorMoved = false;
  }
}

void CDrawingControl::plotColumn(CDrawContext* pContext, int column, const CColor& colour) {
  const PatternRecord* pattern = shownPattern();
  if (!pattern) return;
  // The tail follows the value where it lies, not clamped as the curve is; where that is off the
  // view there is no pixel to set.
  // On the rows of the curve: the context's own rows at scale 2 (see repaint).
  const int scale = pContext->getScale();
  const long m = size.height() * scale - scale;
  const float fm = static_cast<float>(m);
  const float y = fm - laneValue(*pattern, lane, column) * fm;
  if (!(y > -1.f && y < fm + 1.f)) return;
  const long row = static_cast<long>(y);
  if (row < 0 || row > m) return;
  if (scale == 1)
    pContext->drawPoint(CPoint(size.left + column, size.top + row), colour);
  else
    pContext->drawPointFine(
        CPoint((size.left + column) * scale, size.top * scale + row), colour);
}

void CDrawingControl::drawTail(CDrawContext* pContext) {
  if (!laneSet() || !shownPattern()) return;
  const int c = clampColumn(cursor);
  if (c == lastCursor) return;
  // The old tail gives way to the curve, except where the new one will cover it.
  int eraseTo = lastCursor;
  if (c > lastCursor && c - kTailLength <= lastCursor) eraseTo = c - kTailLength - 1;
  for (int i = lastCursor - kTailLength; i <= eraseTo; ++i)
    plotColumn(pContext, wrapColumn(i), kCurveColor);
  for (int i = c - kTailLength; i <= c; ++i)
    plotColumn(pContext, wrapColumn(i), i == c ? kHeadColor : kTailColor);
  lastCursor = c;
}

// ---- drawing with the mouse

void CDrawingControl::mouse(CDrawContext* pContext, CPoint& where, long buttons) {
  PatternRecord* pattern = shownPattern();
  if (!pContext || !pattern || !laneSet() || !bMouseEnabled) return;
  if (buttons == -1) buttons = pContext->getMouseButtons();
  if (!(buttons & kLButton)) return;

  // The stroke stays on the record it was pressed on, even if the editor shows another pattern
  // meanwhile (following the engine from an idle inside the loop).
  const int pressColumn = clampColumn(where.h - size.left);
  const float height = static_cast<float>(size.height());
  const float pressLevel =
      1.f - clampUnit(height > 0.f ? static_cast<float>(where.v - size.top) / height : 0.f);
  const int pressCell = laneCellAt(cells, pressColumn);
  float previousLevel = laneValue(*pattern, lane, pressColumn);
  int previousColumn = pressColumn;
  const int strokeLane = lane;
  float snapshot[kLaneTicks];
  copyLane(*pattern, strokeLane, snapshot);

  // Drag levels run over height - 1 pixels (at least one, so that a view one pixel high still
  // gives a number).
  const float dragSpan = size.height() > 1 ? static_cast<float>(size.height() - 1) : 1.f;
  CPoint previousPoint = where;
  if (strokeListener) strokeListener->strokeBegins(this);
  trackDrag(pContext, where, buttons, [&](const CPoint& point, long held) {
    if (point == previousPoint) return;
    const int column = clampColumn(point.h - size.left);
    const float level = 1.f - clampUnit(static_cast<float>(point.v - size.top) / dragSpan);
    strokeStep(*pattern, strokeLane, snapshot, pressCell, pressLevel, column, level, held,
               previousColumn, previousLevel);
    repaint();
    pictureDirty = true;
    cursorMoved = true;
    drawViewNow(this, pContext);
    previousPoint = point;
  });
  if (strokeListener) strokeListener->strokeEnds(this);
}

void CDrawingControl::strokeStep(PatternRecord& pattern, int strokeLane, const float* snapshot,
                                 int pressCell, float pressLevel, int column, float level,
                                 long held, int& previousColumn, float& previousLevel) {
  const bool shift = (held & kShift) != 0;
  const bool control = (held & kControl) != 0;
  // The values around a segment, from the lane as it was at the press.
  auto before = [&](long long x) { return snapshot[wrapColumn(x + kLaneTicks - 1)]; };
  auto after = [&](long long x, long long length) { return snapshot[wrapColumn(x + length)]; };
  // A segment end for the writers, which cap it at 576 anyway.
  auto endColumn = [](long long x) { return static_cast<int>(x < 2 * kLaneTicks ? x : 2 * kLaneTicks); };

  switch (drawMode) {
    case kFreehand:
      writeLinear(pattern, strokeLane, previousColumn, previousLevel, column, level, true);
      break;
    case kBlock:
    case kDecay: {
      const LaneCell& cell = cells[laneCellAt(cells, column)];
      // A segment is at least one cell long.
      const long long spanCells = segmentLength > 0 ? static_cast<long long>(segmentLength) + 1 : 1;
      const long long length = spanCells * cell.width;
      const float a = control ? before(cell.start) : level;
      if (drawMode == kBlock) {
        const float b = shift ? after(cell.start, length) : level;
        writeLinear(pattern, strokeLane, cell.start, a, endColumn(cell.start + length), b, false);
      } else {
        const float b = shift ? after(cell.start, length) : 0.f;
        writeExponential(pattern, strokeLane, cell.start, a, endColumn(cell.start + length), b);
      }
      break;
    }
    case kCurve: {
      storeLane(pattern, strokeLane, snapshot);
      const LaneCell& last = cells[laneCellAt(cells, column)];
      const int start = cells[pressCell].start;
      const int end = last.start + last.width;
      float a = shift ? level : pressLevel;
      if (control) a = before(start);
      const float b = shift ? after(start, end - start) : level;
      writeExponential(pattern, strokeLane, start, a, end, b);
      break;
    }
    default:
      break;
  }
  previousLevel = level;
  previousColumn = column;
}
