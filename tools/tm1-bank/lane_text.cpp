/*
 * Converts one lane of tick values to text and back, as grid cells or as runs of ticks. Both
 * directions share cellStart for the cell borders and cellValue for the values a symbol draws, so
 * the printer can test each symbol by computing what the parser would store. The printer tries
 * cells first and falls back to runs when a cell matches no symbol bit for bit or the grid is too
 * fine.
 */
#include "tools/tm1-bank/lane_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/tm1-bank/stored_float.h"

namespace banktext {

namespace {

int gridSteps(int stepKind) { return stepKind == 1 ? 12 : 8; }
// Steps times ticks must fill the lane for both kinds: 12 * 48 and 8 * 72 are both 576.
int stepTicks(int stepKind) { return stepKind == 1 ? 48 : 72; }

// Multiplying before dividing spreads the remainder over the bar: 40 cells start at 0, 14, 28, 43,
// 57 and 72, so widths are 14 or 15. The start of cell number cells is the lane's end.
int cellStart(int i, int cells) { return kLaneTicks * i / cells; }

// The value of tick k of a cell of width ticks drawn with symbol; false for an unknown symbol.
bool cellValue(char symbol, int k, int width, float& value) {
  if (symbol == '.') {
    value = 0.0f;
  } else if (symbol == 'X' || symbol == 'x') {
    value = 1.0f;
  } else if (symbol >= '1' && symbol <= '9') {
    value = static_cast<float>(symbol - '0') / 10.0f;
  } else if (symbol == '>') {
    // The two ramps are mirror images: over 4 ticks '>' gives 1, 0.75, 0.5, 0.25 and '<' gives
    // 0.25, 0.5, 0.75, 1.
    value = 1.0f - static_cast<float>(k) / static_cast<float>(width);
  } else if (symbol == '<') {
    value = static_cast<float>(k + 1) / static_cast<float>(width);
  } else {
    return false;
  }
  return true;
}

// The order decides ties: in a cell one tick wide 'X', '>' and '<' all give 1, and 'X' is found
// first.
constexpr char kSymbols[] = ".X123456789><";

// Compares bits, so -0 differs from 0 and a NaN equals itself, which == would not give.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The symbol that gives exactly the cell's values, or 0.
char symbolOf(const float* values, int width) {
  for (const char* s = kSymbols; *s; ++s) {
    bool all = true;
    for (int k = 0; k < width && all; ++k) {
      float expected = 0.0f;
      cellValue(*s, k, width, expected);
      all = sameFloat(values[k], expected);
    }
    if (all) return *s;
  }
  return 0;
}

bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

// With 8 steps, 71 subdivisions give 576 cells, one per tick; 72 give 584 and the result is 0.
int laneCellCount(int stepKind, int subdivisions) {
  const int cells = (subdivisions + 1) * gridSteps(stepKind);
  return cells <= kLaneTicks ? cells : 0;
}

// On failure the lane may already be partly overwritten.
bool parseLaneCells(const std::string& text, int stepKind, int subdivisions, float* lane,
                    std::string& error) {
  const int cells = laneCellCount(stepKind, subdivisions);
  if (cells == 0)
    return fail(error,
                "the grid of this pattern is finer than the 576 ticks; write the lane as ticks");
  int cell = 0;
  for (char symbol : text) {
    if (symbol == ' ' || symbol == '\t' || symbol == '|') continue;
    float probe;
    // Only asks whether the symbol is known; the value is discarded.
    if (!cellValue(symbol, 0, 1, probe))
      return fail(error,
                  std::string("unknown cell symbol '") + symbol + "' (cells are . X 1-9 > <)");
    if (cell == cells)
      return fail(error,
                  "more cells than the " + std::to_string(cells) + " of this pattern's grid");
    const int start = cellStart(cell, cells);
    const int width = cellStart(cell + 1, cells) - start;
    for (int k = 0; k < width; ++k) cellValue(symbol, k, width, lane[start + k]);
    ++cell;
  }
  // After a full row of cells this starts at the lane's end and does nothing.
  for (int tick = cellStart(cell, cells); tick < kLaneTicks; ++tick) lane[tick] = 0.0f;
  return true;
}

bool parseLaneTicks(const std::string& text, float* lane, std::string& error) {
  int tick = 0;
  size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const size_t end = text.find_first_of(" \t", at);
    const std::string run =
        text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end;
    const size_t star = run.find('*');
    const std::string levelText = run.substr(0, star);
    float level;
    if (!parseStoredFloat(levelText, level))
      return fail(error, "'" + run + "' is not LEVEL or LEVEL*COUNT");
    char* stop = nullptr;
    long count = 1;
    if (star != std::string::npos) {
      const std::string countText = run.substr(star + 1);
      // strtol reports an overflow through errno but does not clear it on success, so an old value
      // would look like a fault.
      errno = 0;
      count = std::strtol(countText.c_str(), &stop, 10);
      if (countText.empty() || errno != 0 || *stop != 0 || count < 1)
        return fail(error, "'" + run + "': the count after '*' must be a whole number from 1");
    }
    // Compared with the room left instead of adding to tick, so a huge count cannot overflow. At
    // tick 570 a count of 6 still fits.
    if (count > kLaneTicks - tick)
      return fail(error, "the runs cover more than the 576 ticks of a lane");
    for (long k = 0; k < count; ++k) lane[tick++] = level;
    if (at == std::string::npos) break;
  }
  for (; tick < kLaneTicks; ++tick) lane[tick] = 0.0f;
  return true;
}

LaneText formatLane(const float* lane, const PatternRecord& pattern) {
  LaneText result;
  int used = kLaneTicks;  // ticks up to the last one that is not closed
  while (used > 0 && sameFloat(lane[used - 1], 0.0f)) --used;

  const int cells = laneCellCount(pattern.stepKind, pattern.subdivisions);
  if (cells > 0) {
    // Cells are written at least this far even when closed, so 4 steps of 72 ticks show 288 ticks;
    // open ticks beyond are written too.
    const int length = std::min(stepTicks(pattern.stepKind) * pattern.stepCount, kLaneTicks);
    std::string text;
    bool exact = true;
    // Grouped by step, or by beat when a step is a single cell.
    const int group =
        pattern.subdivisions > 0 ? pattern.subdivisions + 1 : gridSteps(pattern.stepKind) / 4;
    for (int cell = 0; cell < cells && exact; ++cell) {
      const int start = cellStart(cell, cells);
      if (start >= used && start >= length) break;
      const char symbol = symbolOf(lane + start, cellStart(cell + 1, cells) - start);
      // One cell without a symbol abandons the whole cells form, and the text so far is dropped.
      exact = symbol != 0;
      if (cell > 0 && cell % group == 0) text += ' ';
      text += symbol;
    }
    if (exact) {
      result.text = text;
      return result;
    }
  }

  result.ticks = true;
  // Equal neighbours join into one run. Closed ticks at the end are left out because the parser
  // fills them in, so a closed lane gives empty text.
  for (int tick = 0; tick < used;) {
    int count = 1;
    while (tick + count < used && sameFloat(lane[tick + count], lane[tick])) ++count;
    if (!result.text.empty()) result.text += ' ';
    result.text += storedFloatText(lane[tick]);
    if (count > 1) result.text += "*" + std::to_string(count);
    tick += count;
  }
  return result;
}

}  // namespace banktext
