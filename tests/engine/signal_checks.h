// Reading the gate's rhythm off an output: the smoothing from its definition, crossings of a
// level, and the largest difference between two signals.
#pragma once

#include <cmath>
#include <vector>

// The envelope coefficient for a rate, from its definition: 0.1 % of a step is left after 2 ms.
inline double referenceCoeff(double rate) { return 1.0 - std::pow(0.001, 1.0 / (0.002 * rate)); }

// A gate target per frame smoothed as the envelope does, to compare outputs with.
inline std::vector<float> smoothReference(const std::vector<float>& target, double rate,
                                          float startLevel = 0.0f) {
  const double c = referenceCoeff(rate);
  std::vector<float> out(target.size());
  double e = startLevel;
  for (size_t i = 0; i < target.size(); ++i) {
    e += (target[i] - e) * c;
    out[i] = static_cast<float>(e);
  }
  return out;
}

// Frames at which the signal crosses level upwards (rising true) or downwards.
inline std::vector<int> crossings(const std::vector<float>& signal, float level, bool rising) {
  std::vector<int> result;
  for (size_t i = 1; i < signal.size(); ++i) {
    const bool before = signal[i - 1] >= level, now = signal[i] >= level;
    if (rising ? (!before && now) : (before && !now)) result.push_back(static_cast<int>(i));
  }
  return result;
}

inline float maxDeviation(const std::vector<float>& a, const std::vector<float>& b) {
  float worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const float d = std::fabs(a[i] - b[i]);
    if (!(d <= worst)) worst = d;
  }
  return worst;
}
