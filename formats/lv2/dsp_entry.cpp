// The DSP binary's entry: the plug-in descriptor and the state interface. Its only exported
// symbol is lv2_descriptor.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include "formats/lv2/lv2_effect.h"
#include "formats/lv2/lv2_uris.h"
#include "plugin/vstxsynth.h"

namespace {

Lv2Effect* instanceOf(LV2_Handle handle) { return static_cast<Lv2Effect*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
  try {
    return Lv2Effect::create(rate, features);
  } catch (...) {
    return nullptr;  // no exception may reach the host
  }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
  instanceOf(handle)->connectPort(port, data);
}

void activate(LV2_Handle handle) { instanceOf(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) { instanceOf(handle)->run(frames); }

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

// ---- State ----

// Saves the bank as the VST 2 bank chunk's bytes and the current program's index.
LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store,
                           LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
  Lv2Effect& instance = *instanceOf(handle);
  const Lv2Urids& ids = instance.urids();
  void* bank = nullptr;
  const VstInt32 size = instance.effect().getChunk(&bank, false);
  if (size <= 0 || !bank) return LV2_STATE_ERR_UNKNOWN;
  LV2_State_Status status = store(state, ids.stateBank, bank, static_cast<size_t>(size),
                                  ids.atomChunk, LV2_STATE_IS_POD);
  if (status != LV2_STATE_SUCCESS) return status;
  const int32_t program = instance.effect().getProgram();
  return store(state, ids.stateProgram, &program, sizeof program, ids.atomInt,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// A bank of the chunk's exact size replaces the whole bank (as effSetChunk takes it); a program
// index then selects that program. A preset of the bundle carries only the index, so choosing it
// selects its program of the bank the instance holds.
LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
  Lv2Effect& instance = *instanceOf(handle);
  const Lv2Urids& ids = instance.urids();
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  bool any = false;
  if (const void* bank = retrieve(state, ids.stateBank, &size, &type, &flags)) {
    if (type != ids.atomChunk || size != static_cast<size_t>(kBankSize))
      return LV2_STATE_ERR_BAD_TYPE;
    if (!instance.effect().setChunk(const_cast<void*>(bank), kBankSize, false))
      return LV2_STATE_ERR_UNKNOWN;
    any = true;
  }
  if (const void* program = retrieve(state, ids.stateProgram, &size, &type, &flags)) {
    if (type != ids.atomInt || size != sizeof(int32_t)) return LV2_STATE_ERR_BAD_TYPE;
    int32_t index;
    std::memcpy(&index, program, sizeof index);
    if (index < 0 || index >= kNumPrograms) return LV2_STATE_ERR_UNKNOWN;
    instance.effect().setProgram(index);
    any = true;
  }
  return any ? LV2_STATE_SUCCESS : LV2_STATE_ERR_NO_PROPERTY;
}

const LV2_State_Interface kStateInterface = {saveState, restoreState};

const void* extensionData(const char* uri) {
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
  return nullptr;
}

const LV2_Descriptor kDescriptor = {kTm1PluginUri, instantiate, connectPort, activate,
                                    run,           deactivate,  cleanup,     extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
