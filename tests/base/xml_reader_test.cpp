/*
 * Feeds XML text to the parser and compares the outcome with exact strings: the tree flattened to
 * one line when parsing succeeds, the message with its line and column when it fails. Text in
 * memory goes through parse(), whose Tree frees the nodes when it leaves scope, while the file and
 * allocator tests call the parser directly and free the root themselves. The expected positions
 * depend on how tabs and line ends are counted, so a change to either shows up here. Later tests
 * push nesting depth, name length, message buffers and memory to their limits.
 */
#include "base/xml_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/xml_reader_testing.h"
#include "tests/base/temp_folder.h"

namespace {

// The tree as one line: name, attributes (name="value" or name=null), 'text', (children).
std::string dump(const XmlNode* node) {
  // Expects a node that is not null. Each level of the tree costs one level of recursion here, so
  // the very deep trees are counted with a loop instead.
  std::string out = node->name;
  for (const XmlAttribute* a = node->attributes; a; a = a->next) {
    // A null value prints as a bare null without quotes, which keeps it apart from an attribute
    // whose text is the word null.
    out += std::string(" ") + a->name + "=" + (a->value ? "\"" + std::string(a->value) + "\"" : "null");
  }
  if (node->text) out += std::string(" '") + node->text + "'";
  if (node->children) {
    out += " (";
    for (const XmlNode* c = node->children; c; c = c->next) {
      out += dump(c);
      if (c->next) out += ", ";
    }
    out += ")";
  }
  return out;
}

// Owns the parsed nodes. The destructor also runs after a failed parse, when root is null. Copying
// a Tree would free the same nodes twice, which is why it is handed around in a unique_ptr.
struct Tree {
  XmlNode* root = nullptr;
  std::string error;
  ~Tree() { freeXmlTree(root); }
};

std::unique_ptr<Tree> parse(const std::string& text) {
  auto tree = std::make_unique<Tree>();
  // The filler text exposes a parse that fails without writing a message: the comparison would
  // then show "untouched" instead of the expected error.
  char error[kXmlErrorTextSize] = "untouched";
  tree->root = parseXmlBuffer(text.data(), text.size(), error, sizeof error);
  if (!tree->root) tree->error = error;
  return tree;
}

struct TreeCase {
  const char* what;
  std::string text;
  std::string expected;
};

TEST(XmlReader, ReadsElementsAttributesAndText) {
  // Where several text runs surround children, the last one wins: in "<a>hello<b/>world </a>" the
  // run "hello" is replaced by "world ", whose trailing space stays.
  const TreeCase cases[] = {
      {"bare word dropped, quoted and spaced values", "<a x y=\"2\" z= 3/>", "a y=\"2\" z=\"3\""},
      {"last text run with trailing space", "<a>hello<b/>world </a>", "a 'world ' (b)"},
      {"closing name ignores case", "<A></a>", "A"},
      {"quoted values need no space between", "<a x=\"1\"y=\"2\"/>", "a x=\"1\" y=\"2\""},
      {"single quotes are ordinary bytes", "<a b='q'/>", "a b=\"'q'\""},
      {"value cut by the slash is empty", "<a b=/>", "a b=null"},
      {"empty quoted value", "<a b=\"\"/>", "a b=null"},
      {"duplicate attributes both kept", "<a k=1 k=2/>", "a k=\"1\" k=\"2\""},
      {"quoted value holds anything but quotes", "<a v=\"x\n<y/>\"/>", "a v=\"x\n<y/>\""},
      {"hyphen ends the root name", "<my-tag>junk", "my"},
      {"odd byte ends a child", "<a><b?>x</a>", "a '?>x' (b)"},
      {"entities are not decoded", "<a>&amp;</a>", "a '&amp;'"},
      {"nothing after the root is read", "<a/><b/>", "a"},
      {"spaces inside tags", "< a k = v >t</ a >", "a k=\"v\" 't'"},
      {"children in order, nested", "<r><a><b/></a><c/></r>", "r (a (b), c)"},
      {"byte above 127 in text", "<a>\xC3\xA9</a>", "a '\xC3\xA9'"},
  };
  for (const TreeCase& c : cases) {
    auto tree = parse(c.text);
    // Must stop the test, because dump would follow a null root.
    ASSERT_NE(tree->root, nullptr) << c.what << ": " << tree->error;
    EXPECT_EQ(dump(tree->root), c.expected) << c.what;
  }
}

struct ErrorCase {
  const char* what;
  std::string text;
  std::string expected;
};

TEST(XmlReader, ErrorsNameLineAndColumn) {
  const ErrorCase cases[] = {
      {"empty", "", "Error (line 1, col. 1): Expected begin of tag '<'"},
      {"only whitespace", " \n  ", "Error (line 2, col. 3): Expected begin of tag '<'"},
      {"declaration", "<?xml version=\"1.0\"?><a/>",
       "Error (line 1, col. 2): Expected an identifier (A-Z, a-z, _)"},
      {"comment in content", "<a><!-- c --></a>",
       "Error (line 1, col. 5): Expected an identifier (A-Z, a-z, _)"},
      {"mismatch after the closing tag", "<a></b>",
       "Error (line 1, col. 8): End of tag mismatch. Expected </a> but found </b>"},
      {"byte-order mark", "\xEF\xBB\xBF<a/>", "Error (line 1, col. 1): Expected begin of tag '<'"},
      {"unterminated quoted value", "<a b=\"xyz",
       "Error (line 1, col. 10): Expected end of attribute value (\")"},
      {"CR LF twice, two tabs, a space", "\r\n\r\n\t\t x",
       "Error (line 3, col. 10): Expected begin of tag '<'"},
      {"CR, LF and CR LF each end one line", "\r\n\n\r\r\nx",
       "Error (line 5, col. 1): Expected begin of tag '<'"},
      {"tab from column 3 stops at 4", "   \tx", "Error (line 1, col. 5): Expected begin of tag '<'"},
      {"tab from column 4 stops at 8", "    \tx", "Error (line 1, col. 9): Expected begin of tag '<'"},
      {"slash without '>'", "<a/ x>", "Error (line 1, col. 5): Expected end of tag '>'"},
      {"closing tag without '>'", "<a></a x>", "Error (line 1, col. 8): Expected end of tag '<'"},
      {"unclosed element", "<a>\n <b>text",
       "Error (line 2, col. 9): Unexpected end of text: element <b> is not closed"},
      {"unclosed root without content", "<a>",
       "Error (line 1, col. 4): Unexpected end of text: element <a> is not closed"},
      {"error in a child ends the parse", "<a><b></c></a>",
       "Error (line 1, col. 11): End of tag mismatch. Expected </b> but found </c>"},
      {"empty closing name", "<a></>", "Error (line 1, col. 7): End of tag mismatch. Expected </a> but found </>"},
  };
  for (const ErrorCase& c : cases) {
    auto tree = parse(c.text);
    EXPECT_EQ(tree->root, nullptr) << c.what;
    // If a case parses against expectation, error stays empty, so this check can still run after
    // the one above has failed.
    EXPECT_EQ(tree->error, c.expected) << c.what;
  }
}

// Opens and closes the same number of elements, so depth alone can make the parse fail: nested(2)
// is "<a><a></a></a>".
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

TEST(XmlReader, DeepNestingFailsWithAPositionInsteadOfCrashing) {
  auto deepest = parse(nested(kXmlMaxDepth));
  ASSERT_NE(deepest->root, nullptr) << deepest->error;
  int depth = 0;
  // Each element has at most one child, so following the first child visits every level.
  for (const XmlNode* n = deepest->root; n; n = n->children) ++depth;
  EXPECT_EQ(depth, kXmlMaxDepth);

  auto tooDeep = parse(nested(kXmlMaxDepth + 1));
  EXPECT_EQ(tooDeep->root, nullptr);
  // Every "<a>" takes three columns, so the first tag over the limit starts at 3 * 1000 + 1 =
  // 3001. The message spells out 1000, so changing kXmlMaxDepth means changing this text too.
  EXPECT_EQ(tooDeep->error, "Error (line 1, col. " + std::to_string(3 * kXmlMaxDepth + 1) +
                                "): Elements nested deeper than 1000 levels");

  // Far past the limit: still a clean failure, not a stack overflow.
  std::string openOnly;
  for (int i = 0; i < 100000; ++i) openOnly += "<a>";
  auto huge = parse(openOnly);
  EXPECT_EQ(huge->root, nullptr);
}

TEST(XmlReader, LongNamesAndSmallBuffersNeverOverrun) {
  // Longer than the 255 characters a mismatch message shows: cutting the closing name to that
  // length before comparing would make these equal names differ.
  const std::string longName(300, 'n');
  auto matching = parse("<" + longName + "></" + longName + ">");
  ASSERT_NE(matching->root, nullptr) << "long names are compared in full";
  EXPECT_EQ(std::strlen(matching->root->name), 300u);

  // A mismatch shows at most 255 characters of the closing name.
  auto mismatch = parse("<a></" + std::string(3000, 'x') + ">");
  // The '>' straight after the x run pins the cut at exactly 255.
  EXPECT_NE(mismatch->error.find("but found </" + std::string(255, 'x') + ">"), std::string::npos);

  // Two long names: the message is cut to the 1023 characters its buffer holds.
  auto cut = parse("<" + std::string(2000, 'a') + "></" + std::string(2000, 'b') + ">");
  // The opening tag has 2002 characters and the closing one 2003, so the position after both is
  // column 4006.
  const std::string prefix = "Error (line 1, col. 4006): ";
  ASSERT_EQ(cut->error.compare(0, prefix.size(), prefix), 0) << cut->error.substr(0, 40);
  // The 1023 limit covers the message alone; the position in front comes on top of it.
  EXPECT_EQ(cut->error.size(), prefix.size() + 1023);

  // A caller's buffer smaller than the message: cut, zero-terminated, nothing written past it.
  const std::string text = "<a></b>";
  // A heap block of exactly ten bytes lets a memory checker catch a write even one byte past the
  // end. Nine characters and the terminator fit.
  std::unique_ptr<char[]> exact(new char[10]);
  EXPECT_EQ(parseXmlBuffer(text.data(), text.size(), exact.get(), 10), nullptr);
  EXPECT_STREQ(exact.get(), "Error (li");
  // No buffer at all is allowed when its size is 0; the result alone then tells of the failure.
  EXPECT_EQ(parseXmlBuffer(text.data(), text.size(), nullptr, 0), nullptr);
}

TEST(XmlReader, ParsesFilesAndReportsThoseItCannotOpen) {
  TempFolder temp;
  const std::string good = temp.writeFile("skin.xml", "<GUI>\r\n\t<background bmp=\"bg.bmp\"/>\r\n</GUI>\r\n");
  char error[kXmlErrorTextSize] = "";
  XmlNode* root = parseXmlFile(good.c_str(), error, sizeof error);
  ASSERT_NE(root, nullptr) << error;
  // The line breaks and the tab around the child leave no text on GUI: a run of whitespace alone
  // is not kept.
  EXPECT_EQ(dump(root), "GUI (background bmp=\"bg.bmp\")");
  freeXmlTree(root);

  const std::string bad = temp.writeFile("bad.xml", "<GUI>\r\n\t<knob x=\"1\r\n");
  EXPECT_EQ(parseXmlFile(bad.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "Error (line 3, col. 1): Expected end of attribute value (\")");

  const std::string missing = temp / "missing.xml";
  EXPECT_EQ(parseXmlFile(missing.c_str(), error, sizeof error), nullptr);
  EXPECT_EQ(std::string(error), "Unable to open the input file (" + missing + ")");

  // A folder has to give the same message as a missing file, even on systems where fopen accepts a
  // folder for reading.
  const std::string folder = temp.makeFolder("folder.xml");
  EXPECT_EQ(parseXmlFile(folder.c_str(), error, sizeof error), nullptr);
  EXPECT_EQ(std::string(error), "Unable to open the input file (" + folder + ")");
}

struct FailingAllocator {
  int allowed;  // allocations that succeed before every later one fails
};

// Blocks come from malloc because freeXmlTree is given no allocator and must be able to release
// them.
void* allocateUntilExhausted(void* context, size_t size) {
  auto* state = static_cast<FailingAllocator*>(context);
  if (state->allowed <= 0) return nullptr;
  --state->allowed;
  return std::malloc(size);
}

// The leak checker of the sanitizer build shows whether each failed parse released its blocks.
TEST(XmlReader, RunningOutOfMemoryFailsAndReleasesThePartialTree) {
  // Holds attributes, text, nested and empty elements, so that the failure can strike while
  // different parts of the tree are being built.
  const std::string text = "<r a=\"1\" b=\"2\">t<c d=\"3\">u</c><e/></r>";
  bool succeeded = false;
  // Each round allows one more allocation than the last, starting with none, so every allocation
  // gets its turn to be the one that fails. The cap of 100 ends the loop if no parse ever
  // succeeds, and the final check then fails.
  for (int allowed = 0; allowed < 100 && !succeeded; ++allowed) {
    FailingAllocator state{allowed};
    char error[kXmlErrorTextSize] = "";
    XmlNode* root = parseXmlBufferWithAllocator(text.data(), text.size(), error, sizeof error,
                                                XmlAllocator{allocateUntilExhausted, &state});
    if (root) {
      EXPECT_EQ(dump(root), "r a=\"1\" b=\"2\" 't' (c d=\"3\" 'u', e)");
      freeXmlTree(root);
      succeeded = true;
    } else {
      EXPECT_NE(std::strstr(error, "Out of memory"), nullptr) << allowed << ": " << error;
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
