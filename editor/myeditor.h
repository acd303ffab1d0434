// The effect's editor: the skin-built editor of xmlGuiEditor with what is particular to the
// pattern gate on top.
//
// - The skin element "envdisp" places a lane view (CDrawingControl) of lane id - 4096 of the
//   current pattern, 576 pixels wide whatever its "w" says.
// - Controls with ids 2048..2071 edit the current pattern's header, select and chain patterns,
//   set the draw mode and segment length and run the lane operations (kCommand* below).
// - Six level meters (ids 2058..2063) are fed from the engine's peaks at every idle, shown as
//   their cube root.
// - Idle follows the pattern the engine plays (while the following switch is on) and moves the
//   play-position tail in the lane-0 view.
//
// All three lane views follow the current pattern: each refresh gives every one of them the
// current program's records and the current pattern, so that lanes 1 and 2 never show (or take
// strokes into) a pattern other than the one selected, nor the records of a program no longer
// current. The cursor, the draw mode and the segment length go to the lane-0 view only.
//
// Threads. Everything here runs on the host's editor thread except the two refresh requests,
// which the effect may raise from any thread (they are atomic flags taken by the next idle).
// Lane values and header bytes are written into the engine's records through editor/lane_values.h;
// the next-pattern choice goes through the engine's one-slot link request.
#pragma once

#include <atomic>

#include "editor/cdrawingcontrol.h"
#include "editor/edit_history.h"
#include "editor/lane_operations.h"
#include "plugin/effect_editor.h"
#include "skin/xml_gui_editor.h"

class CDrawingControl;
class CDisplay;
class VstXSynth;

class myEditor : public xmlGuiEditor,
                 public EffectEditor,
                 private CDrawingControl::StrokeListener {
 public:
  // The control ids of the pattern editor.
  enum : long {
    kDrawMode = 2048,
    kSegmentLength = 2049,
    kStepKind = 2050,
    kSubdivisions = 2051,
    kFewerSteps = 2052,
    kMoreSteps = 2053,
    kOperationSelector = 2055,
    kFirstMeter = 2058,
    kChainToggle = 2064,
    kNextPatternText = 2065,
    kStepCountText = 2066,
    kPatternSelector = 2067,
    kPlayingPattern = 2068,
    kNextPatternSelector = 2069,
    kFollowSwitch = 2070,
    kApplyOperation = 2071,
    kUndo = 2072,
    kRedo = 2073,
  };
  static constexpr long kFirstLaneView = 4096;  // ids 4096..4098: lanes 0..2
  static constexpr int kMeterCount = 6;
  static constexpr int kMaxStepCount = 12;
  // The control value that shows pattern i is i times this (the single-precision 1/15).
  static constexpr float kPatternStep = 0.06666667f;
  // The meters show the cube root of the peaks: this exponent in double precision.
  static constexpr double kMeterExponent = 0.3333333432674408;

  explicit myEditor(VstXSynth* effect);
  ~myEditor() override;

  bool open(void* ptr) override;
  // Forgets every control reference, then the base closes the frame.
  void close() override;
  // Following, the refreshes, the cursor, the base idle and the meters. From inside a control's
  // mouse loop only the cursor, the drawing and the meters: following and the refreshes, which
  // set control values, wait for the release.
  void idle() override;
  // The base's; a pattern chosen with a control of parameter 0 (the pattern display dragged)
  // ends following, as a choice with the pattern selector does.
  void valueChanged(VSTGUI::CDrawContext* pContext, VSTGUI::CControl* pControl) override;
  // The base's work; for parameter 0 with the window open, the current pattern changes and the
  // header controls show it.
  void setParameter(VstInt32 index, float value) override;
  void onCommandControl(VSTGUI::CDrawContext* pContext, VSTGUI::CControl* pControl) override;
  void onMeterCreated(long id, VSTGUI::CVuMeter* meter) override;
  // Option menus list their entries in the skin: nothing is added.
  void fillOptionMenu(VSTGUI::COptionMenu* menu, long id) override;
  // "envdisp" builds a lane view; every other element goes to the control factory.
  int32_t createSkinElement(const char* name, SkinAttributes& attributes,
                            SkinContext& context) override;

  // ---- From the effect (EffectEditor), on any thread ----
  // The base's controls follow a parameter or a program.
  void parameterChanged(VstInt32 index, float value) override {
    xmlGuiEditor::parameterChanged(index, value);
  }
  void programChanged(float patternValue) override { xmlGuiEditor::programChanged(patternValue); }
  // Taken by the next idle: the lane view repainted, the next-pattern selector reloaded.
  void requestPatternViewRefresh() override {
    patternViewRefresh.store(true, std::memory_order_relaxed);
  }
  void requestNextPatternRefresh() override {
    nextPatternRefresh.store(true, std::memory_order_relaxed);
  }
  // The undo history empties before its next use.
  void requestHistoryClear() override { historyEpoch.fetch_add(1, std::memory_order_relaxed); }
  bool patternViewRefreshRequested() const { return patternViewRefresh.load(); }

  // Undo and redo of the editor's pattern edits (also reached through the controls 2072 and
  // 2073 and the keys Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y). False when there was nothing to undo or
  // redo (or an edit is going on).
  bool undo() { return undoRedo(true); }
  bool redo() { return undoRedo(false); }
  const editor::EditHistory& getHistory() const { return history; }
  // Keys from the host (effEditKeyDown) or the window: the undo and redo keys are taken here,
  // every other key goes to the base.
  bool onKeyDown(VstKeyCode& keyCode) override;
  bool onKeyUp(VstKeyCode& keyCode) override;
  // The key's command: 1 undo, 2 redo, 0 none. character: lower case; modifier: the VST bits
  // (Shift 1, Alternate 2, Control 8, and 4, which some hosts send for Control).
  static int keyCommand(int character, int modifier);
  bool nextPatternRefreshRequested() const { return nextPatternRefresh.load(); }

  int getCurrentPattern() const { return currentPattern; }
  int getDrawMode() const { return drawMode; }
  int getSegmentLength() const { return segmentLength; }
  // The lane view of lane 0..2, or null (also while closed).
  CDrawingControl* getLaneView(int lane) const;
  VSTGUI::CVuMeter* getMeter(int k) const;
  const editor::LaneClipboard& getClipboard() const { return clipboard; }

  // The pattern that follows pattern: nextLink - 1, or the pattern itself without a link.
  static int nextPatternOf(const PatternRecord* patterns, int pattern);
  // The control value of pattern i, and the pattern of a control value.
  static float patternValue(int pattern) { return static_cast<float>(pattern) * kPatternStep; }
  static int patternOfValue(float value);

 private:
  PatternRecord* patterns() const;
  PatternRecord* current() const;
  // 2065 and 2066 show the current pattern's next pattern and step count.
  void showNextPatternLetter();
  void showStepCount();
  void setText(VSTGUI::CControl* control, const char* text);
  void forgetControls();
  // Every lane view gets the current records and pattern and repaints.
  void refreshLaneViews();
  void repaintLaneView();
  void changeStepCount(int delta, VSTGUI::CDrawContext* pContext);
  void selectPattern(float value, VSTGUI::CDrawContext* pContext);
  // Pattern becomes the current one through the effect's parameter 0, as the host is told.
  void choosePattern(float value);
  // The same for a pattern an undo or redo changed, which also ends following.
  void showPattern(int pattern);
  void chooseNextPattern(float value, VSTGUI::CDrawContext* pContext);
  void drawNow(VSTGUI::CControl* control, VSTGUI::CDrawContext* pContext);
  // The header controls show the current pattern's header (after an undo or redo).
  void showPatternHeader();
  bool undoRedo(bool undoing);
  unsigned epoch() const { return historyEpoch.load(std::memory_order_relaxed); }
  void strokeBegins(CDrawingControl* view) override;
  void strokeEnds(CDrawingControl* view) override;
  void stopFollowing();

  VstXSynth* engine;
  int currentPattern = 0;
  CDrawingControl* laneViews[kNumLanes] = {};
  VSTGUI::CControl* stepKindControl = nullptr;         // 2050
  VSTGUI::CControl* subdivisionsControl = nullptr;     // 2051
  VSTGUI::CControl* chainToggle = nullptr;             // 2064
  VSTGUI::CControl* nextPatternText = nullptr;         // 2065
  VSTGUI::CControl* stepCountText = nullptr;           // 2066
  VSTGUI::CControl* patternSelector = nullptr;         // 2067
  VSTGUI::CControl* playingPatternDisplay = nullptr;   // 2068
  VSTGUI::CControl* nextPatternSelector = nullptr;     // 2069
  VSTGUI::CVuMeter* meters[kMeterCount] = {};
  int drawMode = 0;
  int segmentLength = 0;
  std::atomic<bool> patternViewRefresh{true};
  std::atomic<bool> nextPatternRefresh{false};
  editor::LaneClipboard clipboard;
  // Lives with the editor, so with the effect: closing the window keeps it.
  editor::EditHistory history;
  std::atomic<unsigned> historyEpoch{0};
  int heldModifiers = 0;  // modifier keys down, from their own key events
};

// The factory that every format's wiring hands its effect: the pattern editor of effect.
EffectEditor* buildPatternEditor(VstXSynth& effect);
