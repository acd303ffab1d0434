// What one read of a skin document works with: the per-load context (bitmap cache, parent window,
// skin file and folder, constants) and the attribute list of one element.
#pragma once

#include <cstdint>

#include "base/expression.h"
#include "base/growable_array.h"
#include "base/paths.h"
#include "base/vtdir.h"

struct XmlNode;

namespace VSTGUI {
class CBitmap;
}

// One attribute of an element: name and value, zero-filled before copying.
struct SkinAttributeRecord {
  char name[64];
  char value[128];
};
static_assert(sizeof(SkinAttributeRecord) == 192, "attribute records are 192 bytes");

// The attributes of one skin element, in document order, with its text and the element itself
// (for the elements that read child elements).
struct SkinAttributes {
  // Fills the records from the element. An attribute whose name or value does not fit its field
  // is left out, reported as "Attribute %s of object %s is too long" (caption "Skin Error"), so
  // that a cut value can never be read as a different number or file name. Only the first
  // kMaxSkinAttributes attributes are taken; an element with more is reported once ("Object %s
  // has more than 64 attributes", caption "Skin Error").
  explicit SkinAttributes(const XmlNode* node);

  // The value of the first attribute called name (any letter case), or null when there is none.
  // With a null name: the element's text (null when it has none).
  const char* find(const char* name) const;

  // Doubling as it grows: the list's usual +16 step would copy the records again and again.
  GrowableArray<SkinAttributeRecord> records{32, 2, 0};
  const char* text = nullptr;
  const XmlNode* element = nullptr;
};

// The shipped skins have at most 13 attributes on an element.
constexpr int kMaxSkinAttributes = 64;
// Elements of a skin document (children of <GUI>) that are read; the rest are left out and
// reported ("The skin has more than 4096 elements", caption "Skin Error"). The shipped skins
// have about 200.
constexpr int kMaxSkinElements = 4096;

// One bitmap of the load's cache.
struct SkinBitmapRecord {
  char fileName[kMaxPath];
  VSTGUI::CBitmap* bitmap;
};

// The context of one load of the document. Discarding it drops the cache's reference to every
// cached bitmap.
class SkinContext {
 public:
  SkinContext();
  ~SkinContext();
  SkinContext(const SkinContext&) = delete;
  SkinContext& operator=(const SkinContext&) = delete;

  // The bitmap for a file name relative to the skin folder, loaded once per load and found again
  // by name (any letter case); never null. A name that cannot be loaded gives an empty bitmap
  // (0 x 0) without a message. Names are resolved inside the skin folder only: an absolute name,
  // one with a ".." component, or one that is a link (or lies behind one) to a file outside the
  // skin folder is a file that cannot be loaded. When no file has the exact name, the first file
  // of the same folder, in listing order, whose name differs in letter case only is taken (skins
  // made on systems that ignore case name "BG.bmp" for "bg.bmp"). A file whose picture is larger
  // than a bitmap may be, or that would take the load's bitmaps beyond pixelBudget in total,
  // is not loaded either, and that is reported (caption "Skin Error").
  VSTGUI::CBitmap* getSkinBitmap(const char* fileName);
  // The picture size getSkinBitmap would give the file, from its headers alone (nothing is
  // decoded or cached): 0 x 0 for a file it could not load, with the same reports.
  void getSkinBitmapSize(const char* fileName, long& width, long& height);

  GrowableArray<SkinBitmapRecord> bitmapCache;
  void* parentWindow = nullptr;
  char skinFile[kMaxPath] = {};
  char skinFolder[kMaxPath] = {};
  // The name of the skin read, as the skins folder lists it.
  char skinName[kMaxPath] = {};
  bool backgroundOnly = false;
  SymbolTable constants;

  // The pixels of every bitmap loaded in this load; a skin may not load more than pixelBudget
  // (kMaxSkinPixels: 256 MB of pictures).
  static constexpr long long kMaxSkinPixels = 64LL * 1024 * 1024;
  long long pixelBudget = kMaxSkinPixels;
  long long loadedPixels = 0;
  // The build stops at the next element (the host's window keeps another size).
  bool abandoned = false;
  // A control element met without a frame has been reported in this load.
  bool missingFrameReported = false;
  // A background element with a file name has been read in this load: the first one gives the
  // window's size in both reads.
  bool backgroundRead = false;

 private:
  // The path of fileName found in another letter case (see getSkinBitmap); false when none.
  bool findInOtherCase(const char* fileName, char* path);
  // The path of the file fileName names in the skin folder (in another letter case when the
  // exact name is missing), when it really lies there; false otherwise (see getSkinBitmap).
  bool skinFilePath(const char* fileName, char* path);
  // The skin folder's entries, listed at the first name that needs them.
  vtdir skinListing;
  bool skinListed = false;
};

// Whether a bitmap name from a skin stays inside the skin folder: not empty, not absolute, and
// without a ".." component (either separator counts, as skins are written on both systems).
bool isSkinRelativeName(const char* fileName);
