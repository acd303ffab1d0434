/*
 * Loads a VST 2 plug-in, passes calls to its effect record and answers the calls it makes back. A
 * successful load stores the record, puts the host's own address in its user field and sends
 * effOpen; from then on the static callback finds the host through that field and hands the
 * request to answer. That method replies from the public settings and writes what the plug-in
 * reported into the public counters and lists. Calls made with no plug-in loaded do nothing and
 * return zero.
 */
#include "tools/host/plugin_host.h"

#include <cstring>

namespace {

// The host being loaded: a plug-in calls back from inside its entry, before the host knows its
// record, so that call is routed through this pointer. Loading happens on one thread at a time.
thread_local PluginHost* loadingHost = nullptr;

// Matched whole and case-sensitively by the audioMasterCanDo case of answer.
const char* const kHostCanDo[] = {
    "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
    "receiveVstMidiEvent", "sizeWindow", "supplyIdle", "startStopProcess",
};

}  // namespace

// The flags tell the plug-in which time fields it may read, so a field filled here needs its flag
// too.
PluginHost::PluginHost() {
  timeInfo.sampleRate = sampleRate;
  timeInfo.tempo = 120;
  timeInfo.timeSigNumerator = 4;
  timeInfo.timeSigDenominator = 4;
  timeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
}

PluginHost::~PluginHost() { unload(); }

// Any plug-in already loaded is closed first, even if the new one then fails. Each failure after
// the library opens closes it again and leaves plugin null, so the host can be used for another
// load.
bool PluginHost::load(const std::string& path) {
  unload();
  // A bare file name means the file in the current folder, not a name for the loader's search
  // path (the platform's loader sees to it): the host loads the file it was given.
  if (!library.open(path)) {
    lastError = "cannot load " + path + ": " + library.error();
    return false;
  }
  using Entry = AEffect* (*)(audioMasterCallback);
  void* address = library.symbol("VSTPluginMain");
  if (!address) address = library.symbol("main");
  if (!address) {
    lastError = path + " has no VST entry point (VSTPluginMain or main)";
    library.close();
    return false;
  }
  Entry entry = reinterpret_cast<Entry>(address);
  // Set only around the entry call: the plug-in may call back before its record carries a user
  // pointer.
  loadingHost = this;
  AEffect* created = entry(&PluginHost::callback);
  loadingHost = nullptr;
  if (!created) {
    lastError = path + ": the entry point returned no effect";
    library.close();
    return false;
  }
  if (created->magic != kEffectMagic) {
    lastError = path + ": the entry point returned a record without the effect magic";
    library.close();
    return false;
  }
  // The order matters: dispatch does nothing while plugin is null, and user must be set before
  // effOpen so that callbacks made during it reach this host.
  plugin = created;
  plugin->user = this;
  dispatch(effOpen);
  return true;
}

void PluginHost::unload() {
  if (plugin) {
    // effClose runs the plug-in's own code, so it has to come before the library is closed. The
    // record is dropped in between, as it must not be used afterwards.
    dispatch(effClose);
    plugin = nullptr;
  }
  library.close();
}

VstIntPtr PluginHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) const {
  if (!plugin) return 0;
  return plugin->dispatcher(plugin, opcode, index, value, ptr, opt);
}

// With no plug-in, or one that writes nothing, the zeroed buffer gives an empty string. The last
// byte is set to zero again in case the plug-in filled the buffer to its end.
std::string PluginHost::getString(VstInt32 opcode, VstInt32 index) const {
  char text[1024];
  std::memset(text, 0, sizeof text);
  dispatch(opcode, index, 0, text, 0);
  text[sizeof text - 1] = 0;
  return text;
}

void PluginHost::setParameter(VstInt32 index, float value) const {
  if (plugin) plugin->setParameter(plugin, index, value);
}

float PluginHost::getParameter(VstInt32 index) const {
  return plugin ? plugin->getParameter(plugin, index) : 0.0f;
}

void PluginHost::processReplacing(float** inputs, float** outputs, VstInt32 frames) const {
  if (plugin && plugin->processReplacing) plugin->processReplacing(plugin, inputs, outputs, frames);
}

void PluginHost::process(float** inputs, float** outputs, VstInt32 frames) const {
  if (plugin && plugin->process) plugin->process(plugin, inputs, outputs, frames);
}

// The list is built in local storage and is gone when this returns, so it serves only for the
// length of the call.
VstIntPtr PluginHost::sendEvents(const std::vector<VstEvent*>& events) const {
  // VstEvents ends in a two-pointer array that stands for as many as numEvents needs.
  std::vector<unsigned char> storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
  VstEvents* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = static_cast<VstInt32>(events.size());
  list->reserved = 0;
  for (size_t i = 0; i < events.size(); ++i) list->events[i] = events[i];
  return dispatch(effProcessEvents, 0, 0, list, 0);
}

VstIntPtr PluginHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                               void* ptr, float opt) {
  PluginHost* host = nullptr;
  if (effect && effect->user) host = static_cast<PluginHost*>(effect->user);
  // A record without a user pointer, or no record at all, is taken to come from the plug-in being
  // loaded on this thread.
  if (!host) host = loadingHost;
  // Answered before the host is needed, so the version is given even when no host can be found.
  if (opcode == audioMasterVersion) return 2400;
  if (!host) return 0;
  return host->answer(opcode, index, value, ptr, opt);
}

VstIntPtr PluginHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
  switch (opcode) {
    case audioMasterAutomate:
      automations.emplace_back(index, opt);
      return 1;
    case audioMasterCurrentId:
      return 0;
    case audioMasterIdle:
      if (onMasterIdle) onMasterIdle();
      return 1;
    case audioMasterWantMidi:
      ++wantEventsCalls;
      return 1;
    case audioMasterGetTime:
      ++timeRequests;
      if (!answerTime) return 0;
      // Copied on every request because sampleRate may be changed between calls. The plug-in
      // receives a pointer to the member itself, not a copy.
      timeInfo.sampleRate = sampleRate;
      return reinterpret_cast<VstIntPtr>(&timeInfo);
    case audioMasterIOChanged:
      return 1;
    case audioMasterNeedIdle:
      ++idleRequests;
      return 1;
    case audioMasterSizeWindow:
      if (!canSizeWindow) return 0;
      // A refusal returns before the size is recorded, so windowWidth and windowHeight hold the
      // last size granted.
      if (onSizeWindow && !onSizeWindow(index, static_cast<int>(value))) return 0;
      windowWidth = index;
      windowHeight = static_cast<int>(value);
      return 1;
    case audioMasterGetSampleRate:
      // The reply is an integer, so a fraction is cut off: 44100.5 is answered as 44100.
      return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize:
      return blockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
      return 0;
    case audioMasterGetCurrentProcessLevel:
      return 0;  // not supported: the plug-in cannot tell which thread calls it
    case audioMasterGetAutomationState:
      return 1;  // off
    case audioMasterGetVendorString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Vantrel");
      return 1;
    case audioMasterGetProductString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "tm1-render");
      return 1;
    case audioMasterGetVendorVersion:
      return 1000;
    case audioMasterCanDo:
      // Must come before the table search, since the table lists sizeWindow and would answer 1.
      if (ptr && !canSizeWindow && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
        return 0;
      if (ptr)
        for (const char* feature : kHostCanDo)
          if (std::strcmp(static_cast<const char*>(ptr), feature) == 0) return 1;
      return 0;
    case audioMasterGetLanguage:
      return 1;  // English
    case audioMasterUpdateDisplay:
      return 1;
    case audioMasterBeginEdit:
      ++beginEdits;
      return 1;
    case audioMasterEndEdit:
      ++endEdits;
      return 1;
    default:
      return 0;
  }
}
