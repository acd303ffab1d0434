// How the UI binary reaches the effect's editor: the one place that knows who builds the editor
// (the UI binary, since the DSP binary links no GUI code) and how its window is found.
#pragma once

class AEffEditor;
class VstXSynth;

// The effect's editor opened in parent (an X11 Window id); null when there is none or it is
// already open in another window.
AEffEditor* openEditor(VstXSynth& effect, void* parent);
// Closes what openEditor opened.
void closeEditor(VstXSynth& effect, AEffEditor* editor);
// The editor's size and its own window (an X11 Window id).
void editorSize(AEffEditor& editor, int& width, int& height);
void* editorWindow(AEffEditor& editor);
