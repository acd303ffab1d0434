/*
 * Hands the entries of one folder to a callback in the order readdir yields them, "." and ".."
 * included, and returns false only when the folder cannot be opened.
 */
#include "host/platform/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

bool visitDirectory(const char* folder, DirectoryVisitor visit, void* context) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    bool isDirectory = false;
    if (entry->d_type == DT_DIR) {
      isDirectory = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // The entry's type does not settle these two kinds, so stat follows a link to its target; a
      // dangling link is reported as no folder.
      std::string path(folder);
      if (path.empty() || path.back() != '/') path += '/';
      path += entry->d_name;
      struct stat info;
      isDirectory = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    visit(context, entry->d_name, isDirectory);
  }
  closedir(dir);
  return true;
}
