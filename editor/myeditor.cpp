#include "editor/myeditor.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "controls/cdisplay.h"
#include "editor/cdrawingcontrol.h"
#include "editor/lane_grid.h"
#include "editor/lane_values.h"
#include "host/gui/ccontrolstyle.h"
#include "host/gui/cframe.h"
#include "host/gui/cvumeter.h"
#include "host/platform/message_box.h"
#include "plugin/vstxsynth.h"
#include "skin/skin_values.h"

using namespace VSTGUI;
using editor::headerByte;
using editor::setHeaderByte;

namespace {

constexpr char kLaneViewElement[] = "envdisp";

// trunc(x) toward zero for any float; NaN and values far outside any use give 0.
int whole(float x) { return x > -1e6f && x < 1e6f ? static_cast<int>(x) : 0; }

// Expects 0..15, which gives A..P.
char patternLetter(int pattern) { return static_cast<char>('A' + pattern); }

}  // namespace

// ---- Life

myEditor::myEditor(VstXSynth* effect) : xmlGuiEditor(effect), engine(effect) {
  setKnobMode(kLinearMode);
}

myEditor::~myEditor() {}

EffectEditor* buildPatternEditor(VstXSynth& effect) { return new myEditor(&effect); }

bool myEditor::open(void* ptr) {
  heldModifiers = 0;  // a key-up missed while closed
  for (CVuMeter*& meter : meters) meter = nullptr;
  forgetControls();
  const bool ok = xmlGuiEditor::open(ptr);
  drawMode = 0;
  segmentLength = 0;
  currentPattern = patternOfValue(effect ? effect->getParameter(0) : 0.f);
  // The lane views were built on the first pattern; the first idle gives them the current one
  // (also after a reopen, when no refresh may be pending).
  requestPatternViewRefresh();
  if (!frame) return ok;

  PatternRecord* pattern = current();
  for (long i = 0, n = frame->getNbViews(); i < n; i++) {
    CControl* control = dynamic_cast<CControl*>(frame->getView(i));
    if (!control) continue;
    switch (control->getTag()) {
      case kFollowSwitch: control->setValue(1.f); break;
      case kStepKind:
        stepKindControl = control;
        if (pattern) control->setValue(headerByte(pattern->stepKind));
        break;
      case kSubdivisions:
        subdivisionsControl = control;
        if (pattern) control->setValue(headerByte(pattern->subdivisions));
        break;
      case kStepCountText:
        stepCountText = control;
        showStepCount();
        break;
      case kNextPatternText:
        nextPatternText = control;
        showNextPatternLetter();
        break;
      case kChainToggle: chainToggle = control; break;
      case kPatternSelector:
        patternSelector = control;
        control->setValue(effect->getParameter(0));
        break;
      case kPlayingPattern: playingPatternDisplay = control; break;
      case kNextPatternSelector:
        nextPatternSelector = control;
        control->setValue(patternValue(nextPatternOf(patterns(), currentPattern)));
        break;
      case kSegmentLength: control->setValue(0.f); break;
      default: break;
    }
  }
  return ok;
}

void myEditor::close() {
  // The references are borrowed from the frame, so they are dropped while their targets still
  // exist; nothing here deletes a control.
  forgetControls();
  xmlGuiEditor::close();
}

void myEditor::forgetControls() {
  for (CDrawingControl*& view : laneViews) view = nullptr;
  for (CVuMeter*& meter : meters) meter = nullptr;
  stepKindControl = subdivisionsControl = chainToggle = nullptr;
  nextPatternText = stepCountText = patternSelector = nullptr;
  playingPatternDisplay = nextPatternSelector = nullptr;
}

// ---- Skin elements

int32_t myEditor::createSkinElement(const char* name, SkinAttributes& attributes,
                                    SkinContext& context) {
  if (!name || strcasecmp(name, kLaneViewElement) != 0)
    return xmlGuiEditor::createSkinElement(name, attributes, context);

  double x = 0, y = 0, w = 0, h = 0, id = 0;
  for (auto [tag, out] : {std::pair<const char*, double*>{"x", &x}, {"y", &y}, {"w", &w},
                          {"h", &h}, {"id", &id}})
    if (getSkinValue(kLaneViewElement, tag, attributes, false, *out, context) != kSkinValueFound)
      return 0;
  if (id < kFirstLaneView || id > kFirstLaneView + kNumLanes - 1) return 0;
  if (!frame) {
    // Like every control, a lane view needs the frame that the background element makes.
    if (!context.missingFrameReported) {
      context.missingFrameReported = true;
      showMessage("Skin Error", "Missing background for object envdisp");
    }
    return 0;
  }
  // Always 576 pixels wide, one a tick: "w" is read but not used.
  const long left = skinWhole(x), top = skinWhole(y);
  const CRect rect(left, top, left + kLaneTicks, top + skinWhole(h));
  const int lane = static_cast<int>(skinWhole(id - kFirstLaneView));
  CDrawingControl* view = new CDrawingControl(kLaneTicks, rect, skinWhole(id), patterns());
  view->setLane(lane);
  view->setStrokeListener(this);
  frame->addView(view);
  laneViews[lane] = view;  // a second element of the same id replaces the reference
  return 1;
}

void myEditor::onMeterCreated(long id, CVuMeter* meter) {
  // Ids 2058..2063 map to entries 0..5; a meter with another id is left alone by idle.
  if (id >= kFirstMeter && id < kFirstMeter + kMeterCount) meters[id - kFirstMeter] = meter;
}

void myEditor::fillOptionMenu(COptionMenu* menu, long id) {}

// ---- Values from the effect

void myEditor::setParameter(VstInt32 index, float value) {
  xmlGuiEditor::setParameter(index, value);
  // While the window is closed currentPattern is left as it is; open reads parameter 0 again.
  if (index != 0 || !frame) return;
  // This comes first because current(), the next-pattern lookup and both text displays below
  // depend on it.
  currentPattern = patternOfValue(value);
  requestPatternViewRefresh();
  PatternRecord* pattern = current();
  if (!pattern) return;
  if (subdivisionsControl) subdivisionsControl->setValue(headerByte(pattern->subdivisions));
  if (stepKindControl) stepKindControl->setValue(headerByte(pattern->stepKind));
  if (nextPatternSelector)
    nextPatternSelector->setValue(patternValue(nextPatternOf(patterns(), currentPattern)));
  showNextPatternLetter();
  showStepCount();
  if (patternSelector) patternSelector->setValue(value);
}

// ---- Idle

void myEditor::idle() {
  if (!frame) return;
  // An idle from inside a mouse loop (hosts answer the loop's audioMasterIdle with it) must not
  // move the editor under the user's hand: no following, no reloaded controls, no lane view
  // switched mid-stroke.
  const bool tracking = frame->isTrackingMouse();

  // Following the pattern the engine plays.
  int playing = engine ? engine->getPlayingPattern() : 0;
  if (playing < 0 || playing >= kNumPatterns) playing = 0;
  const float p = patternValue(playing);
  if (playingPatternDisplay) playingPatternDisplay->setValue(p);
  CControl* follow = findControl(kFollowSwitch);
  if (!tracking && patternSelector && patternSelector->getValue() != p && follow &&
      follow->getValue() >= 0.5f)
    setParameter(0, p);

  if (!tracking && nextPatternRefresh.load() && nextPatternSelector) {
    nextPatternSelector->setValue(patternValue(nextPatternOf(patterns(), currentPattern)));
    nextPatternSelector->setDirty();
    nextPatternRefresh.store(false);
  }

  if (!tracking && patternViewRefresh.exchange(false)) {
    refreshLaneViews();
    if (stepCountText) stepCountText->setDirty();
  }

  CDrawingControl* view = laneViews[0];
  if (view && engine) view->setCursor(engine->getPatternPos());

  if (view) view->setIdleDrawing(true);
  xmlGuiEditor::idle();
  if (view) view->setIdleDrawing(false);

  // The meters show the cube root of the peaks since the last fetch.
  if (!engine) return;
  float peaks[kMeterCount] = {};
  engine->fetchMeters(peaks);
  for (int k = 0; k < kMeterCount; k++) {
    if (!meters[k]) continue;
    const double peak = peaks[k] > 0.f ? peaks[k] : 0.0;  // a NaN shows as silence
    meters[k]->setValue(static_cast<float>(std::pow(peak, kMeterExponent)));
  }
}

void myEditor::refreshLaneViews() {
  for (CDrawingControl* view : laneViews) {
    if (!view) continue;
    view->setPatternRecords(patterns());
    view->setPatternIndex(currentPattern);
    view->repaint();
    view->setDirty();
  }
}

// Enough after a header edit, where neither the records nor the selected pattern has changed;
// otherwise refreshLaneViews is needed.
void myEditor::repaintLaneView() {
  for (CDrawingControl* view : laneViews) {
    if (!view) continue;
    view->repaint();
    view->setDirty();
  }
}

// ---- Command controls

void myEditor::valueChanged(CDrawContext* pContext, CControl* pControl) {
  const bool patternChoice = pControl && pControl->getTag() == 0;
  xmlGuiEditor::valueChanged(pContext, pControl);
  if (patternChoice) stopFollowing();
}

void myEditor::stopFollowing() {
  CControl* follow = findControl(kFollowSwitch);
  if (follow && follow->getValue() >= 0.5f) {
    follow->setValue(0.f);
    follow->setDirty();
  }
}

void myEditor::onCommandControl(CDrawContext* pContext, CControl* pControl) {
  if (!pControl) return;
  const float v = pControl->getValue();
  PatternRecord* pattern = current();
  const long id = pControl->getTag();
  if (id == kUndo || id == kRedo) {
    undoRedo(id == kUndo);
    return;
  }
  // Whatever a command changes in the patterns becomes one step of the history (a change of the
  // next pattern is recorded where the request is made, since the audio thread carries it out).
  const bool edits = id == kStepKind || id == kSubdivisions || id == kFewerSteps ||
                     id == kMoreSteps || id == kChainToggle || id == kPatternSelector ||
                     id == kApplyOperation;
  if (edits && !history.editing()) history.begin(patterns(), epoch());
  struct Commit {
    myEditor& e;
    bool on;
    ~Commit() {
      if (on) e.history.commit(e.patterns(), e.epoch());
    }
  } commit{*this, edits && history.editing()};
  switch (id) {
    case kDrawMode:
      drawMode = whole(v * 3.f + 0.5f);
      if (laneViews[0]) laneViews[0]->setDrawMode(drawMode);
      break;
    case kSegmentLength:
      segmentLength = whole(v);
      if (laneViews[0]) laneViews[0]->setSegmentLength(segmentLength);
      break;
    case kStepKind:
      if (!pattern) break;
      setHeaderByte(pattern->stepKind, v < 0.5f ? 0 : 1);
      repaintLaneView();
      break;
    case kSubdivisions: {
      if (!pattern) break;
      // Kept to what the lane view's grid can draw for the pattern's step kind.
      int s = whole(v);
      PatternRecord probe = {};
      probe.stepKind = headerByte(pattern->stepKind);
      probe.subdivisions = 255;
      const int largest = editor::gridSubdivisions(probe);
      s = s < 0 ? 0 : (s > largest ? largest : s);
      setHeaderByte(pattern->subdivisions, static_cast<uint8_t>(s));
      repaintLaneView();
      break;
    }
    case kFewerSteps:
      if (v == 0.f) changeStepCount(-1, pContext);
      break;
    case kMoreSteps:
      if (v == 0.f) changeStepCount(+1, pContext);
      break;
    case kChainToggle:
      if (v < 0.5f && pattern) {
        setHeaderByte(pattern->nextLink, static_cast<uint8_t>(currentPattern + 1));
        showNextPatternLetter();
        drawNow(nextPatternText, pContext);
        drawNow(pControl, pContext);
      }
      break;
    case kPatternSelector: selectPattern(v, pContext); break;
    case kNextPatternSelector: chooseNextPattern(v, pContext); break;
    case kApplyOperation:
      if (v == 0.f && pattern) {
        if (CControl* selector = findControl(kOperationSelector)) {
          if (editor::applyLaneOperation(whole(selector->getValue()), *pattern, clipboard,
                                         editor::processRandom()))
            requestPatternViewRefresh();
        }
      }
      break;
    default: break;  // 2054, 2056, 2057 and the displays, meters and switch: nothing here
  }
}

void myEditor::changeStepCount(int delta, CDrawContext* pContext) {
  PatternRecord* pattern = current();
  if (!pattern) return;
  int steps = headerByte(pattern->stepCount) + delta;
  // The count stays in 1..12: one step fewer than 1 remains 1, and one more than 12 remains 12.
  steps = steps < 1 ? 1 : (steps > kMaxStepCount ? kMaxStepCount : steps);
  setHeaderByte(pattern->stepCount, static_cast<uint8_t>(steps));
  showStepCount();
  drawNow(stepCountText, pContext);
  requestPatternViewRefresh();
}

void myEditor::choosePattern(float value) {
  // The effect requests the change and hands it back through setParameter, which makes it the
  // current pattern.
  if (frame) frame->beginEdit(0);
  effect->setParameterAutomated(0, value);
  if (frame) frame->endEdit(0);
}

void myEditor::showPattern(int pattern) {
  choosePattern(patternValue(pattern));
  if (patternSelector) patternSelector->setDirty();
  stopFollowing();
}

void myEditor::selectPattern(float value, CDrawContext* pContext) {
  choosePattern(value);

  PatternRecord* pattern = current();
  if (chainToggle && chainToggle->getValue() >= 0.5f && pattern) {
    // The pattern picked while the chain toggle is on follows itself.
    setHeaderByte(pattern->nextLink, static_cast<uint8_t>(currentPattern + 1));
    showNextPatternLetter();
    if (patternSelector) patternSelector->setValue(patternValue(currentPattern));
    chainToggle->setValue(0.f);
    drawNow(nextPatternText, pContext);
    drawNow(chainToggle, pContext);
    drawNow(patternSelector, pContext);
  }
  // A manual choice ends following the engine.
  stopFollowing();
}

void myEditor::chooseNextPattern(float value, CDrawContext* pContext) {
  const int target = patternOfValue(value);
  PatternRecord* pattern = current();
  const uint8_t link = pattern ? headerByte(pattern->nextLink) : 0;
  if (engine && engine->setLinkRequest(currentPattern, target)) {
    history.recordHeaderChange(currentPattern, editor::EditHistory::kNextLinkByte, link,
                               static_cast<uint8_t>(target + 1), epoch());
    return;
  }
  // Refused while an earlier request is pending: the selector shows the stored link again, now
  // and once more after the switch's mouse loop, whose next pass sets it from the pointer again.
  if (nextPatternSelector) {
    nextPatternSelector->setValue(patternValue(nextPatternOf(patterns(), currentPattern)));
    drawNow(nextPatternSelector, pContext);
    requestNextPatternRefresh();
  }
}

// ---- Undo and redo

// A stroke writes into the records its view holds (those of the current program, or of the one
// left when a program change has not reached the view yet).
void myEditor::strokeBegins(CDrawingControl* view) {
  if (!history.editing() && view->getPatternRecords() == patterns())
    history.begin(patterns(), epoch());
}

void myEditor::strokeEnds(CDrawingControl*) { history.commit(patterns(), epoch()); }

bool myEditor::undoRedo(bool undoing) {
  if (history.editing()) return false;  // not in the middle of a stroke
  PatternRecord* records = patterns();
  // A next-pattern choice goes back the way it came: while its request still waits for the
  // audio thread, the request takes the restored byte (else it would land afterwards and undo
  // the undo); once taken, the byte is stored as drawing stores.
  const editor::EditHistory::LinkWriter links = [this, records](int pattern, uint8_t link) {
    if (engine && engine->replaceLinkRequest(pattern, link)) return;
    setHeaderByte(records[pattern].nextLink, link);
  };
  uint32_t changed = 0;
  const bool ok = undoing ? history.undo(records, epoch(), &changed, links)
                          : history.redo(records, epoch(), &changed, links);
  if (!ok) return false;
  // What came back is shown: a step of another pattern than the one shown selects that pattern
  // as the pattern selector does (which ends following).
  if (frame && changed && !(changed & (1u << currentPattern))) {
    int shown = 0;
    while (!(changed & (1u << shown))) ++shown;
    showPattern(shown);
  }
  // The lane views and header controls show the restored pattern now; the engine plays it
  // from its next sub-block.
  if (frame) {
    refreshLaneViews();
    showPatternHeader();
  } else {
    requestPatternViewRefresh();
  }
  return true;
}

void myEditor::showPatternHeader() {
  PatternRecord* pattern = current();
  if (!pattern) return;
  if (subdivisionsControl) subdivisionsControl->setValue(headerByte(pattern->subdivisions));
  if (stepKindControl) stepKindControl->setValue(headerByte(pattern->stepKind));
  if (nextPatternSelector)
    nextPatternSelector->setValue(patternValue(nextPatternOf(patterns(), currentPattern)));
  showNextPatternLetter();
  showStepCount();
  if (stepCountText) stepCountText->setDirty();
}

int myEditor::keyCommand(int character, int modifier) {
  constexpr int kShiftBit = 1, kAlternateBit = 2, kCommandBit = 4, kControlBit = 8;
  const bool control = (modifier & (kControlBit | kCommandBit)) != 0;
  if (!control || (modifier & kAlternateBit)) return 0;
  const bool shift = (modifier & kShiftBit) != 0;
  if (character == 'z' || character == 'Z') return shift ? 2 : 1;
  if ((character == 'y' || character == 'Y') && !shift) return 2;
  return 0;
}

namespace {

// The modifier bit of a modifier key's own virtual key (Shift 54, Control 55, Alternate 56), or 0.
int modifierOfKey(unsigned char virtualKey) {
  switch (virtualKey) {
    case 54: return 1;
    case 55: return 8;
    case 56: return 2;
    default: return 0;
  }
}

}  // namespace

// Some hosts (Ardour) send the modifier keys as keys of their own and the letter without
// modifier bits: the modifiers held are kept from their key-down to their key-up.
bool myEditor::onKeyDown(VstKeyCode& keyCode) {
  if (!frame) return false;
  if (const int bit = modifierOfKey(keyCode.virt)) {
    heldModifiers |= bit;
    return xmlGuiEditor::onKeyDown(keyCode);
  }
  if (const int command = keyCommand(keyCode.character, keyCode.modifier | heldModifiers)) {
    undoRedo(command == 1);
    return true;  // taken, even with nothing to undo: the host must not act on it too
  }
  return xmlGuiEditor::onKeyDown(keyCode);
}

bool myEditor::onKeyUp(VstKeyCode& keyCode) {
  if (const int bit = modifierOfKey(keyCode.virt)) heldModifiers &= ~bit;
  if (frame && keyCommand(keyCode.character, keyCode.modifier | heldModifiers)) return true;
  return xmlGuiEditor::onKeyUp(keyCode);
}

// ---- Helpers

PatternRecord* myEditor::patterns() const { return engine ? engine->getCurrentPatterns() : nullptr; }

// The index needs no check: currentPattern starts at 0 and is set only from patternOfValue, which
// stays within 0..15.
PatternRecord* myEditor::current() const {
  PatternRecord* records = patterns();
  return records ? &records[currentPattern] : nullptr;
}

int myEditor::nextPatternOf(const PatternRecord* records, int pattern) {
  if (!records || pattern < 0 || pattern >= kNumPatterns) return pattern;
  const int link = headerByte(records[pattern].nextLink);
  // A link of 0 or above 16 counts as no link, so the pattern repeats.
  return link >= 1 && link <= kNumPatterns ? link - 1 : pattern;
}

int myEditor::patternOfValue(float value) {
  // Rounds to the nearest fifteenth: 0.2 gives 3.5 and so pattern 3, which undoes patternValue(3).
  // Values outside 0..1 are clamped to the first or last pattern, and NaN gives 0.
  const int k = whole(value * 15.f + 0.5f);
  return k < 0 ? 0 : (k > kNumPatterns - 1 ? kNumPatterns - 1 : k);
}

CDrawingControl* myEditor::getLaneView(int lane) const {
  return frame && lane >= 0 && lane < kNumLanes ? laneViews[lane] : nullptr;
}

CVuMeter* myEditor::getMeter(int k) const {
  return frame && k >= 0 && k < kMeterCount ? meters[k] : nullptr;
}

void myEditor::setText(CControl* control, const char* text) {
  // A control that is null or is not a CDisplay is skipped.
  if (CDisplay* display = dynamic_cast<CDisplay*>(control)) display->setText(text);
}

void myEditor::showNextPatternLetter() {
  if (!nextPatternText || !patterns()) return;
  const char text[2] = {patternLetter(nextPatternOf(patterns(), currentPattern)), 0};
  setText(nextPatternText, text);
}

void myEditor::showStepCount() {
  PatternRecord* pattern = current();
  if (!stepCountText || !pattern) return;
  // Room enough: a byte prints as at most three digits and the terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%d", headerByte(pattern->stepCount));
  setText(stepCountText, text);
}

void myEditor::drawNow(CControl* control, CDrawContext* pContext) {
  if (control) drawViewNow(control, pContext);
}
