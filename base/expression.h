// The arithmetic of skin attributes: a precedence-climbing evaluator over doubles with a table
// of named values and an assignment form.
//
// statement:  name '=' expression  |  expression
// expression: operand { operator operand }
// operand:    '-' operand | '(' expression [')'] | number | name
// number:     a digit, then digits and at most one point (no exponent)
// name:       a letter or '_', then letters, digits and '_'
//
// Operators, all left-associative, by binding strength: '*' '/' (19), '+' '-' (18), '|' (17),
// '&' (16), '$' (15, shift left). So '|' binds tighter than '&' and the shift is the loosest.
// The bitwise operators work on the operands truncated to 32-bit signed integers (low 32 bits
// of the truncated value; not-a-number and infinities count as 0); the shift count is taken
// modulo 32. Whitespace is space and tab.
//
// Choices at the edges:
// - Where an operand is expected and none is written (an empty text, an operator, a leading
//   point) the operand is 0 and the evaluation goes on.
// - Names longer than kMaxSymbolName characters fail the evaluation (they are never cut, so two
//   long names can never be mistaken for one).
// - Parentheses and unary minus nested deeper than kMaxExpressionDepth fail the evaluation.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/growable_array.h"

constexpr int kMaxSymbolName = 59;
constexpr int kMaxExpressionDepth = 1000;

struct Symbol {
  uint8_t hash;   // symbolHash of the name, compared before the name
  char name[63];  // as first assigned, zero-terminated
  double value;
};
static_assert(sizeof(Symbol) == 72, "Symbol records are 72 bytes");

// At most this many names in one table: an assignment of a new name to a full table fails. A
// real skin defines a few dozen.
constexpr int kMaxSymbols = 16384;

// Named values, case-insensitive; one record per name, only ever appended or changed. Records
// are found through a hash index of their lower-cased names (a long CONSTANTS list would
// otherwise search the table once per name), and the list doubles as it grows (the usual +16
// step would copy it once per 16 names).
class SymbolTable {
 public:
  int count() const { return records.count(); }
  int capacity() const { return records.capacity(); }
  const Symbol& operator[](int index) const { return records[index]; }
  const Symbol* begin() const { return records.begin(); }
  const Symbol* end() const { return records.end(); }

  // The record of name in any letter case, or null.
  Symbol* find(const char* name);
  const Symbol* find(const char* name) const;
  // Appends the record of a name that is not in the table yet; false when the table is full or
  // out of memory (the table is then unchanged).
  bool add(const Symbol& symbol);

 private:
  GrowableArray<Symbol> records{32, 2, 0};
  std::unordered_map<std::string, int> index;  // lower-cased name -> record
};

// Evaluates the statement at text + position. On success sets result and position (the first
// byte not taken) and returns true; an assignment also defines or changes its name. On failure
// (undefined name, second decimal point, overlong name, too deep nesting, out of memory) returns
// false and leaves the table unchanged; result and position are then unspecified.
bool evaluateStatement(SymbolTable& table, const char* text, int& position, double& result);

// Evaluates an expression at text + position, taking only operators that bind more strongly
// than minimumPrecedence (-1 takes all).
bool evaluateExpression(const SymbolTable& table, const char* text, int& position, double& result,
                        int minimumPrecedence);

// Looks name up ignoring ASCII case; on success writes its value to *value (when not null).
bool findSymbol(const SymbolTable& table, const char* name, double* value);

// The 8-bit hash of a name, equal for names that differ only in ASCII case.
uint8_t symbolHash(const char* name);
