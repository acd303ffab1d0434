// Which skin a load reads: the skins folder, the skins in it, and the one the user chose.
//
// The skins folder holds one folder per skin; a folder counts as a skin when it holds a skin.xml
// that can be opened for reading, and its name is the skin's name. The setting "skin" remembers
// the name of the skin chosen in the skin selector; it is read at every load, so a choice takes
// effect at the next open of the editor.
#pragma once

#include "base/growable_array.h"
#include "base/paths.h"

class SkinContext;

// The name of a skin found in the skins folder.
struct SkinName {
  char name[kMaxPath];
};

// The skin folder's name inside the skins folder that is read when no other skin is chosen; the
// skin selector shows it as kDefaultSkinTitle.
constexpr char kDefaultSkinName[] = "skin";
constexpr char kDefaultSkinTitle[] = "Default Skin";
// The setting that holds the chosen skin's name.
constexpr char kSkinSetting[] = "skin";

// The skins folder: <application-data folder>/Vantrel/TM1/Skins, or Skins beside the plug-in
// (skinsFolderPath). The folder need not exist. The buffer returned belongs to the calling thread
// and is replaced by its next call.
const char* getSkinsFolder();

// Sets up the context at the start of a load: the window and the flag, the skin folder and its
// skin.xml; and appends the name of every skin found in the skins folder, in listing order, to
// names.
//
// The skin read is the one the setting names when that name is one of the skins found (compared
// without regard to letter case; the folder is then opened under the name it has on disk), else
// the default skin, even when there is no folder of that name (the load then reports the missing
// file). The setting's text is never used as a path itself, so a value such as "../x" opens
// nothing outside the skins folder. A skin whose paths would not fit kMaxPath characters is not
// listed; a skins folder whose own paths do not fit leaves both paths empty, which the load
// reports as a missing file.
//
// The setting is read up to its first zero byte, carriage return or line feed, with spaces and
// tabs around the name dropped, so that a name written by hand ("echo compact > skin") and the
// 260-byte fields older versions wrote both read. With wanted, that skin is looked for instead of
// the setting's (the skin the host's window was made for).
void locateSkin(SkinContext& context, void* parentWindow, bool backgroundOnly,
                GrowableArray<SkinName>& names, const char* wanted = nullptr);

// The skin name a stored setting value holds (buffer of kSettingSize bytes, changed in place).
void trimSkinSetting(char* value);

// Whether a skin's folder lies, with every symbolic link resolved, inside the skins folder, and
// its skin.xml inside the skin's folder. The skins folder itself is taken as it resolves, so a
// skins folder that is a link to another place works as it always did; a skin folder or a
// skin.xml that is a link out of it counts as missing.
bool skinFileIsInside(const char* skinsFolder, const char* skinFolder, const char* skinFile);
