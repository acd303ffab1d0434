/*
 * Evaluates arithmetic text against a table of named values, with an optional assignment in front.
 * A statement first looks ahead for a name and '='; otherwise the text goes to the recursive
 * evaluator, whose calls share one position that moves on as operands and operators are consumed.
 * After an operand the evaluator stops without error at a byte that is no operator, so a caller
 * that wants the whole text taken has to look at position. Names resolve through the table's
 * lower-cased index, and assignments add new ones to it.
 */
#include "base/expression.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return isLetter(c) || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

void skipWhitespace(const char* text, int& position) {
  while (text[position] == ' ' || text[position] == '\t') ++position;
}

// Reads the name at text + position into name (kMaxSymbolName + 1 bytes). False for a name
// longer than kMaxSymbolName; position is moved past the name either way.
bool readName(const char* text, int& position, char* name) {
  int length = 0;
  bool fits = true;
  while (isNameChar(text[position])) {
    if (length < kMaxSymbolName) {
      name[length++] = text[position];
    } else {
      fits = false;
    }
    ++position;
  }
  name[length] = '\0';
  return fits;
}

// A higher number binds tighter; -1 marks a byte that is no operator, which ends the loop in
// evaluate.
int precedenceOf(char c) {
  switch (c) {
    case '*':
    case '/':
      return 19;
    case '+':
    case '-':
      return 18;
    case '|':
      return 17;
    case '&':
      return 16;
    case '$':
      return 15;
    default:
      return -1;
  }
}

// The value truncated toward zero to 32 bits: the low 32 bits of the truncated value, read as a
// signed number. Not-a-number and infinities have no integer value and count as 0.
uint32_t toInteger(double value) {
  const double truncated = std::trunc(value);
  if (!std::isfinite(truncated)) return 0;
  // Reducing modulo 2^32 first keeps the cast below in range, as converting an out-of-range double
  // is undefined. For -1.5, truncated is -1, low becomes 4294967295, and fromInteger reads those
  // bits as -1.
  double low = std::fmod(truncated, 4294967296.0);  // exact for every finite double
  if (low < 0) low += 4294967296.0;
  return static_cast<uint32_t>(low);
}

double fromInteger(uint32_t bits) { return static_cast<double>(static_cast<int32_t>(bits)); }

double combine(char op, double left, double right) {
  switch (op) {
    case '*':
      return left * right;
    case '/':
      return left / right;
    case '+':
      return left + right;
    case '-':
      return left - right;
    case '|':
      return fromInteger(toInteger(left) | toInteger(right));
    case '&':
      return fromInteger(toInteger(left) & toInteger(right));
    default:  // '$'
      // Masking keeps the shift below 32, since a larger one is undefined: 1 $ 33 gives 2.
      return fromInteger(toInteger(left) << (toInteger(right) & 31u));
  }
}

// A number: scale and accumulator, so that 1.25 is (0.1 * 0.1) * 125. False on a second point.
bool readNumber(const char* text, int& position, double& value) {
  double scale = 1.0;
  double accumulator = 0.0;
  bool seenPoint = false;
  for (char c = text[position]; isDigit(c) || c == '.'; c = text[++position]) {
    if (c == '.') {
      if (seenPoint) return false;
      seenPoint = true;
      continue;
    }
    if (seenPoint) scale *= 0.1;
    accumulator = accumulator * 10.0 + (c - '0');
  }
  value = scale * accumulator;
  return true;
}

// Kept out of line so the name buffer is not part of every recursion level's frame.
__attribute__((noinline)) bool lookUpName(const SymbolTable& table, const char* text, int& position, double& value) {
  char name[kMaxSymbolName + 1];
  if (!readName(text, position, name)) return false;
  return findSymbol(table, name, &value);
}

bool evaluate(const SymbolTable& table, const char* text, int& position, double& result,
              int minimumPrecedence, int depth) {
  if (depth > kMaxExpressionDepth) return false;
  skipWhitespace(text, position);

  double left = 0.0;  // also the value of a missing operand
  const char c = text[position];
  if (c == '-') {
    ++position;
    double operand;
    // Passing 19 lets no operator into the operand, so -2 + 5 is (-2) + 5 = 3.
    if (!evaluate(table, text, position, operand, 19, depth + 1)) return false;
    left = -operand;
  } else if (c == '(') {
    ++position;
    if (!evaluate(table, text, position, left, -1, depth + 1)) return false;
    skipWhitespace(text, position);
    if (text[position] == ')') ++position;  // a missing ')' is accepted
  } else if (isDigit(c)) {
    if (!readNumber(text, position, left)) return false;
  } else if (isNameStart(c)) {
    if (!lookUpName(table, text, position, left)) return false;
  }

  while (true) {
    skipWhitespace(text, position);
    const char op = text[position];
    const int precedence = op == '\0' ? -1 : precedenceOf(op);
    // Stopping at equal precedence makes operators left-associative: in 8 - 3 - 2 the right
    // operand ends at the second '-', so the loop forms 5 and then 3. In 2 + 3 * 4 the '*' (19)
    // exceeds 18 and goes into the right operand, giving 14.
    if (precedence < 0 || precedence <= minimumPrecedence) break;
    ++position;
    double right;
    // The nested call returns before the next equal operator, so a chain such as 1 + 1 + 1 does
    // not nest deeper as it gets longer.
    if (!evaluate(table, text, position, right, precedence, depth + 1)) return false;
    left = combine(op, left, right);
  }
  result = left;
  return true;
}

}  // namespace

bool evaluateExpression(const SymbolTable& table, const char* text, int& position, double& result,
                        int minimumPrecedence) {
  if (text == nullptr) return false;
  return evaluate(table, text, position, result, minimumPrecedence, 0);
}

bool evaluateStatement(SymbolTable& table, const char* text, int& position, double& result) {
  if (text == nullptr) return false;
  skipWhitespace(text, position);
  const int start = position;
  if (isNameStart(text[position])) {
    char name[kMaxSymbolName + 1];
    // A separate cursor leaves position alone until the text proves to be an assignment.
    int cursor = position;
    const bool fits = readName(text, cursor, name);
    skipWhitespace(text, cursor);
    if (text[cursor] == '=') {
      if (!fits) return false;
      ++cursor;
      double value;
      // The value is evaluated before the table is touched, so x = x + 1 reads the old x and a
      // failure here changes nothing. The right side is an expression, not a statement: with b
      // defined, a = b = 1 gives a the value of b and stops at the second '='.
      if (!evaluateExpression(table, text, cursor, value, 0)) return false;
      if (Symbol* known = table.find(name)) {
        known->value = value;
      } else {
        Symbol symbol{};
        symbol.hash = symbolHash(name);
        std::memcpy(symbol.name, name, std::strlen(name) + 1);
        symbol.value = value;
        if (!table.add(symbol)) return false;
      }
      result = value;
      position = cursor;
      return true;
    }
  }
  position = start;
  return evaluateExpression(table, text, position, result, 0);
}

bool findSymbol(const SymbolTable& table, const char* name, double* value) {
  if (name == nullptr) return false;
  const Symbol* symbol = table.find(name);
  if (symbol == nullptr) return false;
  if (value != nullptr) *value = symbol->value;
  return true;
}

namespace {

// The index key of a name: its lower-cased form. False when out of memory.
bool keyOf(const char* name, std::string& key) {
  try {
    key.assign(name);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (char& c : key) c = lowerAscii(c);
  return true;
}

}  // namespace

const Symbol* SymbolTable::find(const char* name) const {
  std::string key;
  if (name == nullptr || !keyOf(name, key)) return nullptr;
  const auto found = index.find(key);
  // The pointer leads into the records' storage, which a later add may grow, so it should not be
  // held across one.
  return found == index.end() ? nullptr : &records[found->second];
}

Symbol* SymbolTable::find(const char* name) {
  return const_cast<Symbol*>(static_cast<const SymbolTable&>(*this).find(name));
}

bool SymbolTable::add(const Symbol& symbol) {
  if (records.count() >= kMaxSymbols) return false;
  std::string key;
  if (!keyOf(symbol.name, key)) return false;
  try {
    // The index entry gets the number the record is about to have; if append fails the entry is
    // taken out again, so index and records stay in step.
    const auto placed = index.emplace(key, records.count());
    if (!placed.second) return false;
    if (!records.append(symbol)) {
      index.erase(placed.first);
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint8_t symbolHash(const char* name) {
  unsigned h = 0x20;
  for (const char* p = name; *p != '\0'; ++p) {
    h = ((h * 2) & 0xFFu) | ((h >> 6) & 1u);
    // Setting bit 0x20 turns 'A' into the same byte as 'a'. For either one-letter name h goes from
    // 0x20 to 0x40, then to 0x40 ^ 0x61 = 0x21.
    h ^= (static_cast<unsigned char>(*p) | 0x20u) & 0xFFu;
  }
  return static_cast<uint8_t>(h);
}
