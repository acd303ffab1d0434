#include "skin/readable_file.h"

#include <cstdio>

bool isReadableFile(const char* path) {
  if (!path || !*path) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}
