// Where a frame without a window takes the mouse from: a scripted source of button states and
// positions, so that every mouse loop can be run without a window system.
#pragma once

#include <cstddef>
#include <vector>

#include "host/gui/cgeometry.h"

namespace VSTGUI {

class CInputSource {
 public:
  virtual ~CInputSource() {}
  // The buttons and modifier keys held (CButton bits) and the pointer position in frame pixels.
  virtual long getButtons() = 0;
  virtual CPoint getLocation() = 0;
  // Called on every pass of the toolkit's idle work inside a mouse loop.
  virtual void advance() {}
};

// A list of steps {buttons, position}. The source reports the current step; each advance() moves
// to the next one. After the last step the position stays and no button is held, so a mouse
// loop always ends.
class CScriptedInput : public CInputSource {
 public:
  struct Step {
    long buttons;
    CPoint where;
  };

  CScriptedInput& add(long buttons, const CPoint& where) {
    steps.push_back(Step{buttons, where});
    return *this;
  }
  // Starts over at the first step.
  void rewind() { current = 0; }
  void clear() {
    steps.clear();
    current = 0;
  }
  // The number of advances taken so far.
  size_t position() const { return current; }

  long getButtons() override { return current < steps.size() ? steps[current].buttons : 0; }
  CPoint getLocation() override {
    if (steps.empty()) return CPoint();
    return current < steps.size() ? steps[current].where : steps.back().where;
  }
  void advance() override {
    if (current < steps.size()) current++;
  }

 private:
  std::vector<Step> steps;
  size_t current = 0;
};

}  // namespace VSTGUI
