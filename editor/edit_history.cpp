#include "editor/edit_history.h"

#include "base/float_bits.h"
#include "editor/lane_values.h"

namespace editor {

namespace {

constexpr int kHeaderBytes = 4;

// Header byte i: stepKind, stepCount, subdivisions, nextLink.
template <typename Record>
auto headerField(Record& pattern, int i) -> decltype(&pattern.stepKind) {
  switch (i) {
    case 0: return &pattern.stepKind;
    case 1: return &pattern.stepCount;
    case 2: return &pattern.subdivisions;
    default: return &pattern.nextLink;
  }
}

// The values of one part of a pattern as 32-bit words, read through the shared loads (for
// lanes written out as copyLane does, so that the fuzz build's unchecked loops stay so).
int partSize(int part) { return part == 0 ? kHeaderBytes : kLaneTicks; }
uint32_t partValue(const PatternRecord& pattern, int part, int i) {
  if (part == 0) return headerByte(*headerField(pattern, i));
  return bitsOf(shared::load(pattern.lanes[part - 1][i]));
}

// The first and last index at which part of was and now differ; false when none does. A loop
// over one part of two fixed-size records (the fuzz build leaves it out of its checks and
// comparison tracing, fuzz/common/*_ignore.txt).
bool changedSpan(const PatternRecord& was, const PatternRecord& now, int part, int& first,
                 int& last) {
  const int n = partSize(part);
  first = last = -1;
  for (int i = 0; i < n; ++i) {
    if (partValue(was, part, i) != partValue(now, part, i)) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return first >= 0;
}

}  // namespace

void EditHistory::begin(const PatternRecord* patterns, unsigned epoch) {
  pending = false;
  if (!patterns) return;
  if (picture.size() != static_cast<size_t>(kNumPatterns)) picture.resize(kNumPatterns);
  for (int p = 0; p < kNumPatterns; ++p) {
    PatternRecord& to = picture[p];
    for (int i = 0; i < kHeaderBytes; ++i)
      *headerField(to, i) = headerByte(*headerField(patterns[p], i));
    for (int lane = 0; lane < kNumLanes; ++lane) copyLane(patterns[p], lane, to.lanes[lane]);
  }
  pending = true;
  pendingEpoch = epoch;
}

bool EditHistory::commit(const PatternRecord* patterns, unsigned epoch) {
  if (!pending) return false;
  pending = false;
  if (!patterns || epoch != pendingEpoch) return false;
  // Steps made in records that are gone are dropped before this one is kept.
  sameEpoch(epoch);
  Step step;
  for (int p = 0; p < kNumPatterns; ++p) {
    for (int part = 0; part <= kNumLanes; ++part) {
      int first, last;
      if (!changedSpan(picture[p], patterns[p], part, first, last)) continue;
      Change change;
      change.pattern = static_cast<uint8_t>(p);
      change.part = static_cast<uint8_t>(part);
      change.first = static_cast<uint16_t>(first);
      change.before.reserve(static_cast<size_t>(last - first + 1));
      change.after.reserve(static_cast<size_t>(last - first + 1));
      for (int i = first; i <= last; ++i) {
        change.before.push_back(partValue(picture[p], part, i));
        change.after.push_back(partValue(patterns[p], part, i));
      }
      step.push_back(std::move(change));
    }
  }
  if (step.empty()) return false;
  keep(std::move(step));
  return true;
}

void EditHistory::recordHeaderChange(int pattern, int byte, uint8_t before, uint8_t after,
                                     unsigned epoch) {
  if (pattern < 0 || pattern >= kNumPatterns || byte < 0 || byte >= kHeaderBytes ||
      before == after)
    return;
  sameEpoch(epoch);
  Change change;
  change.pattern = static_cast<uint8_t>(pattern);
  change.part = 0;
  change.first = static_cast<uint16_t>(byte);
  change.requested = byte == kNextLinkByte;
  change.before.push_back(before);
  change.after.push_back(after);
  Step step;
  step.push_back(std::move(change));
  keep(std::move(step));
}

// A new step: the steps undone are dropped, the oldest goes when the history is full.
void EditHistory::keep(Step&& step) {
  steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(done), steps.end());
  steps.push_back(std::move(step));
  if (steps.size() > kMaxSteps) steps.pop_front();
  done = steps.size();
}

bool EditHistory::undo(PatternRecord* patterns, unsigned epoch, uint32_t* changed,
                       const LinkWriter& links) {
  if (!patterns || !sameEpoch(epoch) || done == 0) return false;
  const Step& step = steps[--done];
  // Backwards, so that a step with several changes of one part comes back in order.
  for (auto it = step.rbegin(); it != step.rend(); ++it) {
    apply(patterns, *it, true, links);
    if (changed) *changed |= 1u << it->pattern;
  }
  return true;
}

bool EditHistory::redo(PatternRecord* patterns, unsigned epoch, uint32_t* changed,
                       const LinkWriter& links) {
  if (!patterns || !sameEpoch(epoch) || done == steps.size()) return false;
  const Step& step = steps[done++];
  for (const Change& change : step) {
    apply(patterns, change, false, links);
    if (changed) *changed |= 1u << change.pattern;
  }
  return true;
}

void EditHistory::apply(PatternRecord* patterns, const Change& change, bool undoing,
                        const LinkWriter& links) {
  PatternRecord& pattern = patterns[change.pattern];
  const std::vector<uint32_t>& values = undoing ? change.before : change.after;
  for (size_t k = 0; k < values.size(); ++k) {
    const int i = change.first + static_cast<int>(k);
    if (change.part == 0) {
      if (change.before[k] == change.after[k]) continue;
      if (change.requested && links)
        links(change.pattern, static_cast<uint8_t>(values[k]));
      else
        setHeaderByte(*headerField(pattern, i), static_cast<uint8_t>(values[k]));
    } else {
      setLaneValue(pattern, change.part - 1, i, floatOf(values[k]));
    }
  }
}

bool EditHistory::sameEpoch(unsigned epoch) {
  if (epoch == stepsEpoch) return true;
  clear();
  stepsEpoch = epoch;
  return false;
}

void EditHistory::clear() {
  steps.clear();
  done = 0;
}

size_t EditHistory::bytes() const {
  size_t total = sizeof(*this);
  for (const Step& step : steps) {
    total += sizeof(Step) + step.capacity() * sizeof(Change);
    for (const Change& change : step)
      total += (change.before.capacity() + change.after.capacity()) * sizeof(uint32_t);
  }
  return total;
}

}  // namespace editor
