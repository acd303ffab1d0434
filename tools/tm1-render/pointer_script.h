// The scripted editor input of a snapshot as a queue of steps (move, press, release, modifier
// keys, reopen, wait) that pump() plays one at a time when due. The editor may sit inside a mouse
// loop of its own for as long as the button is held, and such a loop returns only after it sees
// the release: so pump() is called both from the host's idle loop and from the plug-in's
// audioMasterIdle calls, which a toolkit makes on every pass of its mouse loop. That way the
// moves and the release arrive while the editor tracks the mouse, and the loop always ends. A
// reopen or a wait is the host's own doing: it is handed back to the host's idle loop (outer),
// never played from inside the editor.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "host/platform/editor_window.h"
#include "tools/tm1-render/options.h"

class PointerScript {
 public:
  using Clock = std::chrono::steady_clock;

  struct Step {
    enum Kind { move, press, release, keyDown, keyUp, reopen, wait, key, hostKey } kind;
    int x = 0, y = 0;  // for a move; x is the modifier of a key step, the idle calls of a wait
    KeyStroke stroke = {};  // for a key typed (key) or handed over (hostKey)
  };

  // Steps at least gap apart; a drag is moved in dragSteps equal parts from its start to its end.
  PointerScript(const std::vector<PointerAction>& actions, Clock::duration gap, int dragSteps);

  const std::vector<Step>& steps() const { return queue; }
  bool finished() const { return next == queue.size(); }
  // Plays the next step on window when gap has passed since the one before (the first at once),
  // and at most one step a call, so that the editor gets at least one pass between two steps.
  // A reopen, wait or host-key step is taken only with outer and then copied to hostStep for the
  // caller to carry out. True when it played or handed back a step.
  bool pump(EditorWindow& window, Clock::time_point now, bool outer = false,
            Step* hostStep = nullptr);

 private:
  std::vector<Step> queue;
  size_t next = 0;
  Clock::duration gap;
  Clock::time_point playedAt{};
};
