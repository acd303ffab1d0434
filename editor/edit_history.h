// The editor's undo history: every change of pattern data made in the editor (a stroke, a lane
// operation, a paste, a header change) as one step that can be undone and redone.
//
// An edit is bracketed: begin() takes a picture of the current program's 16 pattern records,
// commit() compares the records with it and keeps what changed as one step: for every pattern
// and every part of it (the four header bytes, each of the three lanes) that differs, the span
// from its first to its last changed value, before and after. Nothing else is kept, so a step
// costs 8 bytes per value in its spans plus a few dozen bytes: a one-column change about 60
// bytes, a whole lane (paste, random, normalise) 4.7 KB. At most kMaxSteps steps are kept (the
// oldest goes first), so the history never holds more than kMaxSteps x 4.7 KB (about 600 KB) for
// the editor's edits, beside the fixed 110 KB picture.
//
// Undo and redo write the values back through the editor's shared-value stores (lane_values.h),
// one value at a time, exactly as drawing does; values compare and restore bit for bit. Header
// bytes are restored only where the step changed them, so a nextLink that the audio thread set
// in between stays unless the step itself changed it. A next-pattern choice, which the audio
// thread carries out, goes back through the editor's link writer (its request, while it waits).
//
// The records a step refers to are those of one program: whatever replaces them (a program
// change, a chunk, the default bank) bumps the owner's epoch, and the history empties itself
// when it sees an epoch other than the one its steps were made in. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "plugin/program_record.h"

namespace editor {

class EditHistory {
 public:
  static constexpr size_t kMaxSteps = 128;

  // Pictures the records before an edit of them (patterns: the program's 16 records).
  void begin(const PatternRecord* patterns, unsigned epoch);
  // A change of header byte (0 stepKind, 1 stepCount, 2 subdivisions, 3 nextLink) of pattern
  // that another thread carries out later (a link request), kept as one step. Undone or redone,
  // its byte goes back through the link writer given to undo and redo, when one is given.
  static constexpr int kNextLinkByte = 3;
  void recordHeaderChange(int pattern, int byte, uint8_t before, uint8_t after, unsigned epoch);
  // Ends the edit begun last: what changed becomes one step (the steps undone before are
  // dropped); nothing when nothing changed, when no edit was begun or when the epoch moved on
  // since begin. True when a step was kept.
  bool commit(const PatternRecord* patterns, unsigned epoch);
  // The edit begun is forgotten (nothing is recorded).
  void cancel() { pending = false; }
  bool editing() const { return pending; }

  // Undoes the last step done, or redoes the last one undone, on patterns. False when there is
  // none (or the epoch moved on, which empties the history). The patterns changed are
  // reported through changed (one bit a pattern) when given.
  // The writer of a requested byte: the request still waiting replaced, else the byte stored.
  using LinkWriter = std::function<void(int pattern, uint8_t link)>;
  bool undo(PatternRecord* patterns, unsigned epoch, uint32_t* changed = nullptr,
            const LinkWriter& links = nullptr);
  bool redo(PatternRecord* patterns, unsigned epoch, uint32_t* changed = nullptr,
            const LinkWriter& links = nullptr);

  void clear();
  size_t undoCount() const { return done; }
  size_t redoCount() const { return steps.size() - done; }
  // The memory the steps hold (their spans and bookkeeping), not counting the picture.
  size_t bytes() const;

 private:
  // One changed span of a pattern: part 0 is the header (values are its bytes), parts 1..3 the
  // lanes (values are the floats' bits).
  struct Change {
    uint8_t pattern = 0;
    uint8_t part = 0;
    uint16_t first = 0;
    bool requested = false;  // made through a link request (recordHeaderChange)
    std::vector<uint32_t> before, after;
  };
  using Step = std::vector<Change>;

  bool sameEpoch(unsigned epoch);
  void keep(Step&& step);
  static void apply(PatternRecord* patterns, const Change& change, bool undoing,
                    const LinkWriter& links);

  std::deque<Step> steps;
  size_t done = 0;  // steps[0..done) are done, the rest undone
  unsigned stepsEpoch = 0;
  std::vector<PatternRecord> picture;
  bool pending = false;
  unsigned pendingEpoch = 0;
};

}  // namespace editor
