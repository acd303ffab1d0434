/*
 * Flattens the scripted actions into a queue of small steps once, at construction, then plays that
 * queue on an editor window one step per pump() call. The host's idle loop and calls made while
 * the editor tracks the mouse share one queue position and one time of last play. A step that only
 * the host can carry out blocks the queue until an outer call takes it, so later steps cannot
 * overtake it.
 */
#include "tools/tm1-render/pointer_script.h"

namespace {

// The modifiers of a drag, in the order they are pressed.
constexpr EditorWindow::Modifier kModifierKeys[] = {EditorWindow::kShiftKey,
                                                    EditorWindow::kControlKey};
// Entry k belongs to entry k of kModifierKeys, so both arrays and the loops' literal 2 change
// together.
constexpr int kModifierBits[] = {PointerAction::kShift, PointerAction::kControl};

}  // namespace

PointerScript::PointerScript(const std::vector<PointerAction>& actions, Clock::duration gap,
                             int dragSteps)
    : gap(gap) {
  for (const PointerAction& a : actions) {
    if (a.kind == PointerAction::key || a.kind == PointerAction::hostKey) {
      for (const KeyStroke& stroke : a.keys)
        queue.push_back({a.kind == PointerAction::key ? Step::key : Step::hostKey, 0, 0, stroke});
      continue;
    }
    if (a.kind == PointerAction::reopen) {
      queue.push_back({Step::reopen});
      continue;
    }
    if (a.kind == PointerAction::wait) {
      queue.push_back({Step::wait, a.idles});
      continue;
    }
    queue.push_back({Step::move, a.x1, a.y1});
    for (int k = 0; k < 2; k++)
      if (a.modifiers & kModifierBits[k]) queue.push_back({Step::keyDown, kModifierKeys[k]});
    queue.push_back({Step::press});
    if (a.drag) {
      // Multiplying before dividing lands the last point exactly on the end: x from 10 to 50 in 8
      // steps gives 15, 20 and so on to 50.
      for (int i = 1; i <= dragSteps; i++)
        queue.push_back({Step::move, a.x1 + (a.x2 - a.x1) * i / dragSteps,
                         a.y1 + (a.y2 - a.y1) * i / dragSteps});
    }
    queue.push_back({Step::release});
    // Counts k down from 1 to 0, so the keys come up in the reverse of the order they went down.
    for (int k = 2; k-- > 0;)
      if (a.modifiers & kModifierBits[k]) queue.push_back({Step::keyUp, kModifierKeys[k]});
  }
}

bool PointerScript::pump(EditorWindow& window, Clock::time_point now, bool outer,
                         Step* hostStep) {
  if (finished()) return false;
  if (next > 0 && now - playedAt < gap) return false;
  const Step& step = queue[next];
  if (step.kind == Step::reopen || step.kind == Step::wait || step.kind == Step::hostKey) {
    // The step stays at the head, with next and playedAt untouched.
    if (!outer) return false;
    if (hostStep) *hostStep = step;
    next++;
    playedAt = now;
    return true;
  }
  next++;
  playedAt = now;
  switch (step.kind) {
    case Step::move: window.movePointer(step.x, step.y); break;
    case Step::press: window.setButton(true); break;
    case Step::release: window.setButton(false); break;
    case Step::keyDown:
    case Step::keyUp:
      window.setModifier(static_cast<EditorWindow::Modifier>(step.x), step.kind == Step::keyDown);
      break;
    case Step::key: window.typeKey(step.stroke.character, step.stroke.modifiers); break;
    default: break;
  }
  return true;
}
