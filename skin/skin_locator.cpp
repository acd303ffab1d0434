#include "skin/skin_locator.h"

#include "base/paths.h"
#include "skin/skin_context.h"

void locateSkin(SkinContext& context, void* parentWindow, bool backgroundOnly,
                xmlGuiEditor& editor) {
  context.parentWindow = parentWindow;
  context.backgroundOnly = backgroundOnly;
  const char* skins = skinsFolderPath();
  // An empty skins folder (no location fits) must not become a folder relative to the host's.
  if (!*skins || !joinPath(context.skinFolder, skins, kDefaultSkinName, nullptr) ||
      !joinPath(context.skinFile, context.skinFolder, "skin.xml", nullptr)) {
    context.skinFolder[0] = '\0';
    context.skinFile[0] = '\0';
  }
}
