// The editor's undo history on the effect, driven through its binary interface: strokes, header
// changes and lane operations undone and redone bit for bit, the history kept across closing
// the window and bounded, emptied by whatever replaces the records, and the keys the host hands
// over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/editor/pattern_editor_rig.h"

namespace {

using namespace editortest;

constexpr float kStep = myEditor::kPatternStep;

// Every pattern of the current program, byte for byte.
std::vector<unsigned char> programBytes(PatternEditorRig& rig) {
  const PatternRecord* p = rig.fx->getCurrentPatterns();
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  return std::vector<unsigned char>(bytes, bytes + sizeof(PatternRecord) * kNumPatterns);
}

VstIntPtr dispatch(PatternEditorRig& rig, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0) {
  AEffect* e = rig.fx->getAeffect();
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// A key through effEditKeyDown and effEditKeyUp; the answer of the key-down call.
VstIntPtr key(PatternEditorRig& rig, char character, int modifiers) {
  const VstIntPtr taken = dispatch(rig, effEditKeyDown, character, 0, nullptr, modifiers);
  dispatch(rig, effEditKeyUp, character, 0, nullptr, modifiers);
  return taken;
}

void strokeAcross(PatternEditorRig& rig, float level) {
  rig.stroke({CPoint(PatternSkin::laneX(5), PatternSkin::laneY(level)),
              CPoint(PatternSkin::laneX(90), PatternSkin::laneY(level))});
}

TEST(EditHistory, EveryEditUndoneAndRedoneBitForBit) {
  PatternEditorRig rig;
  rig.idle();
  // Values no plain arithmetic gives back: the restore must copy bits, not recompute.
  rig.current().lanes[0][3] = -0.f;
  rig.current().lanes[0][4] = 1e-40f;
  std::vector<std::vector<unsigned char>> states = {programBytes(rig)};
  auto edited = [&] {
    states.push_back(programBytes(rig));
    EXPECT_NE(states.back(), states[states.size() - 2]) << "edit " << states.size() - 1;
  };
  strokeAcross(rig, 0.7f);
  edited();
  rig.press(2053);  // one more step
  edited();
  rig.change(2050, 1.f);  // triplet steps
  edited();
  rig.change(2055, 9.f);  // random steps
  rig.press(2071);
  edited();
  rig.change(2055, 2.f);  // invert
  rig.press(2071);
  edited();
  rig.change(2064, 1.f);  // chain on, then pattern C picked: C follows itself
  rig.change(2067, 2 * kStep);
  edited();
  EXPECT_EQ(rig.editor()->getHistory().undoCount(), 6u);

  // Closing and opening the window keeps the history.
  rig.close();
  rig.open();
  rig.idle();
  for (size_t k = states.size() - 1; k > 0; --k) {
    ASSERT_TRUE(rig.editor()->undo()) << k;
    EXPECT_EQ(programBytes(rig), states[k - 1]) << "undo to " << k - 1;
  }
  EXPECT_FALSE(rig.editor()->undo());
  for (size_t k = 1; k < states.size(); ++k) {
    ASSERT_TRUE(rig.editor()->redo()) << k;
    EXPECT_EQ(programBytes(rig), states[k]) << "redo to " << k;
  }
  EXPECT_FALSE(rig.editor()->redo());

  // A new edit after an undo drops the redo steps.
  rig.editor()->undo();
  rig.editor()->undo();
  EXPECT_EQ(rig.editor()->getHistory().redoCount(), 2u);
  rig.press(2052);
  EXPECT_EQ(rig.editor()->getHistory().redoCount(), 0u);
  EXPECT_FALSE(rig.editor()->redo());

  // What does not change a pattern is no step: a click without moving, a press, a copy.
  const size_t steps = rig.editor()->getHistory().undoCount();
  rig.stroke({CPoint(PatternSkin::laneX(40), PatternSkin::laneY(0.2f))});
  rig.change(2071, 1.f);
  rig.change(2055, 0.f);
  rig.press(2071);
  EXPECT_EQ(rig.editor()->getHistory().undoCount(), steps);
}

TEST(EditHistory, UndoneValuesArePlayed) {
  PatternEditorRig rig;
  rig.idle();
  const float closed = rig.play(9600).back();
  rig.change(2055, 2.f);  // invert: the closed lane opens
  rig.press(2071);
  rig.idle();
  const float open = rig.play(9600).back();
  EXPECT_GT(open, closed + 0.1f);
  ASSERT_TRUE(rig.editor()->undo());
  EXPECT_FLOAT_EQ(rig.play(9600).back(), closed);
  ASSERT_TRUE(rig.editor()->redo());
  EXPECT_FLOAT_EQ(rig.play(9600).back(), open);
}

TEST(EditHistory, BoundedInStepsAndMemory) {
  PatternEditorRig rig;
  rig.idle();
  // Whole-lane steps, the largest the editor makes: invert, 200 times.
  rig.change(2055, 2.f);
  for (int i = 0; i < 200; ++i) rig.press(2071);
  const editor::EditHistory& history = rig.editor()->getHistory();
  EXPECT_EQ(history.undoCount(), editor::EditHistory::kMaxSteps);
  EXPECT_GE(history.undoCount(), 100u);
  // 8 bytes per value of a 576-value lane, with a little bookkeeping.
  const size_t perStep = (history.bytes() - sizeof history) / history.undoCount();
  EXPECT_GE(perStep, 8u * kLaneTicks);
  EXPECT_LE(perStep, 8u * kLaneTicks + 128);
  // A one-column change costs a few dozen bytes.
  editor::EditHistory small;
  PatternRecord patterns[kNumPatterns] = {};
  small.begin(patterns, 0);
  patterns[5].lanes[2][300] = 0.5f;
  ASSERT_TRUE(small.commit(patterns, 0));
  EXPECT_LE(small.bytes() - sizeof small, 128u);
  ASSERT_TRUE(small.undo(patterns, 0));
  EXPECT_EQ(patterns[5].lanes[2][300], 0.f);
}

// Whatever replaces the records the steps refer to empties the history.
TEST(EditHistory, ClearedByAProgramChangeAChunkAndTheDefaultBank) {
  PatternEditorRig rig;
  rig.idle();
  float level = 0.1f;
  auto withOneStep = [&] {
    strokeAcross(rig, level += 0.2f);
    EXPECT_GT(rig.editor()->getHistory().undoCount(), 0u) << level;
  };

  withOneStep();
  dispatch(rig, effSetProgram, 3);
  rig.idle();
  const std::vector<unsigned char> program3 = programBytes(rig);
  EXPECT_FALSE(rig.editor()->undo());
  EXPECT_EQ(programBytes(rig), program3);
  EXPECT_EQ(rig.editor()->getHistory().undoCount(), 0u);

  // A program chunk from the host (the current program as the host saved it).
  withOneStep();
  void* data = nullptr;
  const VstIntPtr size = dispatch(rig, effGetChunk, 1, 0, &data);
  ASSERT_GT(size, 0);
  std::vector<unsigned char> chunk(static_cast<unsigned char*>(data),
                                   static_cast<unsigned char*>(data) + size);
  strokeAcross(rig, 0.9f);
  ASSERT_EQ(dispatch(rig, effSetChunk, 1, size, chunk.data()), 1);
  EXPECT_FALSE(rig.editor()->undo());

  // The effect's constructed state, with its default bank.
  withOneStep();
  rig.fx->restoreConstructedState();
  rig.idle();
  EXPECT_FALSE(rig.editor()->undo());
  // The edits after a clear are recorded afresh.
  withOneStep();
  EXPECT_TRUE(rig.editor()->undo());
}

TEST(EditHistory, KeysFromTheHost) {
  PatternEditorRig rig;
  rig.idle();
  const std::vector<unsigned char> before = programBytes(rig);
  strokeAcross(rig, 0.6f);
  const std::vector<unsigned char> after = programBytes(rig);
  struct Case {
    char character;
    int modifiers;
    bool taken;
    const std::vector<unsigned char>* result;
  };
  const Case cases[] = {
      {'z', 8, true, &before},       // Ctrl+Z
      {'z', 8 | 1, true, &after},    // Ctrl+Shift+Z (lower case with Shift too)
      {'z', 4, true, &before},       // Control sent as bit 4
      {'y', 8, true, &after},        // Ctrl+Y
      {'z', 0, false, &after},       // plain z
      {'z', 8 | 2, false, &after},   // Ctrl+Alt+Z
      {'y', 8 | 1, false, &after},   // Ctrl+Shift+Y
      {'x', 8, false, &after},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key(rig, c.character, c.modifiers) != 0, c.taken) << c.character << c.modifiers;
    EXPECT_EQ(programBytes(rig), *c.result) << c.character << " " << c.modifiers;
  }
  // A host that sends Control as a key of its own (virtual key 55) and the letter without bits.
  dispatch(rig, effEditKeyDown, 0, 55);
  EXPECT_EQ(key(rig, 'z', 0), 1);
  EXPECT_EQ(programBytes(rig), before);
  dispatch(rig, effEditKeyUp, 0, 55);
  EXPECT_EQ(key(rig, 'y', 0), 0);
  EXPECT_EQ(programBytes(rig), before);
  key(rig, 'y', 8);
  // With the window closed the editor takes no keys.
  rig.close();
  EXPECT_EQ(key(rig, 'z', 8), 0);
  EXPECT_EQ(programBytes(rig), after);
}

}  // namespace
