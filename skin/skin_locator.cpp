#include "skin/skin_locator.h"

#include <cstdio>
#include <cstring>

#include "base/paths.h"
#include "base/settings.h"
#include "base/vtdir.h"
#include "host/platform/real_path.h"
#include "skin/readable_file.h"
#include "skin/same_name.h"
#include "skin/skin_context.h"

const char* getSkinsFolder() { return skinsFolderPath(); }

bool skinFileIsInside(const char* skinsFolder, const char* skinFolder, const char* skinFile) {
  return resolvesInside(skinFolder, skinsFolder) && resolvesInside(skinFile, skinFolder);
}

namespace {

// Whether entry i of the listing is a folder holding a readable skin.xml, both really inside the
// listed skins folder.
bool holdsSkin(const vtdir& listing, int i) {
  char path[kMaxPath];
  bool isDirectory = false;
  if (listing.getEntryPath(i, path, &isDirectory) == 0 || !isDirectory) return false;
  char file[kMaxPath];
  return joinPath(file, path, "skin.xml", nullptr) && isReadableFile(file) &&
         skinFileIsInside(listing.folder, path, file);
}

// Copies into chosen the listed name that matches wanted: the same name, else the first that
// differs in letter case only. False when none matches.
bool pickSkin(const GrowableArray<SkinName>& names, int first, const char* wanted, char* chosen) {
  const SkinName* match = nullptr;
  for (int i = first; i < names.count(); i++) {
    const SkinName& skin = names[i];
    if (std::strcmp(skin.name, wanted) == 0) {
      match = &skin;
      break;
    }
    if (!match && sameName(skin.name, wanted)) match = &skin;
  }
  if (match) std::memcpy(chosen, match->name, kMaxPath);
  return match != nullptr;
}

}  // namespace

void trimSkinSetting(char* value) {
  value[kSettingSize - 1] = '\0';
  value[std::strcspn(value, "\r\n")] = '\0';
  size_t end = std::strlen(value);
  while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == '\t')) value[--end] = '\0';
  size_t start = std::strspn(value, " \t");
  std::memmove(value, value + start, end - start + 1);
}

void locateSkin(SkinContext& context, void* parentWindow, bool backgroundOnly,
                GrowableArray<SkinName>& names, const char* forced) {
  context.parentWindow = parentWindow;
  context.backgroundOnly = backgroundOnly;

  char wanted[kSettingSize];
  if (forced)
    std::snprintf(wanted, sizeof wanted, "%s", forced);
  else if (readSetting(kSkinSetting, wanted))
    trimSkinSetting(wanted);
  else
    std::snprintf(wanted, sizeof wanted, "%s", kDefaultSkinName);

  char skins[kMaxPath];
  std::snprintf(skins, sizeof skins, "%s", getSkinsFolder());

  // The skin read is named as the listing has it, never as the setting spells it: the folder of
  // exactly that name, else the first whose name differs in letter case only.
  char chosen[kMaxPath];
  std::snprintf(chosen, sizeof chosen, "%s", kDefaultSkinName);
  const int first = names.count();  // the names this load finds come after these
  if (*skins) {
    vtdir listing;
    const int count = listing.listDirectory(skins);
    for (int i = 0; i < count; i++) {
      char name[kMaxPath];
      if (!holdsSkin(listing, i) || listing.getEntryName(i, name) == 0) continue;
      SkinName record;
      std::memset(&record, 0, sizeof record);
      std::snprintf(record.name, sizeof record.name, "%s", name);
      names.append(record);
    }
  }
  if (!pickSkin(names, first, wanted, chosen)) pickSkin(names, first, kDefaultSkinName, chosen);
  std::memcpy(context.skinName, chosen, kMaxPath);

  // An empty skins folder (no location fits) must not become a folder relative to the host's.
  if (!*skins || !joinPath(context.skinFolder, skins, chosen, nullptr) ||
      !joinPath(context.skinFile, context.skinFolder, "skin.xml", nullptr)) {
    context.skinFolder[0] = '\0';
    context.skinFile[0] = '\0';
  }
}
