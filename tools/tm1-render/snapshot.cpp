#include "tools/tm1-render/snapshot.h"

#include <chrono>
#include <memory>
#include <thread>

#include "host/platform/editor_window.h"

namespace {

// A host's idle rate, about 30 calls a second.
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
// Idle calls around each step of the scripted input, so that the editor sees every step.
constexpr int kIdlesPerStep = 3;
// The points of a drag between its ends.
constexpr int kDragSteps = 8;

class EditorSession {
 public:
  EditorSession(const PluginHost& host, EditorWindow& window) : host(host), window(window) {}

  void idle(int calls) {
    for (int i = 0; i < calls; i++) {
      host.dispatch(effEditIdle);
      window.sync();
      std::this_thread::sleep_for(kIdlePeriod);
    }
  }
  void moveTo(int x, int y) {
    window.movePointer(x, y);
    idle(kIdlesPerStep);
  }
  void press(bool down) {
    window.setButton(down);
    idle(kIdlesPerStep);
  }
  void play(const PointerAction& action) {
    moveTo(action.x1, action.y1);
    press(true);
    if (action.drag) {
      for (int i = 1; i <= kDragSteps; i++) {
        moveTo(action.x1 + (action.x2 - action.x1) * i / kDragSteps,
               action.y1 + (action.y2 - action.y1) * i / kDragSteps);
      }
    }
    press(false);
  }

 private:
  const PluginHost& host;
  EditorWindow& window;
};

}  // namespace

bool snapshotEditor(const PluginHost& host, const Options& options, std::string& error) {
  const AEffect* effect = host.effect();
  if (!(effect->flags & effFlagsHasEditor)) {
    error = "the plug-in has no editor";
    return false;
  }
  ERect* rect = nullptr;
  host.dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) {
    error = "the plug-in's editor reports no size";
    return false;
  }
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  std::unique_ptr<EditorWindow> window(
      openEditorWindow(width, height, host.getString(effGetEffectName), error));
  if (!window) return false;
  if (!options.pointer.empty() && !window->movePointer(0, 0)) {
    error = "the X server cannot fake pointer input (no XTest extension) for --click or --drag";
    return false;
  }

  host.dispatch(effEditOpen, 0, 0, window->nativeWindow());
  EditorSession session(host, *window);
  session.idle(options.idles);
  if (!options.pointer.empty()) {
    for (const PointerAction& action : options.pointer) session.play(action);
    session.idle(options.idles);
  }
  const bool written = window->writePng(options.snapshot, error);
  // The editor goes before its window, as when a host closes it.
  host.dispatch(effEditClose);
  window->sync();
  return written;
}
