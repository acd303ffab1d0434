// The lane view: one lane of one pattern shown as a green curve over the step grid, drawn into
// with the mouse, with the play position running along the curve as a short red tail.
//
// The view works on the engine's pattern records in place: a stroke writes the lane values
// straight into the record it was pressed on, and the audio plays them from the next tick it
// reads. It begins no edit; a stroke listener (the editor's undo history) hears when a stroke
// begins and ends.
//
// Drawing: the grid and curve are rendered into an offscreen picture at each repaint; draw copies
// the picture to the screen when it changed or when the frame draws for another reason than the
// editor's idle, and the tail is drawn over it pixel by pixel. An idle that only moves the play
// position therefore touches at most 22 pixels.
#pragma once

#include <memory>
#include <vector>

#include "editor/lane_grid.h"
#include "host/gui/cdrawcontext.h"
#include "host/gui/cview.h"
#include "plugin/program_record.h"

class CDrawingControl : public VSTGUI::CControl {
 public:
  // Draw modes (the editor's draw-mode control).
  enum { kFreehand = 0, kBlock = 1, kDecay = 2, kCurve = 3 };

  // Told before a stroke writes its first value and after its release.
  class StrokeListener {
   public:
    virtual ~StrokeListener() {}
    virtual void strokeBegins(CDrawingControl* view) = 0;
    virtual void strokeEnds(CDrawingControl* view) = 0;
  };
  void setStrokeListener(StrokeListener* listener) { strokeListener = listener; }

  // columns: 576, one per tick; patterns: the 16 records of the current program (not owned).
  CDrawingControl(int columns, const VSTGUI::CRect& size, long tag, PatternRecord* patterns);
  ~CDrawingControl() override;

  void draw(VSTGUI::CDrawContext* pContext) override;
  void mouse(VSTGUI::CDrawContext* pContext, VSTGUI::CPoint& where, long buttons = -1) override;
  // Dirty while the picture or the tail has to be put on screen.
  bool isDirty() const override;
  // The toolkit's marking; setting it also asks for the picture to be copied.
  void setDirty(const bool val = true) override;
  // The picture lives while the view is in a frame.
  bool attached(VSTGUI::CView* parent) override;
  bool removed(VSTGUI::CView* parent) override;

  // The lane shown, 0..2 (any other value: none, no curve and no mouse input); repaints.
  void setLane(int laneIndex);
  int getLane() const { return lane; }
  // The play position in columns (whole ticks into the pattern); the tail follows at the next
  // draw.
  void setCursor(double position);
  int getCursor() const { return cursor; }
  // Renders the grid and the curve into the picture (nothing without a picture).
  void repaint();

  void setPatternRecords(PatternRecord* records) { patterns = records; }
  PatternRecord* getPatternRecords() const { return patterns; }
  void setPatternIndex(int index) { patternIndex = index; }
  int getPatternIndex() const { return patternIndex; }
  void setDrawMode(int mode) { drawMode = mode; }
  int getDrawMode() const { return drawMode; }
  // A segment of modes 1 and 2 spans segment length + 1 cells.
  void setSegmentLength(int length) { segmentLength = length; }
  int getSegmentLength() const { return segmentLength; }
  // Set by the editor around the frame's redraw from its idle.
  void setIdleDrawing(bool idle) { idleDrawing = idle; }

  // The grid of the last repaint, ended by its end mark.
  const editor::LaneCell* getCells() const { return cells; }
  VSTGUI::COffscreenContext* getPicture() const { return picture.get(); }

  // Colours of the view.
  static const VSTGUI::CColor kActiveColor;
  static const VSTGUI::CColor kInactiveColor;
  static const VSTGUI::CColor kBeatLineColor;
  static const VSTGUI::CColor kStepLineColor;
  static const VSTGUI::CColor kSubdivisionLineColor;
  static const VSTGUI::CColor kCurveColor;
  static const VSTGUI::CColor kTailColor;
  static const VSTGUI::CColor kHeadColor;

 private:
  // The record shown (the pattern index inside the records), or null.
  PatternRecord* shownPattern() const;
  bool laneSet() const { return lane >= 0 && lane < kNumLanes; }
  void drawTail(VSTGUI::CDrawContext* pContext);
  // Sets the pixel at which column's value lies on the screen (unclamped).
  void plotColumn(VSTGUI::CDrawContext* pContext, int column, const VSTGUI::CColor& colour);
  // One step of a stroke that moved to column at level, with the modifier keys held.
  void strokeStep(PatternRecord& pattern, int strokeLane, const float* snapshot, int pressCell,
                  float pressLevel, int column, float level, long held, int& previousColumn,
                  float& previousLevel);

  int lane = -1;
  int columnCount;
  std::unique_ptr<VSTGUI::COffscreenContext> picture;
  std::vector<VSTGUI::CPoint> points;
  PatternRecord* patterns;
  int drawMode = kFreehand;
  int segmentLength = 0;
  int patternIndex = 0;
  bool cursorMoved = false;
  bool pictureDirty = true;
  int lastCursor = 0;
  int cursor = 0;
  bool idleDrawing = false;
  StrokeListener* strokeListener = nullptr;
  editor::LaneCell cells[editor::kCellTableSize];
};

