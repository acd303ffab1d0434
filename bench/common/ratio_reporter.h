// A console reporter that keeps every case's frames per second (the median with repetitions,
// else the single run) so that a bench can print its cases against a baseline after the usual
// output.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class FramesPerSecondReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the medians stand for the case; otherwise the single run does.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && (run.run_type != Run::RT_Iteration || run.iterations == 0)) continue;
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end()) continue;
      std::string name = run.run_name.str();
      if (median || !framesPerSecond.count(name) || !medians.count(name)) {
        framesPerSecond[name] = items->second.value;
        if (median) medians.insert(name);
      }
    }
  }

 protected:
  // How many times faster baseName ran than the case ("name/block") at the same block size, fps
  // being the case's frames per second; 0 when the run has no such baseline.
  double ratioTo(const std::string& baseName, const std::string& caseName, double fps) const {
    const std::string block = caseName.substr(caseName.rfind('/') + 1);
    const auto base = framesPerSecond.find(baseName + "/" + block);
    return base != framesPerSecond.end() ? base->second / fps : 0;
  }

  std::map<std::string, double> framesPerSecond;

 private:
  std::set<std::string> medians;
};
