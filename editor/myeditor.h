// The effect's editor: the skin-built editor of xmlGuiEditor. The pattern views, the pattern
// header controls and the meters are added here on top of the skin engine.
#pragma once

#include "skin/xml_gui_editor.h"

class myEditor : public xmlGuiEditor {
 public:
  explicit myEditor(AudioEffect* effect);
  ~myEditor() override;
};
