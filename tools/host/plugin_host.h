// A VST 2 host in a library: loads a plug-in through its entry point and answers its callbacks the
// way a real host does. Used by tm1-render and by the tests that reach the plug-in only through
// its binary interface.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/platform/dynamic_library.h"
#include "host/vst/aeffect.h"

class PluginHost {
 public:
  PluginHost();
  ~PluginHost();  // closes the effect and unloads the library
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads the library, calls VSTPluginMain (else main) and checks the record's magic. On failure
  // returns false and error() holds a one-line reason.
  bool load(const std::string& path);
  // Sends effClose and unloads.
  void unload();
  const std::string& error() const { return lastError; }

  AEffect* effect() const { return plugin; }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0) const;
  // A string opcode (effGetEffectName, effGetParamDisplay, ...), read through a generous zeroed
  // buffer so that a plug-in writing past the published limits cannot hurt the host.
  std::string getString(VstInt32 opcode, VstInt32 index = 0) const;

  void setParameter(VstInt32 index, float value) const;
  float getParameter(VstInt32 index) const;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) const;
  void process(float** inputs, float** outputs, VstInt32 frames) const;
  // effProcessEvents with the given events (pointers stay owned by the caller).
  VstIntPtr sendEvents(const std::vector<VstEvent*>& events) const;

  // What the host answers; set before or between calls.
  double sampleRate = 48000;
  VstInt32 blockSize = 512;
  VstTimeInfo timeInfo{};  // returned for audioMasterGetTime
  bool answerTime = true;  // false: audioMasterGetTime returns null, as with no transport
  // Called for every audioMasterIdle. A toolkit makes that call on each pass of a mouse loop that
  // runs inside the editor's idle call (or a click's handling), so this is where a host moves its
  // scripted input on while the editor waits for it, and where hosts such as Ardour and Qtractor
  // run the editor's idle again.
  std::function<void()> onMasterIdle;
  // Called for audioMasterSizeWindow (width, height); its result is the answer. Without it the
  // request is recorded and granted. canSizeWindow false: the host says it cannot
  // (audioMasterCanDo "sizeWindow" answers 0) and refuses every request.
  std::function<bool(int, int)> onSizeWindow;
  bool canSizeWindow = true;

  // What the plug-in told the host.
  std::vector<std::pair<VstInt32, float>> automations;  // audioMasterAutomate (index, value)
  int beginEdits = 0;
  int endEdits = 0;
  int idleRequests = 0;
  int wantEventsCalls = 0;
  int timeRequests = 0;
  int windowWidth = 0;   // last audioMasterSizeWindow
  int windowHeight = 0;

 private:
  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  DynamicLibrary library;
  AEffect* plugin = nullptr;
  std::string lastError;
};
