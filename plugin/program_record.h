// The program and pattern records: at once the live state the engine and the editor work on and
// the bytes of the host's state chunk. Plain fixed-layout records in the machine's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kNumPrograms = 16;
constexpr int kNumParams = 8;
constexpr int kNumPatterns = 16;
constexpr int kNumLanes = 3;
constexpr int kTicksPerQuarter = 144;
constexpr int kLaneTicks = 576;  // one bar of four quarter notes
constexpr int kProgramNameSize = 64;

// Parameter indices.
enum ParameterIndex : int {
  kPattern = 0,
  kDryWet = 1,
  kSwingAmt = 2,
  kSwingUnit = 3,
  kPtnChangeSnap = 4,
  kDryLvl = 5,
  kWetLvl = 6,
  kTransport = 7,
};

struct PatternRecord {
  uint8_t stepKind;      // 0: steps of 72 ticks (eighths), 1: steps of 48 ticks (eighth triplets)
  uint8_t stepCount;     // number of steps
  uint8_t subdivisions;  // cells per step minus one (editor only)
  uint8_t nextLink;      // 0: none, n: pattern n-1 follows
  float lanes[kNumLanes][kLaneTicks];  // lane 0 is the gate gain per tick
};

struct ProgramRecord {
  float values[kNumParams];
  char name[kProgramNameSize];
  PatternRecord patterns[kNumPatterns];
};

constexpr int kPatternRecordSize = 6916;
constexpr int kProgramRecordSize = 110752;
constexpr int kBankSize = kNumPrograms * kProgramRecordSize;  // 1772032

static_assert(sizeof(PatternRecord) == kPatternRecordSize, "pattern record layout");
static_assert(offsetof(PatternRecord, lanes) == 4, "pattern record layout");
static_assert(sizeof(ProgramRecord) == kProgramRecordSize, "program record layout");
static_assert(offsetof(ProgramRecord, name) == 32, "program record layout");
static_assert(offsetof(ProgramRecord, patterns) == 96, "program record layout");

// The default state: the parameter defaults, the name "Basic", every pattern eight eighth-note
// steps of one subdivision, unlinked, with all lanes closed.
void setDefaultProgram(ProgramRecord& program);

// A record of the live bank, which other threads read and write while this runs, copied out
// into a private record, or a private record copied in, value by value.
void loadSharedProgram(const ProgramRecord& live, ProgramRecord& out);
void storeSharedProgram(ProgramRecord& live, const ProgramRecord& in);
