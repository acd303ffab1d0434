/*
 * Flattens the pointer actions into one queue of steps, which repeated calls then play on a window
 * in order, each no sooner than the gap after the last.
 */
#include "tools/tm1-render/pointer_script.h"

PointerScript::PointerScript(const std::vector<PointerAction>& actions, Clock::duration gap,
                             int dragSteps)
    : gap(gap) {
  for (const PointerAction& a : actions) {
    queue.push_back({Step::move, a.x1, a.y1});
    queue.push_back({Step::press});
    if (a.drag) {
      // Counting from 1 skips the start, where the press already is: with 8 steps from x 10 to 50
      // the moves go to 15, 20 and so on, ending exactly on 50.
      for (int i = 1; i <= dragSteps; i++)
        queue.push_back({Step::move, a.x1 + (a.x2 - a.x1) * i / dragSteps,
                         a.y1 + (a.y2 - a.y1) * i / dragSteps});
    }
    queue.push_back({Step::release});
  }
}

bool PointerScript::pump(EditorWindow& window, Clock::time_point now) {
  if (finished()) return false;
  if (next > 0 && now - playedAt < gap) return false;
  const Step& step = queue[next++];
  playedAt = now;
  if (step.kind == Step::move)
    window.movePointer(step.x, step.y);
  else
    window.setButton(step.kind == Step::press);
  return true;
}
