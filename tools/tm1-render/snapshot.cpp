#include "tools/tm1-render/snapshot.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "host/platform/editor_window.h"
#include "tools/tm1-render/block_player.h"
#include "tools/tm1-render/editor_watchdog.h"
#include "tools/tm1-render/pointer_script.h"

namespace {

// A host's idle rate, about 30 calls a second.
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
// The time between two steps of the scripted input: about three idle calls, so that the editor
// sees every step.
constexpr auto kStepGap = 3 * kIdlePeriod;
// The points of a drag between its ends.
constexpr int kDragSteps = 8;
// How long one idle call may keep the editor with no scripted step played into it.
constexpr auto kStuckLimit = std::chrono::seconds(5);

// The audio a playing host hands the plug-in while its editor is open: every idle call is
// preceded by the blocks that bring the played time to the idle calls' time so far (whole blocks,
// so a block may run a little ahead).
class IdlePlayback {
 public:
  IdlePlayback(BlockPlayer& player, const Options& options)
      : player(player),
        block(options.block),
        framesPerIdle(options.rate * std::chrono::duration<double>(kIdlePeriod).count()) {}
  void playIdlePeriod() {
    ++idles;
    const int64_t target = static_cast<int64_t>(std::llround(idles * framesPerIdle));
    for (; played < target; played += block) player.play(block);
  }

 private:
  BlockPlayer& player;
  int block;
  double framesPerIdle;
  int64_t idles = 0;
  int64_t played = 0;
};

// The editor's idle time and the scripted input. The script is pumped before every idle call and,
// through the host's audioMasterIdle hook, from inside any mouse loop that the idle call runs.
// That hook also runs the editor's idle once more, from inside the loop, as Ardour and Qtractor
// do (never nested deeper than that). The host's own steps of the script (reopen, wait) are
// carried out from the idle loop.
class EditorSession {
 public:
  EditorSession(PluginHost& host, EditorWindow& window, const std::vector<PointerAction>& actions,
                IdlePlayback* playback)
      : host(host),
        window(window),
        playback(playback),
        script(actions, kStepGap, kDragSteps),
        watchdog(kStuckLimit) {
    host.onMasterIdle = [this] { masterIdle(); };
  }
  ~EditorSession() { host.onMasterIdle = nullptr; }
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  void idle(int calls) {
    for (int i = 0; i < calls; i++) idleOnce();
  }
  void playScript() {
    while (!script.finished()) idleOnce();
  }

 private:
  void pump() {
    if (script.pump(window, PointerScript::Clock::now())) watchdog.feed();
  }
  void masterIdle() {
    pump();
    if (insideIdle) return;
    insideIdle = true;
    host.dispatch(effEditIdle);
    insideIdle = false;
  }
  void idleOnce() {
    if (playback) playback->playIdlePeriod();
    PointerScript::Step hostStep{PointerScript::Step::move};
    if (script.pump(window, PointerScript::Clock::now(), true, &hostStep)) {
      watchdog.feed();
      if (hostStep.kind == PointerScript::Step::reopen) reopen();
      if (hostStep.kind == PointerScript::Step::wait) idle(hostStep.x);
      if (hostStep.kind == PointerScript::Step::hostKey) hostKey(hostStep.stroke);
    }
    watchdog.enter();
    insideIdle = true;
    host.dispatch(effEditIdle);
    insideIdle = false;
    watchdog.leave();
    window.sync();
    std::this_thread::sleep_for(kIdlePeriod);
  }
  // effEditKeyDown and effEditKeyUp: index the character, value the virtual key (0), opt the
  // modifier bits.
  void hostKey(const KeyStroke& key) {
    watchdog.enter();
    host.dispatch(effEditKeyDown, key.character, 0, nullptr, static_cast<float>(key.modifiers));
    host.dispatch(effEditKeyUp, key.character, 0, nullptr, static_cast<float>(key.modifiers));
    watchdog.leave();
  }
  // As a host that destroys the editor's window content on close and builds it again on open.
  void reopen() {
    watchdog.enter();
    host.dispatch(effEditClose);
    window.sync();
    host.dispatch(effEditOpen, 0, 0, window.nativeWindow());
    watchdog.leave();
    window.sync();
  }

  PluginHost& host;
  EditorWindow& window;
  IdlePlayback* playback;  // null: the host is not playing
  PointerScript script;
  EditorWatchdog watchdog;
  bool insideIdle = false;
};

}  // namespace

bool snapshotEditor(PluginHost& host, const Options& options, std::string& error) {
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

  // A playing host streams audio to the plug-in while the editor is open.
  std::unique_ptr<BlockPlayer> player;
  std::unique_ptr<IdlePlayback> playback;
  if (options.snapshotPlaying) {
    player = std::make_unique<BlockPlayer>(host, options);
    if (!player->open(error)) return false;
    playback = std::make_unique<IdlePlayback>(*player, options);
    player->start();
  }

  // A host that can resize grants the editor's requests for another size (at an open, for a skin
  // of another size); --fixed-window refuses them, as a host that cannot does.
  host.canSizeWindow = !options.fixedWindow;
  EditorWindow* shown = window.get();
  host.onSizeWindow = [shown](int w, int h) { return shown->resize(w, h); };
  host.dispatch(effEditOpen, 0, 0, window->nativeWindow());
  bool written = false;
  {
    EditorSession session(host, *window, options.pointer, playback.get());
    session.idle(options.idles);
    if (!options.pointer.empty()) {
      session.playScript();
      session.idle(options.idles);
    }
    written = window->writePng(options.snapshot, error);
  }
  // The editor goes before its window, as when a host closes it.
  host.dispatch(effEditClose);
  host.onSizeWindow = nullptr;
  window->sync();
  if (player) player->stop();
  return written;
}
