// An installed module reached only through its entry point, as a host reaches it:
// - construction: the entry point's call and the effect's close (the skin read for the window
//   size, the default bank), the library loaded once;
// - editor idle: the editor opened in a real X window (skipped without a display), then
//   effEditIdle with nothing changing (no audio between the idles), with the transport rolling
//   (120 BPM, noise, 30 ms of audio between two idles) and with a parameter automated at every
//   block of that audio. The time is the CPU time of the calling thread during the idle call
//   alone; "x_requests" counts what the module's own connection sent to the X server per idle
//   (the RECORD extension watching that client), so the server's work shows too.
// The module is $TM1_MODULE (default: the run-demo install in this build folder); the peer is
// $TM1_PEER_MODULE (default: ZamGate from /usr/lib/vst), measured in the same run when present.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/vst/aeffect.h"

// Last: the X11 headers define macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 512;
constexpr int kBlocksPerIdle = 3;  // about 30 ms of audio between two idles, as hosts call it

VstTimeInfo hostTime;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == 1) return 2400;                                    // audioMasterVersion
  if (opcode == 7) return reinterpret_cast<VstIntPtr>(&hostTime);  // audioMasterGetTime
  return 0;
}

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string envOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// A connection to the server; a busy server may refuse one for a moment.
Display* openDisplay() {
  for (int attempt = 0; attempt < 20; attempt++) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    timespec pause = {0, 20000000};
    nanosleep(&pause, nullptr);
  }
  return nullptr;
}

using EntryPoint = AEffect* (*)(audioMasterCallback);

// A module loaded once for the whole run; null entry when it cannot be loaded.
struct Module {
  explicit Module(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    entry = reinterpret_cast<EntryPoint>(dlsym(handle, "VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<EntryPoint>(dlsym(handle, "main"));
  }
  // Left loaded: a module's static destructors may still be wanted by the X connection's exit.
  void* handle = nullptr;
  EntryPoint entry = nullptr;
};

Module& module(bool peer) {
  static Module own(envOr("TM1_MODULE", TM1_BENCH_DEFAULT_MODULE));
  static Module other(envOr("TM1_PEER_MODULE", "/usr/lib/vst/ZamGate-vst.so"));
  return peer ? other : own;
}

VstIntPtr dispatch(AEffect* e, VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0) {
  return e->dispatcher(e, op, index, value, ptr, opt);
}

void construction(benchmark::State& state, bool peer) {
  Module& m = module(peer);
  if (!m.entry) {
    state.SkipWithError("module not found (TM1_MODULE / TM1_PEER_MODULE)");
    return;
  }
  for (auto _ : state) {
    AEffect* e = m.entry(hostCallback);
    if (!e) {
      state.SkipWithError("the entry point returned no effect");
      return;
    }
    dispatch(e, effClose);
  }
}

// Counts the requests one client (the owner of a window) sends to the server.
class RequestCounter {
 public:
  RequestCounter(Display* control, XID clientResource) : control(control) {
    if (!clientResource) return;
    data = openDisplay();
    int major, minor;
    if (!data || !XRecordQueryVersion(control, &major, &minor)) return;
    XRecordRange* range = XRecordAllocRange();
    if (!range) return;
    range->core_requests.first = 1;    // every core request
    range->core_requests.last = 127;
    range->ext_requests.ext_major.first = 128;  // and every extension's
    range->ext_requests.ext_major.last = 255;
    range->ext_requests.ext_minor.first = 0;
    range->ext_requests.ext_minor.last = 255;
    XRecordClientSpec client = clientResource;
    failed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(recordError);
    context = XRecordCreateContext(control, 0, &client, 1, &range, 1);
    XFree(range);
    XSync(control, False);
    XSetErrorHandler(previous);
    if (failed) context = 0;
  }
  ~RequestCounter() {
    if (context) XRecordFreeContext(control, context);
    if (data) XCloseDisplay(data);
  }
  bool ok() const { return context != 0; }
  void start() {
    requests = 0;
    ended = false;
    XRecordEnableContextAsync(data, context, callback, reinterpret_cast<XPointer>(this));
    XFlush(data);
    // The server answers the enable with a start-of-data reply once it records.
    while (!started) XRecordProcessReplies(data);
  }
  long stop() {
    XRecordDisableContext(control, context);
    XSync(control, False);
    while (!ended) XRecordProcessReplies(data);
    started = false;
    return requests;
  }

 private:
  static void callback(XPointer self, XRecordInterceptData* d) {
    RequestCounter* c = reinterpret_cast<RequestCounter*>(self);
    if (d->category == XRecordStartOfData) c->started = true;
    if (d->category == XRecordFromClient) c->requests++;
    if (d->category == XRecordEndOfData) c->ended = true;
    XRecordFreeData(d);
  }
  static int recordError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
  }
  static inline bool failed = false;
  Display* control;
  Display* data = nullptr;
  XRecordContext context = 0;
  long requests = 0;
  bool started = false;
  bool ended = false;
};

enum class Activity { kNothing, kRolling, kAutomated };

void editorIdle(benchmark::State& state, bool peer, Activity activity) {
  Module& m = module(peer);
  if (!m.entry) {
    state.SkipWithError("module not found (TM1_MODULE / TM1_PEER_MODULE)");
    return;
  }
  Display* d = openDisplay();
  if (!d) {
    state.SkipWithError("no X display");
    return;
  }
  AEffect* e = m.entry(hostCallback);
  if (!e || !(e->flags & effFlagsHasEditor)) {
    state.SkipWithError("no editor");
    XCloseDisplay(d);
    return;
  }
  dispatch(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  dispatch(e, effSetBlockSize, 0, kBlock);
  dispatch(e, effMainsChanged, 0, 1);
  ERect* r = nullptr;
  dispatch(e, effEditGetRect, 0, 0, &r);
  const unsigned w = r && r->right > r->left ? static_cast<unsigned>(r->right - r->left) : 400;
  const unsigned h = r && r->bottom > r->top ? static_cast<unsigned>(r->bottom - r->top) : 300;
  const int screen = DefaultScreen(d);
  Window parent = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, 0, 0);
  XSelectInput(d, parent, StructureNotifyMask);
  XMapWindow(d, parent);
  for (XEvent ev;;) {
    XNextEvent(d, &ev);
    if (ev.type == MapNotify) break;
  }
  dispatch(e, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
  XSync(d, False);

  // The editor's window: the parent's child, which its own connection made.
  Window root = 0, parentOut = 0, *children = nullptr;
  unsigned count = 0;
  XID editorWindow = 0;
  if (XQueryTree(d, parent, &root, &parentOut, &children, &count) && count > 0)
    editorWindow = children[0];
  if (children) XFree(children);

  hostTime = VstTimeInfo{};
  hostTime.sampleRate = kRate;
  hostTime.tempo = 120;
  hostTime.flags = kVstTempoValid | kVstPpqPosValid |
                   (activity == Activity::kNothing ? 0 : kVstTransportPlaying);
  std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  unsigned seed = 1;
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  long block = 0;
  auto audio = [&] {
    if (activity == Activity::kNothing) return;  // no audio: nothing the editor shows moves
    for (int b = 0; b < kBlocksPerIdle; b++, block++) {
      if (activity != Activity::kNothing)
        for (int i = 0; i < kBlock; i++) {
          seed = seed * 1664525u + 1013904223u;
          inL[i] = inR[i] = 0.5f * (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f);
        }
      if (activity == Activity::kAutomated)
        e->setParameter(e, 1, static_cast<float>(0.5 + 0.4 * std::sin(block * 0.05)));
      e->processReplacing(e, in, out, kBlock);
      if (activity != Activity::kNothing) {
        hostTime.samplePos += kBlock;
        hostTime.ppqPos += kBlock * 2.0 / kRate;
      }
    }
  };
  // The first idles draw the whole editor and settle it.
  for (int i = 0; i < 10; i++) {
    audio();
    dispatch(e, effEditIdle);
  }
  XSync(d, False);

  {
    RequestCounter counter(d, editorWindow);
    if (counter.ok()) counter.start();
    long idles = 0;
    for (auto _ : state) {
      audio();
      const double t0 = threadSeconds();
      dispatch(e, effEditIdle);
      state.SetIterationTime(threadSeconds() - t0);
      idles++;
    }
    if (counter.ok()) {
      state.counters["x_requests"] =
          benchmark::Counter(static_cast<double>(counter.stop()) / (idles ? idles : 1));
    }
  }
  dispatch(e, effEditClose);
  dispatch(e, effMainsChanged, 0, 0);
  dispatch(e, effClose);
  XDestroyWindow(d, parent);
  XCloseDisplay(d);
}

}  // namespace

BENCHMARK_CAPTURE(construction, Tidemill1, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(construction, peer, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(editorIdle, Tidemill1_nothing_changing, false, Activity::kNothing)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK_CAPTURE(editorIdle, Tidemill1_transport_rolling, false, Activity::kRolling)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK_CAPTURE(editorIdle, Tidemill1_parameter_automated, false, Activity::kAutomated)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK_CAPTURE(editorIdle, peer_nothing_changing, true, Activity::kNothing)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK_CAPTURE(editorIdle, peer_transport_rolling, true, Activity::kRolling)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

BENCHMARK_MAIN();
