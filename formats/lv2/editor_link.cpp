#include "formats/lv2/editor_link.h"

#include "editor/myeditor.h"
#include "host/gui/cframe.h"
#include "host/vst/aeffguieditor.h"
#include "plugin/vstxsynth.h"

// The DSP binary builds the effect without an editor; the first UI attaches the pattern editor,
// which then stays with the effect (closed while no UI shows it).
AEffEditor* openEditor(VstXSynth& effect, void* parent) {
  if (!effect.getEditor()) effect.attachEditor(&buildPatternEditor);
  AEffEditor* editor = effect.getEditor();
  if (!editor || editor->isOpen()) return nullptr;
  editor->open(parent);
  if (!editorWindow(*editor)) {
    editor->close();
    return nullptr;
  }
  return editor;
}

void closeEditor(VstXSynth&, AEffEditor* editor) { editor->close(); }

void editorSize(AEffEditor& editor, int& width, int& height) {
  ERect* rect = nullptr;
  width = height = 0;
  if (!editor.getRect(&rect) || !rect) return;
  width = rect->right - rect->left;
  height = rect->bottom - rect->top;
}

void* editorWindow(AEffEditor& editor) {
  VSTGUI::CFrame* frame = static_cast<AEffGUIEditor&>(editor).getFrame();
  return frame ? frame->getWindow() : nullptr;
}
