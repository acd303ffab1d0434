// The swing mapping from a position inside a pattern to the lane index that is read.
#pragma once

#include "plugin/program_record.h"

struct SwingMap {
  double offset = 0.5;          // K0
  double firstHalfRate = 1.0;   // K1
  double secondHalfRate = 1.0;  // K2
  double unitTicks = kTicksPerQuarter;        // U
  double invUnit = 1.0 / kTicksPerQuarter;    // 1/U
};
