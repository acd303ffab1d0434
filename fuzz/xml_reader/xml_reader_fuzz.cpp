// The XML reader on arbitrary bytes. Every tree it returns is walked to its last byte and
// released; every failure must come with a positioned message that fits its buffer, and a
// caller's small buffer must get the same verdict and the same message, cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/xml_reader.h"
#include "fuzz/common/fuzz_check.h"

namespace {

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameByte(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// A name as the reader stores it: a letter or underscore, then letters, digits, underscores.
void checkName(const char* name) {
  FUZZ_CHECK(name != nullptr);
  FUZZ_CHECK(isNameStart(name[0]));
  for (const char* p = name + 1; *p; ++p) FUZZ_CHECK(isNameByte(*p));
}

// Visits every node, attribute and string without recursion (trees may be deep). Returns the
// number of nodes. Text and values are stored byte for byte, so an input with a zero byte may
// give a run that reads as empty; without one, a stored run is never empty.
size_t walk(const XmlNode* root, bool inputHasZero) {
  size_t nodes = 0;
  std::vector<const XmlNode*> pending{root};
  while (!pending.empty()) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    for (; node; node = node->next) {
      ++nodes;
      checkName(node->name);
      // Text is null or a non-empty run; reading it to its end checks its terminator.
      if (node->text) FUZZ_CHECK(std::strlen(node->text) > 0 || inputHasZero);
      for (const XmlAttribute* a = node->attributes; a; a = a->next) {
        checkName(a->name);
        if (a->value) FUZZ_CHECK(std::strlen(a->value) > 0 || inputHasZero);
      }
      if (node->children) pending.push_back(node->children);
    }
  }
  return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  char message[kXmlErrorTextSize];
  std::memset(message, 0x7f, sizeof message);
  XmlNode* root = parseXmlBuffer(text, size, message, sizeof message);
  if (root) {
    FUZZ_CHECK(root->next == nullptr);  // only the root element is read
    walk(root, std::memchr(data, 0, size) != nullptr);
    freeXmlTree(root);
  } else {
    FUZZ_CHECK(std::memchr(message, 0, sizeof message) != nullptr);
    FUZZ_CHECK(std::strncmp(message, "Error (line ", 12) == 0);
  }

  // The same parse with a buffer of the exact small size the last byte picks (0 to 31 bytes),
  // on the heap so that a write past it is caught.
  const size_t smallSize = size > 0 ? data[size - 1] % 32 : 0;
  std::unique_ptr<char[]> small(new char[smallSize > 0 ? smallSize : 1]);
  XmlNode* again = parseXmlBuffer(text, size, smallSize > 0 ? small.get() : nullptr, smallSize);
  FUZZ_CHECK((again == nullptr) == (root == nullptr));
  if (again) {
    freeXmlTree(again);
  } else if (smallSize > 0) {
    const size_t length = strnlen(small.get(), smallSize);
    FUZZ_CHECK(length < smallSize);
    FUZZ_CHECK(std::strncmp(small.get(), message, length) == 0);
  }
  return 0;
}
