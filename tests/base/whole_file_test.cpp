// The one reader of whole files from outside: regular files within the limit are read, anything
// else is refused before it is read, and a FIFO never blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/platform/whole_file.h"
#include "tests/base/fifo_guard.h"
#include "tests/base/temp_folder.h"

namespace {

TEST(WholeFile, ReadsRegularFilesAndRefusesTheRest) {
  TempFolder temp;
  temp.writeFile("bank.fxb", "abcdef");
  temp.writeFile("empty", "");
  temp.makeFolder("folder");
#if !defined(_WIN32)
  ASSERT_TRUE(makeFifo(temp / "fifo"));
  ASSERT_EQ(symlink((temp / "bank.fxb").c_str(), (temp / "link").c_str()), 0);
#endif
  struct Case {
    std::string name;
    size_t limit;
    WholeFileStatus status;
    std::string content;
  };
  const Case cases[] = {
      {"bank.fxb", 6, WholeFileStatus::kRead, "abcdef"},
      {"bank.fxb", 5, WholeFileStatus::kTooLarge, ""},
      {"empty", 100, WholeFileStatus::kRead, ""},
      {"missing", 100, WholeFileStatus::kCannotOpen, ""},
      {"folder", 100, WholeFileStatus::kNotRegular, ""},
#if defined(_WIN32)
      {"NUL", 100, WholeFileStatus::kNotRegular, ""},  // a device
#else
      {"link", 100, WholeFileStatus::kRead, "abcdef"},  // a link to a regular file is one
      {"fifo", 100, WholeFileStatus::kNotRegular, ""},
      {"/dev/zero", 100, WholeFileStatus::kNotRegular, ""},
#endif
  };
  for (const Case& c : cases) {
    const bool absolute = c.name[0] == '/' || c.name == "NUL";
    const std::string path = absolute ? c.name : temp / c.name;
    std::vector<unsigned char> data(3, 'x');
    WholeFileStatus status = WholeFileStatus::kReadFailed;
    ASSERT_TRUE(returnsPromptly(path, [&] { status = readWholeFile(path.c_str(), c.limit, data); }))
        << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(std::string(data.begin(), data.end()), c.content) << c.name;

    // The start of a file (a bitmap's header) is read with the same refusals; no size limit.
    unsigned char start[4] = {};
    size_t got = 99;
    WholeFileStatus startStatus = WholeFileStatus::kReadFailed;
    ASSERT_TRUE(returnsPromptly(path, [&] {
      startStatus = readFileStart(path.c_str(), start, sizeof start, &got);
    })) << c.name;
    const bool readable =
        c.status == WholeFileStatus::kRead || c.status == WholeFileStatus::kTooLarge;
    EXPECT_EQ(startStatus, readable ? WholeFileStatus::kRead : c.status) << c.name;
    const std::string whole = readable && c.name != "empty" ? "abcd" : "";
    EXPECT_EQ(std::string(start, start + got), whole) << c.name;
  }
}

}  // namespace
