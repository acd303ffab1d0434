// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/test_platform.h"

class TempFolder {
 public:
  TempFolder() : root(tm1test::makeTemporaryFolder("tm1-base")) {}
  ~TempFolder() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return root; }
  std::string operator/(const std::string& relative) const { return (root / relative).string(); }

  // Makes folder relative (and its parents) inside this folder; returns its path.
  std::string makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(root / relative);
    return (root / relative).string();
  }
  // Writes a file inside this folder; returns its path.
  std::string writeFile(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

 private:
  std::filesystem::path root;
};
