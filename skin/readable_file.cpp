/*
 * Asks readFileStart for zero bytes, so success depends on opening the file alone.
 */
#include "skin/readable_file.h"

#include "host/platform/whole_file.h"

bool isReadableFile(const char* path) {
  if (!path || !*path) return false;
  unsigned char none = 0;
  size_t got = 0;
  return readFileStart(path, &none, 0, &got) == WholeFileStatus::kRead;
}
