// The expression evaluator on arbitrary text. Each line of the input is one statement, run in
// turn against one table that starts with w = 100 and h = 50, so that assignments of earlier
// lines are seen by later ones and the table grows. Checked for every line: the stopping
// position lies inside the text, a failure changes nothing in the table, a successful
// assignment stores exactly its result, and every record keeps a well-formed name and its hash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/expression.h"
#include "fuzz/common/fuzz_check.h"

namespace {

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameValue(double a, double b) { return sameBits(a, b) || (a != a && b != b); }

// The name of an assignment statement (name, blanks, '='), or empty when the line is none.
std::string assignedName(const char* line) {
  int i = 0;
  while (isBlank(line[i])) ++i;
  if (!isNameStart(line[i])) return {};
  const int start = i;
  while (isNameChar(line[i])) ++i;
  std::string name(line + start, line + i);
  while (isBlank(line[i])) ++i;
  return line[i] == '=' ? name : std::string();
}

void checkRecords(const SymbolTable& table) {
  for (const Symbol& symbol : table) {
    const void* end = std::memchr(symbol.name, 0, sizeof symbol.name);
    FUZZ_CHECK(end != nullptr);
    const size_t length = static_cast<const char*>(end) - symbol.name;
    FUZZ_CHECK(length >= 1 && length <= static_cast<size_t>(kMaxSymbolName));
    FUZZ_CHECK(isNameStart(symbol.name[0]));
    FUZZ_CHECK(symbol.hash == symbolHash(symbol.name));
  }
}

// No two records for one name (the table only ever appends or replaces).
void checkUnique(const SymbolTable& table) {
  if (table.count() > 512) return;  // quadratic; large tables are rare and slow
  for (int i = 0; i < table.count(); ++i)
    for (int j = i + 1; j < table.count(); ++j) {
      if (table[i].hash != table[j].hash) continue;
      const char* a = table[i].name;
      const char* b = table[j].name;
      bool same = true;
      for (; *a || *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) {
          same = false;
          break;
        }
      }
      FUZZ_CHECK(!same);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SymbolTable table;
  int position = 0;
  double result = 0;
  FUZZ_CHECK(evaluateStatement(table, "w = 100", position, result) && result == 100);
  position = 0;
  FUZZ_CHECK(evaluateStatement(table, "h=50", position, result) && result == 50);

  const char* bytes = reinterpret_cast<const char*>(data);
  size_t start = 0;
  while (start <= size) {
    const void* newline = std::memchr(bytes + start, '\n', size - start);
    const size_t end = newline ? static_cast<const char*>(newline) - bytes : size;
    // Each line on its own heap block of exactly its length plus the terminator.
    const std::string line(bytes + start, bytes + end);
    std::vector<char> text(line.c_str(), line.c_str() + line.size() + 1);
    const int length = static_cast<int>(std::strlen(text.data()));  // a zero byte ends the text

    const std::vector<Symbol> before(table.begin(), table.end());
    position = 0;
    result = 0;
    if (evaluateStatement(table, text.data(), position, result)) {
      FUZZ_CHECK(position >= 0 && position <= length);
      FUZZ_CHECK(table.count() == static_cast<int>(before.size()) ||
                 table.count() == static_cast<int>(before.size()) + 1);
      const std::string name = assignedName(text.data());
      if (!name.empty()) {
        double stored = 0;
        FUZZ_CHECK(findSymbol(table, name.c_str(), &stored));
        FUZZ_CHECK(sameValue(stored, result));
      } else {
        FUZZ_CHECK(table.count() == static_cast<int>(before.size()));
      }
    } else {
      FUZZ_CHECK(table.count() == static_cast<int>(before.size()));
      FUZZ_CHECK(before.empty() ||
                 std::memcmp(before.data(), table.begin(), before.size() * sizeof(Symbol)) == 0);
    }
    checkRecords(table);

    // The bare expression at every binding strength the grammar uses.
    for (int minimum : {-1, 0, 15, 18, 19}) {
      position = 0;
      if (evaluateExpression(table, text.data(), position, result, minimum))
        FUZZ_CHECK(position >= 0 && position <= length);
    }

    if (!newline) break;
    start = end + 1;
  }
  checkUnique(table);
  return 0;
}
