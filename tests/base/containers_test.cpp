/*
 * Tests an array that grows by a factor and an increment, and a folder listing that is filled by
 * one call and then read by index. The array tests compare the capacity after a run of appends
 * with worked-out values. The Listing tests share a small tree on disk, list it, then fetch names
 * or paths into the caller's buffers; each fetch returns the length written, or 0 when refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "base/growable_array.h"
#include "base/vtdir.h"
#include "tests/base/temp_folder.h"

namespace {

struct Record {
  int id;
  char tag[12];
};

TEST(GrowableArray, GrowsByFactorAndIncrementKeepingTheRecords) {
  GrowableArray<Record> array;
  EXPECT_EQ(array.capacity(), 32);
  const int expectedCapacity[] = {32, 48, 64, 80};
  for (int i = 0; i < 65; ++i) {
    Record record{i, {}};
    std::snprintf(record.tag, sizeof record.tag, "r%d", i);
    ASSERT_TRUE(array.append(record));
    // Maps the append to its expected capacity: i up to 31 gives index 0 (32 records), i = 32
    // gives 32 / 16 - 1 = 1 (48), and i = 64 gives 3 (80).
    EXPECT_EQ(array.capacity(), expectedCapacity[i / 16 < 2 ? 0 : i / 16 - 1]) << "after " << i + 1;
  }
  ASSERT_EQ(array.count(), 65);
  for (int i = 0; i < 65; ++i) {
    EXPECT_EQ(array[i].id, i);
    EXPECT_EQ(std::string(array[i].tag), "r" + std::to_string(i));
  }

  // The arguments are first capacity, factor and increment: 4 * 2 + 1 = 9, then 9 * 2 + 1 = 19.
  GrowableArray<int> other(4, 2, 1);  // 4, 9, 19
  for (int i = 0; i < 10; ++i) other.append(i);
  EXPECT_EQ(other.capacity(), 19);
}

TEST(GrowableArray, ClearKeepsTheStorage) {
  GrowableArray<int> array;
  for (int i = 0; i < 40; ++i) array.append(i);
  array.clear();
  array.append(7);
  EXPECT_EQ(array.count(), 1);
  // The 40 appends had grown the storage from 32 to 48, and clearing does not give that back.
  EXPECT_EQ(array.capacity(), 48);
  EXPECT_EQ(array[0], 7);
  EXPECT_EQ(array.at(1), nullptr);  // cleared records are out of range
  EXPECT_EQ(array.at(-1), nullptr);
  EXPECT_EQ(*array.at(0), 7);
}

TEST(GrowableArray, RefusesToGrowPastInt32) {
  GrowableArray<char> array(1, 1, 0);  // a zero increment and factor 1 can never grow
  EXPECT_TRUE(array.append('a'));
  // The one place is taken and 1 * 1 + 0 is still 1, so the append must report failure and leave
  // the stored record alone.
  EXPECT_FALSE(array.append('b'));
  EXPECT_EQ(array.count(), 1);
}

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.writeFile("skins/a.txt", "a");
    temp.makeFolder("skins/blue");
    temp.writeFile("skins/.cfg", "hidden");
    folder = temp / "skins";
  }
  // A set, because the order of directory entries is not fixed; a trailing "/" marks folders so
  // that one comparison covers names and flags.
  std::set<std::string> names(const vtdir& dir) {
    std::set<std::string> out;
    for (int i = 0; i < dir.count(); ++i) {
      char name[kMaxPath];
      bool isDirectory = false;
      EXPECT_GT(dir.getEntryName(i, name, &isDirectory), 0);
      out.insert(std::string(name) + (isDirectory ? "/" : ""));
    }
    return out;
  }
  TempFolder temp;
  std::string folder;
};

TEST_F(Listing, ListsEntriesWithTheirFolderFlag) {
  vtdir dir;
  const std::set<std::string> expected = {"a.txt", "blue/", ".cfg"};
  const std::string separator(1, kPathSeparator);
  for (const std::string& given : {folder, folder + separator}) {
    ASSERT_EQ(dir.listDirectory(given.c_str()), 3) << given;
    EXPECT_EQ(names(dir), expected) << given;
    // The trailing separator is dropped from the stored folder, so both spellings give the same
    // joined paths below.
    EXPECT_EQ(std::string(dir.folder), folder);
    for (int i = 0; i < dir.count(); ++i) {
      char path[kMaxPath];
      char name[kMaxPath];
      const int length = dir.getEntryPath(i, path, nullptr);
      dir.getEntryName(i, name);
      EXPECT_EQ(std::string(path), folder + separator + name);
      EXPECT_EQ(length, static_cast<int>(std::strlen(path)));
    }
  }
}

TEST_F(Listing, MissingFoldersAndBadIndexesGiveNothing) {
  vtdir dir;
  ASSERT_EQ(dir.listDirectory(folder.c_str()), 3);
  // A second listing replaces the first.
  temp.makeFolder("empty");
  EXPECT_EQ(dir.listDirectory((temp / "empty").c_str()), 0);
  EXPECT_EQ(dir.count(), 0);
  // A missing folder gives the same 0 as an empty one, so the count alone cannot tell them apart.
  EXPECT_EQ(dir.listDirectory((temp / "missing").c_str()), 0);

  // Preset values show that a refused index writes neither the name nor the flag.
  char name[kMaxPath] = "untouched";
  bool isDirectory = true;
  EXPECT_EQ(dir.getEntryName(0, name, &isDirectory), 0);
  EXPECT_EQ(dir.getEntryPath(-1, name, &isDirectory), 0);
  EXPECT_STREQ(name, "untouched");
  EXPECT_TRUE(isDirectory);
}

TEST_F(Listing, OverlongPathsAreRefused) {
  vtdir dir;
  EXPECT_EQ(dir.listDirectory(std::string(kMaxPath, 'x').c_str()), 0);

  ASSERT_EQ(dir.listDirectory(folder.c_str()), 3);
  char small[4] = "old";
  EXPECT_EQ(dir.getEntryPath(0, small, nullptr, sizeof small), 0);
  EXPECT_STREQ(small, "old");
  for (int i = 0; i < dir.count(); ++i) {
    char name[kMaxPath];
    dir.getEntryName(i, name);
    if (std::strcmp(name, "blue") == 0) {
      // "blue" needs five bytes with its closing zero, so a size of 5 succeeds and 4 is refused.
      char exact[5];
      EXPECT_EQ(dir.getEntryName(i, exact, nullptr, sizeof exact), 4);
      EXPECT_EQ(dir.getEntryName(i, exact, nullptr, 4), 0);
    }
  }
}

#if !defined(_WIN32)
// Removing the separator from "/" would leave an empty folder, and adding another when joining
// would give "//name".
TEST(ListingRoot, KeepsTheRootsOnlySeparator) {
  vtdir dir;
  ASSERT_GT(dir.listDirectory("/"), 0);
  EXPECT_STREQ(dir.folder, "/");
  char path[kMaxPath];
  char name[kMaxPath];
  dir.getEntryName(0, name);
  dir.getEntryPath(0, path);
  EXPECT_EQ(std::string(path), std::string("/") + name);
}
#else
// A drive's root loses its backslash like any folder ("C:"), and its entries still read "C:\x".
TEST(ListingRoot, DriveRootEntriesJoinWithOneBackslash) {
  vtdir dir;
  ASSERT_GT(dir.listDirectory("C:\\"), 0);
  EXPECT_STREQ(dir.folder, "C:");
  char path[kMaxPath];
  char name[kMaxPath];
  dir.getEntryName(0, name);
  dir.getEntryPath(0, path);
  EXPECT_EQ(std::string(path), std::string("C:\\") + name);
}
#endif

}  // namespace
