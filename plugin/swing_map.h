// The swing mapping from a position inside a pattern to the lane index that is read.
#pragma once

struct SwingMap {
  double offset = 0.5;          // K0
  double firstHalfRate = 1.0;   // K1
  double secondHalfRate = 1.0;  // K2
  double unitTicks = 144.0;     // U
  double invUnit = 1.0 / 144.0; // 1/U
};
