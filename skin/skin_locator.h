// Which skin folder a load reads.
#pragma once

class SkinContext;
class xmlGuiEditor;

// The skin folder's name inside the skins folder that is read when no other skin is chosen.
constexpr char kDefaultSkinName[] = "skin";

// Sets up the context at the start of a load: the window and the flag, the skin folder and its
// skin.xml. The skin read is the default skin, the folder "skin" inside the skins folder
// (skinsFolderPath). A skins folder whose paths do not fit leaves both paths empty, which the
// load reports as a missing file.
void locateSkin(SkinContext& context, void* parentWindow, bool backgroundOnly,
                xmlGuiEditor& editor);
