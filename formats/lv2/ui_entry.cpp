// The UI binary's entry: the effect's own editor embedded in the host's window (ui:parent),
// driven by the host's idle calls (ui:idleInterface), reaching the effect through
// instance-access. A host that gives no instance access, or no parent window, gets no UI.
//
// The host owns the control ports' values. The editor changes the effect's parameters directly
// (as in VST 2); at each idle the UI compares every parameter with what it last saw and writes
// a changed one to its port, so the host's automation records it. The same path carries changes
// the effect makes itself: a program chosen in the editor, a pattern chosen by MIDI.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "formats/lv2/editor_link.h"
#include "host/vst/aeffeditor.h"
#include "formats/lv2/lv2_effect.h"
#include "formats/lv2/lv2_uris.h"
#include "formats/lv2/port_values.h"
#include "plugin/vstxsynth.h"

namespace {

class EmbeddedEditor final : public Lv2EditorHost {
 public:
  EmbeddedEditor(Lv2Effect& instance, LV2UI_Write_Function write, LV2UI_Controller controller,
                 const LV2UI_Resize* resize)
      : instance(instance), write(write), controller(controller), resize(resize) {
    for (int i = 0; i < kNumParams; ++i)
      portSeen[i] = effectSeen[i] = std::numeric_limits<float>::quiet_NaN();
  }

  // Opens the editor in parent; its own window, or null when it cannot be opened.
  void* open(void* parent) {
    editor = openEditor(instance.effect(), parent);
    if (!editor) return nullptr;
    int width = 0, height = 0;
    editorSize(*editor, width, height);
    if (resize && width > 0 && height > 0) resize->ui_resize(resize->handle, width, height);
    instance.setEditorHost(this);
    return editorWindow(*editor);
  }

  ~EmbeddedEditor() override {
    instance.setEditorHost(nullptr);
    if (editor) closeEditor(instance.effect(), editor);
  }

  void sizeWindow(int width, int height) override {
    if (resize) resize->ui_resize(resize->handle, width, height);
  }

  void portChanged(uint32_t port, float value) {
    if (port >= lv2ports::kFirstControl && port < lv2ports::kPortCount)
      portSeen[port - lv2ports::kFirstControl] = value;
  }

  void idle() {
    if (editor) editor->idle();
    VstXSynth& effect = instance.effect();
    for (int i = 0; i < kNumParams; ++i) {
      float value = lv2ports::portValue(i, effect.getParameter(i));
      if (value == effectSeen[i]) continue;
      effectSeen[i] = value;
      if (value == portSeen[i]) continue;  // the host's own value, come through the DSP
      portSeen[i] = value;
      write(controller, lv2ports::kFirstControl + i, sizeof value, 0, &value);
    }
  }

 private:
  Lv2Effect& instance;
  LV2UI_Write_Function write;
  LV2UI_Controller controller;
  const LV2UI_Resize* resize;
  AEffEditor* editor = nullptr;
  float portSeen[kNumParams];    // each port's value as the host last told it, or as written
  float effectSeen[kNumParams];  // each parameter's port value at the last idle
};

const void* featureData(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
  if (!pluginUri || std::strcmp(pluginUri, kTm1PluginUri) != 0 || !write) return nullptr;
  void* instance = const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI));
  void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
  if (!instance || !parent) return nullptr;
  const auto* resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
  try {
    auto* ui = new EmbeddedEditor(*static_cast<Lv2Effect*>(instance), write, controller, resize);
    void* window = ui->open(parent);
    if (!window) {
      delete ui;
      return nullptr;
    }
    *widget = window;
    return ui;
  } catch (...) {
    return nullptr;
  }
}

void cleanup(LV2UI_Handle handle) { delete static_cast<EmbeddedEditor*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
  if (format != 0 || size != sizeof(float) || !buffer) return;
  float value;
  std::memcpy(&value, buffer, sizeof value);
  static_cast<EmbeddedEditor*>(handle)->portChanged(port, value);
}

int idle(LV2UI_Handle handle) {
  static_cast<EmbeddedEditor*>(handle)->idle();
  return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kTm1UiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
