// What the effect tells the editor it was built with. The editor implements it; the effect knows
// its editor through nothing else, and the module's wiring (formats/vst2/) hands the effect the
// factory that builds it.
#pragma once

#include "host/vst/aeffect.h"

class VstXSynth;

class EffectEditor {
 public:
  // Every call may come from any thread: the editor hands it over to its next idle.
  // A parameter changed: the controls that show it follow.
  virtual void parameterChanged(VstInt32 index, float value) = 0;
  // A program was selected: every control shows its values (patternValue: its parameter 0).
  virtual void programChanged(float patternValue) = 0;
  // Repaint the lane view at the next idle (after a program change or a change of parameter 0).
  virtual void requestPatternViewRefresh() = 0;
  // Reload the next-pattern selector at the next idle (after a program change).
  virtual void requestNextPatternRefresh() = 0;
  // The records the editor's undo history refers to were replaced (a program change, a chunk,
  // the default bank): the history empties before its next use.
  virtual void requestHistoryClear() = 0;

 protected:
  ~EffectEditor() = default;  // the editor is deleted as the host interface's editor
};

// Builds the editor of effect, which attaches itself to the effect (the base then owns it).
using EditorFactory = EffectEditor* (*)(VstXSynth& effect);
