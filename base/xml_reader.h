// A small XML reader for skin and wizard files.
//
// It reads elements, attributes (quoted with double quotes, or unquoted) and text, and nothing
// else: no declaration, processing instruction, comment, CDATA, document type or entity. Text
// and values are stored byte for byte. The first syntax error ends the parse with a message that
// names the line and column where the reader stopped.
//
// Limits:
// - Elements nested deeper than kXmlMaxDepth levels (the root is level 1) fail with a positioned
//   error instead of exhausting the stack.
// - An element that is never closed fails with a positioned error at the end of the text.
// - Closing-tag names of any length are compared in full; messages show at most the first 255
//   characters of a closing name, and every message is cut to fit its buffer.
// - Running out of memory fails the parse ("Out of memory") and releases what was built.
#pragma once

#include <cstddef>

constexpr int kXmlMaxDepth = 1000;
// Files larger than this are refused unread. Real skins and wizard files are a few kilobytes;
// the reader holds about 15 times a file's size while it builds the tree.
constexpr size_t kXmlMaxFileSize = 4u << 20;
// Room for the longest message with its "Error (line %d, col. %d): " prefix.
constexpr size_t kXmlErrorTextSize = 1100;

struct XmlAttribute {
  char* name;          // as written
  char* value;         // without its quotes; null when the value is empty
  XmlAttribute* next;  // the following attribute of the element
};

struct XmlNode {
  XmlAttribute* attributes;  // first attribute, in document order
  XmlNode* next;             // following sibling
  XmlNode* children;         // first child element
  char* name;                // as written (case kept)
  char* text;                // the element's last non-empty text run, or null
};

// Parses the file at path. Returns the root element (release it with freeXmlTree), or null after
// an error. When errorText is not null, the message is written into its errorTextSize bytes
// (kXmlErrorTextSize always suffice; a smaller buffer gets the message cut, zero-terminated):
// "Unable to open the input file (<path>)", "The input file is larger than 4 MB (<path>)" or
// "Error (line L, col. C): <message>", with L and C counted from 1. Without a buffer no message
// is written anywhere. When tooLarge is not null it tells whether the file was refused for its
// size.
XmlNode* parseXmlFile(const char* path, char* errorText, size_t errorTextSize,
                      bool* tooLarge = nullptr);
inline XmlNode* parseXmlFile(const char* path) { return parseXmlFile(path, nullptr, 0); }

// The same parse over size bytes of memory (the bytes need no terminating zero).
XmlNode* parseXmlBuffer(const char* data, size_t size, char* errorText, size_t errorTextSize);
inline XmlNode* parseXmlBuffer(const char* data, size_t size) {
  return parseXmlBuffer(data, size, nullptr, 0);
}

// Releases node, its attributes and strings, all its descendants, and every node that follows
// it through next. Null is allowed.
void freeXmlTree(XmlNode* node);
