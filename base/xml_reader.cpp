/*
 * Turns XML-like text into a tree of heap-allocated nodes and attributes, by recursive descent
 * over one byte position. An element reads its name and attributes and then its content, which in
 * turn reads child elements, until the matching closing tag. The first failure is recorded with
 * its message and the calls unwind, releasing the partial nodes, so that the caller gets null and
 * a text with line and column. Names, values and text are copied as raw bytes, without decoding
 * entities. A returned tree belongs to the caller, who releases it with freeXmlTree.
 */
#include "base/xml_reader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/xml_reader_testing.h"
#include "host/platform/whole_file.h"

namespace {

constexpr int kMessageSize = 1024;
// Closing names longer than this are still compared in full, but messages show only this much.
constexpr int kShownClosingName = 255;

void* allocateWithMalloc(void*, size_t size) { return std::malloc(size); }

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNameStart(int c) { return isLetter(c) || c == '_'; }
bool isNameChar(int c) { return isNameStart(c) || isDigit(c); }
bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
int lowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The state of one parse: the bytes, the position with its line and column (both from 0),
// the message of the first error.
class Parser {
 public:
  Parser(const char* data, size_t size, XmlAllocator allocator)
      : text(data), length(size), alloc(allocator) {
    message[0] = '\0';
  }

  XmlNode* parseDocument() { return parseElement(1); }
  bool failed() const { return hasFailed; }
  const char* errorMessage() const { return message; }
  int line() const { return lineIndex; }
  int column() const { return columnIndex; }

 private:
  // The cast to unsigned char keeps bytes from 0x80 up apart from the -1 that stands for the end
  // of the text.
  int peek() const { return position < length ? static_cast<unsigned char>(text[position]) : -1; }
  bool atEnd() const { return position >= length; }

  // Passes one byte, counting lines and columns: tab stops every 4 columns, CR, LF and a CR LF
  // pair each end one line. The counts stop at INT_MAX rather than overflow.
  void advance() {
    if (atEnd()) return;
    const unsigned char c = static_cast<unsigned char>(text[position]);
    if (c == '\t') {
      // Column 5 moves to (5 / 4 + 1) * 4 = 8, and column 8 to 12.
      columnIndex = columnIndex > INT_MAX - 4 ? INT_MAX : (columnIndex / 4 + 1) * 4;
    } else if (c == '\r' || (c == '\n' && !(position > 0 && text[position - 1] == '\r'))) {
      if (lineIndex < INT_MAX - 1) ++lineIndex;
      columnIndex = 0;
    } else if (c != '\n') {
      if (columnIndex < INT_MAX - 1) ++columnIndex;
    }
    ++position;
  }

  void skipWhitespace() {
    while (isSpace(peek())) advance();
  }

  void skipName() {
    while (isNameChar(peek())) advance();
  }

  // Records the first error; always returns null so callers can `return fail(...)`.
  XmlNode* fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // Callers unwind from here without advancing, so writeError reports the position at which the
    // first error was recorded.
    if (!hasFailed) {
      va_list args;
      va_start(args, format);
      std::vsnprintf(message, sizeof message, format, args);
      va_end(args);
      hasFailed = true;
    }
    return nullptr;
  }

  // Blocks from here are released with std::free in freeXmlTree and parseContent, so a custom
  // allocator has to return memory that std::free accepts.
  void* allocate(size_t size) { return alloc.allocate(alloc.context, size); }

  // A heap copy of the bytes [start, end); null when out of memory.
  char* copy(size_t start, size_t end) {
    char* block = static_cast<char*>(allocate(end - start + 1));
    if (block == nullptr) return nullptr;
    std::memcpy(block, text + start, end - start);
    block[end - start] = '\0';
    return block;
  }

  XmlNode* outOfMemory(XmlNode* node) {
    freeXmlTree(node);
    return fail("Out of memory");
  }

  // An element starting at (whitespace before) '<', at nesting level depth (the root is 1).
  XmlNode* parseElement(int depth) {
    skipWhitespace();
    if (peek() != '<') return fail("Expected begin of tag '<'");
    if (depth > kXmlMaxDepth) return fail("Elements nested deeper than %d levels", kXmlMaxDepth);
    advance();
    skipWhitespace();
    // A '<' followed by '?' or '!' ends here with an error, since declarations and comments are
    // not recognised.
    if (!isNameStart(peek())) return fail("Expected an identifier (A-Z, a-z, _)");

    auto* node = static_cast<XmlNode*>(allocate(sizeof(XmlNode)));
    if (node == nullptr) return fail("Out of memory");
    // Zeroed pointers let freeXmlTree release the node at any later stage of the parse, whatever
    // has been filled in by then.
    std::memset(node, 0, sizeof *node);
    const size_t nameStart = position;
    skipName();
    node->name = copy(nameStart, position);
    if (node->name == nullptr) return outOfMemory(node);
    skipWhitespace();

    if (!parseAttributes(node)) {
      freeXmlTree(node);
      return nullptr;
    }

    skipWhitespace();
    if (peek() == '/') {
      advance();
      skipWhitespace();
      if (peek() != '>') {
        freeXmlTree(node);
        return fail("Expected end of tag '>'");
      }
      advance();
    } else if (peek() == '>') {
      advance();
      if (!parseContent(node, depth)) {
        freeXmlTree(node);
        return nullptr;
      }
    }
    // Any other byte ends the element where it stands; the parent's content goes on from it.
    return node;
  }

  bool parseAttributes(XmlNode* node) {
    // tail points at the link to fill next, so attributes keep the order of the text without a
    // walk along the list.
    XmlAttribute** tail = &node->attributes;
    while (isNameStart(peek())) {
      const size_t nameStart = position;
      skipName();
      const size_t nameEnd = position;
      skipWhitespace();
      // The whitespace after the name is already passed, so the loop goes straight on to the next
      // name: b c=1 gives a record for c alone.
      if (peek() != '=') continue;  // a bare name: no record
      advance();
      skipWhitespace();

      size_t valueStart;
      size_t valueEnd;
      if (peek() == '"') {
        advance();
        valueStart = position;
        while (!atEnd() && peek() != '"') advance();
        if (atEnd()) {
          fail("Expected end of attribute value (\")");
          return false;
        }
        valueEnd = position;
        advance();
      } else {
        // An unquoted value ends at '/', so p=x/y yields x, and parseElement then fails because
        // '/' is not followed by '>'.
        valueStart = position;
        while (!atEnd() && !isSpace(peek()) && peek() != '>' && peek() != '/') advance();
        valueEnd = position;
      }

      auto* attribute = static_cast<XmlAttribute*>(allocate(sizeof(XmlAttribute)));
      if (attribute == nullptr) {
        fail("Out of memory");
        return false;
      }
      std::memset(attribute, 0, sizeof *attribute);
      *tail = attribute;  // linked at once, so a failure below releases it with the node
      tail = &attribute->next;
      attribute->name = copy(nameStart, nameEnd);
      if (attribute->name == nullptr) {
        fail("Out of memory");
        return false;
      }
      // An empty value, as in p="", leaves value null and not an empty string.
      if (valueEnd > valueStart) {
        attribute->value = copy(valueStart, valueEnd);
        if (attribute->value == nullptr) {
          fail("Out of memory");
          return false;
        }
      }
      skipWhitespace();
    }
    return true;
  }

  // The content after a start tag, up to and including the matching closing tag.
  bool parseContent(XmlNode* node, int depth) {
    XmlNode** tail = &node->children;
    while (true) {
      skipWhitespace();
      // Whitespace before a run is dropped, but whitespace between its last word and the next '<'
      // is kept; whitespace alone counts as no text.
      const size_t runStart = position;
      while (!atEnd() && peek() != '<') advance();
      if (position > runStart) {
        char* run = copy(runStart, position);
        if (run == nullptr) {
          fail("Out of memory");
          return false;
        }
        // A later run replaces an earlier one: for x, a child element and then y, text ends up as
        // y. The first time text is null, which std::free accepts.
        std::free(node->text);
        node->text = run;
      }
      if (atEnd()) {
        fail("Unexpected end of text: element <%s> is not closed", node->name);
        return false;
      }
      // The '/' must follow '<' directly; with a space between them the text is taken as a child
      // element, which then fails for lack of a name.
      if (position + 1 < length && text[position + 1] == '/') return parseClosingTag(node);

      XmlNode* child = parseElement(depth + 1);
      // The failed child has released itself, and earlier children are already linked to node, so
      // the caller's freeXmlTree takes care of them.
      if (child == nullptr) return false;
      *tail = child;
      tail = &child->next;
    }
  }

  // At "</": reads the closing tag and checks it names node, ignoring ASCII case.
  bool parseClosingTag(const XmlNode* node) {
    advance();  // '<'
    advance();  // '/'
    skipWhitespace();
    const size_t nameStart = position;
    skipName();
    const size_t nameLength = position - nameStart;
    skipWhitespace();
    if (peek() != '>') {
      fail("Expected end of tag '<'");
      return false;
    }
    advance();
    // This points into the input, which has no zero after the name; hence the length comparison
    // before the loop and the bounded %.*s in the message.
    const char* closing = text + nameStart;
    bool same = std::strlen(node->name) == nameLength;
    for (size_t i = 0; same && i < nameLength; ++i) {
      same = lowerAscii(static_cast<unsigned char>(node->name[i])) ==
             lowerAscii(static_cast<unsigned char>(closing[i]));
    }
    if (!same) {
      const int shown = nameLength > kShownClosingName ? kShownClosingName : static_cast<int>(nameLength);
      fail("End of tag mismatch. Expected </%s> but found </%.*s>", node->name, shown, closing);
      return false;
    }
    return true;
  }

  const char* text;
  size_t length;
  XmlAllocator alloc;
  size_t position = 0;
  int lineIndex = 0;
  int columnIndex = 0;
  char message[kMessageSize];
  bool hasFailed = false;
};

void writeError(char* errorText, size_t errorTextSize, const Parser& parser) {
  if (errorText == nullptr || errorTextSize == 0) return;
  // Positions are counted from 0 and shown from 1; snprintf cuts a message too long for the buffer
  // and ends it with a zero.
  std::snprintf(errorText, errorTextSize, "Error (line %d, col. %d): %s", parser.line() + 1,
                parser.column() + 1, parser.errorMessage());
}


}  // namespace

XmlNode* parseXmlBufferWithAllocator(const char* data, size_t size, char* errorText,
                                     size_t errorTextSize, XmlAllocator allocator) {
  // Null data becomes an empty text, which fails with the message about the missing '<'.
  if (data == nullptr) size = 0;
  Parser parser(data, size, allocator);
  // The parse ends with the root element, so bytes after it are not looked at.
  XmlNode* root = parser.parseDocument();
  if (parser.failed()) {
    freeXmlTree(root);
    writeError(errorText, errorTextSize, parser);
    return nullptr;
  }
  return root;
}

XmlNode* parseXmlBuffer(const char* data, size_t size, char* errorText, size_t errorTextSize) {
  return parseXmlBufferWithAllocator(data, size, errorText, errorTextSize,
                                     XmlAllocator{allocateWithMalloc, nullptr});
}

XmlNode* parseXmlFile(const char* path, char* errorText, size_t errorTextSize, bool* tooLarge) {
  if (path == nullptr) path = "";
  std::vector<unsigned char> data;
  const WholeFileStatus status = readWholeFile(path, kXmlMaxFileSize, data);
  if (tooLarge != nullptr) *tooLarge = status == WholeFileStatus::kTooLarge;
  if (status != WholeFileStatus::kRead) {
    if (errorText != nullptr && errorTextSize > 0) {
      char message[kMessageSize];
      std::snprintf(message, sizeof message,
                    status == WholeFileStatus::kOutOfMemory ? "Out of memory reading the input file (%s)"
                    : status == WholeFileStatus::kTooLarge  ? "The input file is larger than 4 MB (%s)"
                                                            : "Unable to open the input file (%s)",
                    path);
      std::snprintf(errorText, errorTextSize, "%s", message);
    }
    return nullptr;
  }
  return parseXmlBuffer(reinterpret_cast<const char*>(data.data()), data.size(), errorText,
                        errorTextSize);
}

// Releases node and the siblings after it. Siblings are walked in the loop and not by recursion,
// so a long list costs no stack. A node that fails during its own parse is not linked yet and its
// next is still null, so releasing it touches nothing else of the tree.
void freeXmlTree(XmlNode* node) {
  while (node != nullptr) {
    XmlAttribute* attribute = node->attributes;
    while (attribute != nullptr) {
      XmlAttribute* following = attribute->next;
      std::free(attribute->name);
      std::free(attribute->value);
      std::free(attribute);
      attribute = following;
    }
    // Children nest at most kXmlMaxDepth levels, so this recursion is bounded like the parse.
    freeXmlTree(node->children);
    XmlNode* following = node->next;
    std::free(node->name);
    std::free(node->text);
    std::free(node);
    node = following;
  }
}
