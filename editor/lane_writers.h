// The two writers with which a mouse stroke puts a segment into a lane: a straight ramp and an
// exponential glide. Columns outside 0..575 are never written.
#pragma once

#include "plugin/program_record.h"

namespace editor {

// A ramp between (x1, value1) and (x2, value2): the lower column is the start with its value vs,
// the higher the end with its value ve (for equal columns the start takes value2), and with
// includeEnd the end column is written too. Start is capped at 575, end at 576; over the
// n = end - start columns, column start + i takes vs + (i * (ve - vs)) / n in single precision,
// so the last column written stays short of ve. Nothing is written when n <= 0.
void writeLinear(PatternRecord& pattern, int lane, int x1, float value1, int x2, float value2,
                 bool includeEnd);

// A glide from a at column start towards b at column end (capped at 576): both levels are raised
// to at least 0.0049, r = (b / a)^(1 / (end - start)), and column start + i takes a * r^i, built
// by repeated multiplication in double precision and stored as a float. b itself would fall on
// column end. Nothing is written unless start < end.
void writeExponential(PatternRecord& pattern, int lane, int start, float a, int end, float b);

}  // namespace editor
