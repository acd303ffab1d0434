/*
 * Tests the evaluator that reads one statement, either an expression or a `name = expression`
 * assignment, against a symbol table. Statement tests go through run, which starts reading at
 * position 0 and hands back the success flag, the value and the place where reading stopped. Tests
 * built on the fixture start from a table holding w = 100 and h = 50, while the hash, limit and
 * growth tests set up only what they need.
 */
#include "base/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The end position is stored on failure as well as on success; callers that don't care about it
// leave the pointer null.
bool run(SymbolTable& table, const std::string& text, double& result, int* end = nullptr) {
  int position = 0;
  const bool ok = evaluateStatement(table, text.c_str(), position, result);
  if (end) *end = position;
  return ok;
}

class Expression : public ::testing::Test {
 protected:
  // The order fixes the slots: w lands at index 0 and h at 1, which the replacement test relies
  // on. The two spellings also cover assignment with and without blanks around '='.
  void SetUp() override {
    double ignored;
    ASSERT_TRUE(run(table, "w = 100", ignored));
    ASSERT_TRUE(run(table, "h=50", ignored));
  }
  SymbolTable table;
};

// For a case with ok false, value and end are only fillers, because the loop skips both
// comparisons.
struct Case {
  const char* text;
  bool ok;
  double value;  // when ok
  int end;       // where reading stopped; -1 for the end of the text
};

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(Expression, EvaluatesByPrecedenceAndStopsWhereTheExpressionEnds) {
  const Case cases[] = {
      {"w+h*2", true, 200, -1},
      {"(w+h)*2", true, 300, -1},
      {"2*(w+h)", true, 300, -1},
      {"W*2", true, 200, -1},
      {"((1+2)*(3+4))", true, 21, -1},
      {"(5)*3", true, 15, -1},
      {"8-3-2", true, 3, -1},
      {"16/4/2", true, 2, -1},
      {"1 - -2*3", true, 7, -1},
      {"-2*3", true, -6, -1},
      {"6 & 3 $ 1", true, 4, -1},
      {"1 $ 2 + 1", true, 8, -1},
      {"1 $ 31", true, -2147483648.0, -1},
      {"1 $ 33", true, 2, -1},          // count modulo 32
      {"1 $ -1", true, -2147483648.0, -1},
      {"7.5 & 3", true, 3, -1},
      {"10/4", true, 2.5, -1},
      {"1/0", true, kInf, -1},
      {"12px", true, 12, 2},
      {"1+2)*3", true, 3, 3},
      {"5.", true, 5, -1},
      {"1.2.3", false, 0, 0},
      {"undefined+1", false, 0, 0},
      {"1 & 2 | 4", true, 0, -1},       // '|' first: 1 & 6
      {"-7.9 | 0", true, -7, -1},       // truncation toward zero
      {"(1+2", true, 3, -1},            // missing ')' is accepted
      {"\t 2 \t* 3 ", true, 6, -1},
      {"4294967297 | 0", true, 1, -1},  // the low 32 bits of the integer
      {"2147483648 | 0", true, -2147483648.0, -1},
      {"0/0 | 5", true, 5, -1},         // not-a-number has no integer value: 0
      // A missing operand reads as 0 and the evaluation goes on.
      {"", true, 0, 0},
      {"   ", true, 0, 3},
      {"*3", true, 0, -1},
      {"2*", true, 0, -1},
      {".5", true, 0, 0},
      {"-", true, 0, -1},
  };
  for (const Case& c : cases) {
    double result = 0;
    int end = 0;
    const bool ok = run(table, c.text, result, &end);
    ASSERT_EQ(ok, c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(result, c.value) << c.text;
    // An end of -1 becomes the text's length, so "12px" must stop at 2 while "10/4" must stop at
    // 4.
    EXPECT_EQ(end, c.end < 0 ? static_cast<int>(std::strlen(c.text)) : c.end) << c.text;
  }
}

TEST_F(Expression, ReadsNumbersByScaleAndAccumulator) {
  double result = 0;
  ASSERT_TRUE(run(table, "1.25", result));
  // The digits gather into 125 and the scale into 0.1 * 0.1, which is slightly above 0.01 in
  // binary, so the product misses 1.25 by one last-place step. The exact comparison pins this way
  // of reading; a correctly rounded conversion would fail here.
  EXPECT_EQ(result, 1.2500000000000002);
  EXPECT_EQ(result, (0.1 * 0.1) * 125);
  ASSERT_TRUE(run(table, "0.5", result));
  EXPECT_EQ(result, 0.5);
}

TEST_F(Expression, AssignsDefinesAndReplacesCaseInsensitively) {
  double result = 0;
  int end = 0;
  ASSERT_TRUE(run(table, "  m = 3", result, &end));
  EXPECT_EQ(result, 3);
  // The position counts the two leading blanks: "  m = 3" is 7 characters long.
  EXPECT_EQ(end, 7);
  double value = 0;
  EXPECT_TRUE(findSymbol(table, "M", &value));
  EXPECT_EQ(value, 3);

  ASSERT_TRUE(run(table, "W = 7", result));
  // The table holds w, h and m: assigning to W reuses slot 0 and keeps the name's first spelling
  // instead of adding a fourth entry.
  EXPECT_EQ(table.count(), 3);
  EXPECT_STREQ(table[0].name, "w");
  EXPECT_EQ(table[0].value, 7);

  // A failed assignment leaves the table as it was.
  EXPECT_FALSE(run(table, "x = 2 + y", result));
  // The right side fails because y is undefined, and x must not have been entered before that was
  // known.
  EXPECT_FALSE(findSymbol(table, "x", &value));
  EXPECT_EQ(table.count(), 3);

  // A name not followed by '=' is an expression.
  ASSERT_TRUE(run(table, "w + 1", result));
  EXPECT_EQ(result, 8);
  // With w now 7 and h still 50, this stores 7 * 2 + 50 = 64.
  ASSERT_TRUE(run(table, "a_1 = w * 2 + h", result));
  ASSERT_TRUE(run(table, "A_1", result));
  EXPECT_EQ(result, 64);
}

TEST(SymbolHash, FoldsCaseAndRotates) {
  EXPECT_EQ(symbolHash("abc"), 0x23);
  EXPECT_EQ(symbolHash("ABC"), 0x23);
  EXPECT_EQ(symbolHash(""), 0x20);
  EXPECT_EQ(symbolHash("Background_Width"), symbolHash("bACKGROUND_wIDTH"));
  EXPECT_NE(symbolHash("ab"), symbolHash("ba"));
}

TEST(ExpressionLimits, LongNamesAreRefusedWithoutOverrun) {
  SymbolTable table;
  double result = 0;
  // A name of exactly kMaxSymbolName characters is still accepted, both when assigned and when
  // read.
  const std::string longest(kMaxSymbolName, 'n');
  ASSERT_TRUE(run(table, longest + " = 5", result));
  ASSERT_TRUE(run(table, longest + " + 1", result));
  EXPECT_EQ(result, 6);

  const std::string tooLong(kMaxSymbolName + 1, 'n');
  EXPECT_FALSE(run(table, tooLong + " = 1", result));
  EXPECT_FALSE(run(table, tooLong + " + 1", result));
  EXPECT_FALSE(run(table, std::string(5000, 'q') + "=1", result));
  // Only the longest legal name was stored. Cutting an overlong name to fit would have made it
  // match that entry and overwrite its 5.
  EXPECT_EQ(table.count(), 1);
}

TEST(ExpressionLimits, NestingIsBounded) {
  SymbolTable table;
  double result = 0;
  // An opening parenthesis and a minus sign each use up one level, so exactly this many pass and
  // one more is refused. The parentheses can stay unclosed, as a missing ')' is accepted. An odd
  // limit would turn the expected 7 of the minus case into -7.
  const int limit = kMaxExpressionDepth;
  EXPECT_TRUE(run(table, std::string(limit, '(') + "7", result));
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(run(table, std::string(limit + 1, '(') + "7", result));
  EXPECT_TRUE(run(table, std::string(limit, '-') + "7", result));
  EXPECT_EQ(result, 7);  // an even number of negations
  EXPECT_FALSE(run(table, std::string(limit + 1, '-') + "7", result));
  EXPECT_FALSE(run(table, std::string(200000, '('), result));
}

TEST(SymbolTable, GrowsPastItsFirstCapacity) {
  SymbolTable table;
  EXPECT_EQ(table.capacity(), 32);
  double result = 0;
  // The 33rd name no longer fits the first 32 slots, and 40 names need just one doubling.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(run(table, "v" + std::to_string(i) + "=" + std::to_string(i), result));
  EXPECT_EQ(table.capacity(), 64);  // doubled
  for (int i = 0; i < 40; ++i) {
    // No stored value is -1, so a lookup that leaves value untouched can't pass. Searching with
    // 'V' checks that case folding still works after the growth.
    double value = -1;
    ASSERT_TRUE(findSymbol(table, ("V" + std::to_string(i)).c_str(), &value));
    EXPECT_EQ(value, i);
  }
}

}  // namespace
