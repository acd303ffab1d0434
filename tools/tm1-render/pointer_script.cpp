#include "tools/tm1-render/pointer_script.h"

PointerScript::PointerScript(const std::vector<PointerAction>& actions, Clock::duration gap,
                             int dragSteps)
    : gap(gap) {
  for (const PointerAction& a : actions) {
    if (a.kind == PointerAction::key || a.kind == PointerAction::hostKey) {
      for (const KeyStroke& stroke : a.keys)
        queue.push_back({a.kind == PointerAction::key ? Step::key : Step::hostKey, 0, 0, stroke});
      continue;
    }
    queue.push_back({Step::move, a.x1, a.y1});
    queue.push_back({Step::press});
    if (a.drag) {
      for (int i = 1; i <= dragSteps; i++)
        queue.push_back({Step::move, a.x1 + (a.x2 - a.x1) * i / dragSteps,
                         a.y1 + (a.y2 - a.y1) * i / dragSteps});
    }
    queue.push_back({Step::release});
  }
}

bool PointerScript::pump(EditorWindow& window, Clock::time_point now, bool inHostIdle) {
  if (finished()) return false;
  if (next > 0 && now - playedAt < gap) return false;
  if (queue[next].kind == Step::hostKey && !inHostIdle) return false;
  const Step& step = queue[next++];
  playedAt = now;
  switch (step.kind) {
    case Step::move: window.movePointer(step.x, step.y); break;
    case Step::press:
    case Step::release: window.setButton(step.kind == Step::press); break;
    case Step::key: window.typeKey(step.stroke.character, step.stroke.modifiers); break;
    case Step::hostKey:
      if (hostKey) hostKey(step.stroke);
      break;
  }
  return true;
}
