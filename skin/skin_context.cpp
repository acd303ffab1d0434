#include "skin/skin_context.h"

#include <cstdio>
#include <cstring>

#include "base/xml_reader.h"
#include "controls/load_bitmap_file.h"
#include "host/gui/cbitmap.h"
#include "host/platform/message_box.h"
#include "host/platform/real_path.h"
#include "host/platform/whole_file.h"
#include "skin/bitmap_file_size.h"
#include "skin/same_name.h"

using VSTGUI::CBitmap;

// ---- SkinAttributes

SkinAttributes::SkinAttributes(const XmlNode* node) : element(node) {
  if (!node) return;
  text = node->text;
  int taken = 0;
  for (const XmlAttribute* a = node->attributes; a; a = a->next) {
    if (taken++ == kMaxSkinAttributes) {
      char message[264];
      std::snprintf(message, sizeof message, "Object %.63s has more than %d attributes", node->name,
                    kMaxSkinAttributes);
      showMessage("Skin Error", message);
      break;
    }
    const char* value = a->value ? a->value : "";
    SkinAttributeRecord record;
    std::memset(&record, 0, sizeof record);
    if (std::strlen(a->name) >= sizeof record.name || std::strlen(value) >= sizeof record.value) {
      char message[264];
      std::snprintf(message, sizeof message, "Attribute %.63s of object %.63s is too long", a->name,
                    node->name);
      showMessage("Skin Error", message);
      continue;
    }
    std::strcpy(record.name, a->name);
    std::strcpy(record.value, value);
    records.append(record);
  }
}

const char* SkinAttributes::find(const char* name) const {
  if (!name) return text;
  for (const SkinAttributeRecord& r : records)
    if (sameName(r.name, name)) return r.value;
  return nullptr;
}

// ---- SkinContext

SkinContext::SkinContext() = default;

SkinContext::~SkinContext() {
  for (SkinBitmapRecord& r : bitmapCache) r.bitmap->forget();
}

bool isSkinRelativeName(const char* fileName) {
  if (!fileName || !*fileName || fileName[0] == '/' || fileName[0] == '\\') return false;
  // Every component between separators must not be "..".
  const char* start = fileName;
  for (const char* p = fileName;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return true;
}

namespace {

// Whether a picture of w x h from the file fileName may be loaded by this load; reports when
// not.
bool pictureSizeFits(const char* fileName, long w, long h, long long loadedPixels,
                     long long budget) {
  char message[264];
  if (w > kMaxBitmapSide || h > kMaxBitmapSide ||
      static_cast<long long>(w) * h > kMaxBitmapPixels) {
    std::snprintf(message, sizeof message, "Bitmap %.200s is too large (%ld x %ld)", fileName, w,
                  h);
    showMessage("Skin Error", message);
    return false;
  }
  if (loadedPixels + static_cast<long long>(w) * h > budget) {
    std::snprintf(message, sizeof message, "Bitmap %.200s is beyond the skin's size limit",
                  fileName);
    showMessage("Skin Error", message);
    return false;
  }
  return true;
}

// Whether the picture of the file at path may be loaded by this load; reports when not.
bool pictureFits(const char* path, const char* fileName, long long loadedPixels,
                 long long budget) {
  long w = 0, h = 0;
  if (!readBitmapFileSize(path, w, h)) return true;  // the loader decides about such a file
  return pictureSizeFits(fileName, w, h, loadedPixels, budget);
}

}  // namespace

bool SkinContext::findInOtherCase(const char* fileName, char* path) {
  // The folder part of the name is taken as written; only the file's own name is matched.
  const char* name = fileName;
  for (const char* p = fileName; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  vtdir subfolderListing;
  const vtdir* listing = &skinListing;
  if (name != fileName) {
    char folder[kMaxPath];
    const size_t length = static_cast<size_t>(name - fileName);
    char part[kMaxPath];
    if (length >= sizeof part) return false;
    std::memcpy(part, fileName, length);
    part[length] = '\0';
    if (!joinPath(folder, skinFolder, part, nullptr)) return false;
    subfolderListing.listDirectory(folder);
    listing = &subfolderListing;
  } else if (!skinListed) {
    skinListing.listDirectory(skinFolder);
    skinListed = true;
  }
  for (int i = 0; i < listing->count(); i++) {
    const DirEntry& entry = listing->entries[i];
    if (entry.isDirectory || !sameName(entry.name, name)) continue;
    return listing->getEntryPath(i, path) != 0;
  }
  return false;
}

bool SkinContext::skinFilePath(const char* fileName, char* path) {
  bool named = isSkinRelativeName(fileName) && joinPath(path, skinFolder, fileName, nullptr);
  if (named && !isRegularFile(path)) named = findInOtherCase(fileName, path);
  return named && resolvesInside(path, skinFolder);
}

void SkinContext::getSkinBitmapSize(const char* fileName, long& width, long& height) {
  width = height = 0;
  if (!fileName) fileName = "";
  char path[kMaxPath];
  long w = 0, h = 0;
  if (skinFilePath(fileName, path) && readBitmapFileSize(path, w, h) &&
      pictureSizeFits(fileName, w, h, loadedPixels, pixelBudget)) {
    width = w;
    height = h;
  }
}

CBitmap* SkinContext::getSkinBitmap(const char* fileName) {
  if (!fileName) fileName = "";
  for (SkinBitmapRecord& r : bitmapCache)
    if (sameName(r.fileName, fileName)) return r.bitmap;

  // Made with the toolkit's key colour in force now (pure green once an editor exists).
  CBitmap* bitmap = new CBitmap;
  char path[kMaxPath];
  if (skinFilePath(fileName, path) && pictureFits(path, fileName, loadedPixels, pixelBudget) &&
      loadBitmapFile(bitmap, path))
    loadedPixels += static_cast<long long>(bitmap->getWidth()) * bitmap->getHeight();

  // A name too long for the record cannot be loaded either (its path would not fit), so the
  // cut name finds an empty bitmap again.
  SkinBitmapRecord record;
  std::memset(&record, 0, sizeof record);
  std::snprintf(record.fileName, sizeof record.fileName, "%s", fileName);
  record.bitmap = bitmap;
  // Without memory for the record the cache's reference is never dropped: the bitmap then
  // outlives the load rather than the controls that use it.
  bitmapCache.append(record);
  return bitmap;
}
