// A small VST 2 plug-in with an X11 editor, for the tests of tm1-render --snapshot. The editor is
// 160 x 100 pixels: its left half red, its right half blue. A click with the left button puts a
// green 9 x 9 square centred on the click and sets parameter 0 (Gain, shown to the host through
// audioMasterAutomate) to the click's x / 160. Processing multiplies the input by Gain.
// With TM1_TEST_EDITOR_STUCK set in the environment, a press starts a mouse loop that never ends
// (it keeps calling audioMasterIdle, as a toolkit's loop does), for the host's guard against it.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/vst/aeffect.h"

namespace {

constexpr int kWidth = 160, kHeight = 100;

struct Plugin {
  AEffect effect;
  audioMasterCallback master;
  float gain = 1.f;
  ERect rect = {0, 0, kHeight, kWidth};
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  bool clicked = false;
  int clickX = 0, clickY = 0;
};

Plugin* self(AEffect* effect) { return static_cast<Plugin*>(effect->object); }

void fill(Plugin* p, unsigned long colour, int x, int y, int w, int h) {
  XSetForeground(p->display, p->gc, colour);
  XFillRectangle(p->display, p->window, p->gc, x, y, static_cast<unsigned>(w),
                 static_cast<unsigned>(h));
}

void draw(Plugin* p) {
  fill(p, 0xff0000, 0, 0, kWidth / 2, kHeight);
  fill(p, 0x0000ff, kWidth / 2, 0, kWidth - kWidth / 2, kHeight);
  if (p->clicked) fill(p, 0x00ff00, p->clickX - 4, p->clickY - 4, 9, 9);
  XFlush(p->display);
}

bool openEditor(Plugin* p, void* parent) {
  p->display = XOpenDisplay(nullptr);
  if (!p->display) return false;
  const Window host = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
  p->window = XCreateSimpleWindow(p->display, host, 0, 0, kWidth, kHeight, 0, 0, 0);
  XSelectInput(p->display, p->window, ExposureMask | ButtonPressMask);
  XMapWindow(p->display, p->window);
  p->gc = XCreateGC(p->display, p->window, 0, nullptr);
  XSync(p->display, False);
  return true;
}

void closeEditor(Plugin* p) {
  if (!p->display) return;
  XFreeGC(p->display, p->gc);
  XDestroyWindow(p->display, p->window);
  XCloseDisplay(p->display);
  p->display = nullptr;
}

void idleEditor(Plugin* p) {
  if (!p->display) return;
  bool redraw = false;
  while (XPending(p->display) > 0) {
    XEvent ev;
    XNextEvent(p->display, &ev);
    if (ev.type == Expose) redraw = true;
    if (ev.type == ButtonPress && ev.xbutton.button == Button1) {
      p->clicked = true;
      p->clickX = ev.xbutton.x;
      p->clickY = ev.xbutton.y;
      p->gain = static_cast<float>(ev.xbutton.x) / kWidth;
      p->master(&p->effect, audioMasterAutomate, 0, 0, nullptr, p->gain);
      redraw = true;
      if (std::getenv("TM1_TEST_EDITOR_STUCK")) {
        for (;;) {
          p->master(&p->effect, audioMasterIdle, 0, 0, nullptr, 0);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }
    }
  }
  if (redraw) draw(p);
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) {
  Plugin* p = self(effect);
  switch (opcode) {
    case effClose:
      closeEditor(p);
      delete p;
      return 0;
    case effEditGetRect:
      *static_cast<ERect**>(ptr) = &p->rect;
      return 1;
    case effEditOpen:
      return openEditor(p, ptr) ? 1 : 0;
    case effEditClose:
      closeEditor(p);
      return 0;
    case effEditIdle:
      idleEditor(p);
      return 0;
    case effGetParamName:
      std::snprintf(static_cast<char*>(ptr), kVstMaxParamStrLen, "%s", index == 0 ? "Gain" : "");
      return 0;
    case effGetEffectName:
      std::snprintf(static_cast<char*>(ptr), kVstMaxEffectNameLen, "Editor test");
      return 1;
    default:
      return 0;
  }
}

void setParameter(AEffect* effect, VstInt32 index, float value) {
  if (index == 0) self(effect)->gain = value;
}

float getParameter(AEffect* effect, VstInt32 index) { return index == 0 ? self(effect)->gain : 0.f; }

void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  const float gain = self(effect)->gain;
  for (int c = 0; c < 2; ++c)
    for (VstInt32 i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] * gain;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master) {
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  Plugin* p = new Plugin();
  p->master = master;
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
  e.dispatcher = dispatcher;
  e.setParameter = setParameter;
  e.getParameter = getParameter;
  e.processReplacing = processReplacing;
  e.numPrograms = 1;
  e.numParams = 1;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.flags = effFlagsHasEditor | effFlagsCanReplacing;
  e.uniqueID = vstFourCC('T', 'm', 'E', 'd');
  e.version = 1;
  e.object = p;
  return &e;
}
