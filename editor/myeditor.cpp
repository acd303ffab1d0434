#include "editor/myeditor.h"

myEditor::myEditor(AudioEffect* effect) : xmlGuiEditor(effect) {}

myEditor::~myEditor() {}
