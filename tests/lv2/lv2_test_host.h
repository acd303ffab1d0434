// A small LV2 host on lilv for the tests: finds Tidemill1 by its URI in the build's bundle
// folder, instantiates it with the features it needs, and runs it block by block with audio,
// MIDI and time:Position events at frame offsets, as a DAW's audio thread does.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

// URIDs for any URI, kept for the host's lifetime (both directions): 1, 2, 3, ... times step (a
// host may hand out numbers far apart).
class UridMap {
 public:
  // The LV2 structs hold this object's own address, and the features hold the addresses of map and
  // unmap, so the object must stay where it was built: a copy would still point into the original.
  // step must not be 0, since unmapUrid divides by it.
  explicit UridMap(LV2_URID step = 1) : step(step) {
    map.handle = this;
    map.map = &UridMap::mapUri;
    unmap.handle = this;
    unmap.unmap = &UridMap::unmapUrid;
    mapFeature = {LV2_URID__map, &map};
    unmapFeature = {LV2_URID__unmap, &unmap};
  }
  // Goes through the same table as the plug-in's own map calls, so host and plug-in agree on the
  // numbers.
  LV2_URID id(const char* uri) { return mapUri(this, uri); }

  LV2_URID_Map map;
  LV2_URID_Unmap unmap;
  LV2_Feature mapFeature;
  LV2_Feature unmapFeature;

 private:
  static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto* self = static_cast<UridMap*>(handle);
    auto found = self->ids.find(uri);
    if (found != self->ids.end()) return found->second;
    // Stored before the number is worked out, so the count starts at 1 and 0, which LV2 reserves
    // for "no URID", is not handed out. With step 1000 the third new URI gets 3000.
    self->uris.push_back(uri);
    const LV2_URID id = static_cast<LV2_URID>(self->uris.size()) * self->step;
    self->ids[uri] = id;
    return id;
  }
  static const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    auto* self = static_cast<UridMap*>(handle);
    // Reverses mapUri: with step 1000, 3000 gives uris[2], while 3001 was never handed out and
    // gives null. 0 passes this test but fails the range check below.
    if (urid % self->step != 0) return nullptr;
    urid /= self->step;
    return urid >= 1 && urid <= self->uris.size() ? self->uris[urid - 1].c_str() : nullptr;
  }
  LV2_URID step;
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> uris;
};

// One time:Position as a host sends it.
struct PositionEvent {
  uint32_t frame;
  int64_t bar;
  float barBeat;
  float beatsPerMinute;
  float speed;
};

// The three raw bytes of a MIDI message, sent unchanged, so the channel is part of status. frame
// counts from the start of the block.
struct MidiNote {
  uint32_t frame;
  uint8_t status, note, velocity;
};

// Owns the lilv world and the URID table. It must outlive each Lv2Instance made from it, which
// keeps a reference to it and passes the plug-in pointers into urids.
class Lv2World {
 public:
  // The world with LV2_PATH = folder (the folder holding Tidemill1.lv2), its URIDs step apart.
  explicit Lv2World(const std::string& folder, LV2_URID uridStep = 1)
      : world(lilv_world_new()), urids(uridStep) {
    LilvNode* path = lilv_new_string(world, folder.c_str());
    // Has to come before lilv_world_load_all, which searches this path for bundles.
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "urn:vantrel:tidemill1");
    // Null if no loaded bundle has this URI, so check it before making an Lv2Instance. The world
    // owns the plug-in, so it is not freed separately.
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
  }
  ~Lv2World() { lilv_world_free(world); }
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;

  LilvWorld* world;
  const LilvPlugin* plugin = nullptr;
  UridMap urids;
};

// One running plug-in. Construct it, check ok(), call activate(), then call run() once per block;
// control values persist between blocks.
class Lv2Instance {
 public:
  // Size of each atom buffer, a multiple of 8. A note takes 24 bytes (8 time, 8 atom header, 3
  // data padded to 8) after a 16-byte sequence header, so at most 682 notes fit in one block.
  static constexpr uint32_t kSequenceBytes = 16384;

  Lv2Instance(Lv2World& world, double rate) : world(world) {
    features[0] = &world.urids.mapFeature;
    features[1] = &world.urids.unmapFeature;
    features[2] = nullptr;
    instance = lilv_plugin_instantiate(world.plugin, rate, features);
    // After a failure no ports are set up, so only ok() is of use.
    if (!instance) return;
    const uint32_t ports = lilv_plugin_get_num_ports(world.plugin);
    // Sized once, before any port is connected: the plug-in keeps pointers to these elements, and
    // a later resize could move them.
    controls.assign(ports, 0.0f);
    std::vector<float> minimum(ports), maximum(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(world.plugin, minimum.data(), maximum.data(),
                                      defaults.data());
    for (uint32_t p = 0; p < ports; ++p) {
      controls[p] = defaults[p];
      symbols.push_back(lilv_node_as_string(
          lilv_port_get_symbol(world.plugin, lilv_plugin_get_port_by_index(world.plugin, p))));
      // Audio ports are connected in run() and the two atom ports below; any other port is taken
      // to be a single float in controls.
      if (symbols.back() != "in_l" && symbols.back() != "in_r" && symbols.back() != "out_l" &&
          symbols.back() != "out_r" && symbols.back() != "midi_in" && symbols.back() != "time")
        lilv_instance_connect_port(instance, p, &controls[p]);
    }
    // Allocated as 64-bit words because atoms need 8-byte alignment. The contents are unset until
    // run() writes them.
    midiBuffer.reset(new uint64_t[kSequenceBytes / 8]);
    timeBuffer.reset(new uint64_t[kSequenceBytes / 8]);
    lilv_instance_connect_port(instance, port("midi_in"), midiBuffer.get());
    lilv_instance_connect_port(instance, port("time"), timeBuffer.get());
    lv2_atom_forge_init(&forge, &world.urids.map);
  }
  ~Lv2Instance() {
    if (instance) lilv_instance_free(instance);
  }
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  bool ok() const { return instance != nullptr; }
  // Gives UINT32_MAX for an unknown symbol. control() uses the result as an index unchecked, so
  // its symbol must exist.
  uint32_t port(const char* symbol) const {
    for (uint32_t p = 0; p < symbols.size(); ++p)
      if (symbols[p] == symbol) return p;
    return UINT32_MAX;
  }
  // Refers to the very float the plug-in is connected to: a value set here is seen by the next
  // run().
  float& control(const char* symbol) { return controls[port(symbol)]; }
  void activate() { lilv_instance_activate(instance); }

  // One block: the events (frames inside the block) into the two atom inputs, then run.
  void run(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames,
           const std::vector<PositionEvent>& positions, const std::vector<MidiNote>& notes) {
    // Both sequences are rewritten for each block, even with no events, so the previous block's
    // events are not played again. Events go in as listed, without sorting, so pass them in
    // ascending frame order.
    writeSequence(midiBuffer.get(), [&] {
      for (const MidiNote& note : notes) {
        const uint8_t bytes[3] = {note.status, note.note, note.velocity};
        lv2_atom_forge_frame_time(&forge, note.frame);
        // Declares a 3-byte body after the time stamp; the write below adds the padding that puts
        // the next event on an 8-byte boundary.
        lv2_atom_forge_atom(&forge, 3, world.urids.id(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, bytes, 3);
      }
    });
    writeSequence(timeBuffer.get(), [&] {
      for (const PositionEvent& p : positions) {
        lv2_atom_forge_frame_time(&forge, p.frame);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, world.urids.id(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, world.urids.id(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, p.bar);
        lv2_atom_forge_key(&forge, world.urids.id(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, p.barBeat);
        lv2_atom_forge_key(&forge, world.urids.id(LV2_TIME__beatsPerBar));
        // The metre is fixed at 4/4, so barBeat runs from 0 up to 4: bar 2 with barBeat 1.5 lies
        // 9.5 beats from the start.
        lv2_atom_forge_float(&forge, 4.0f);
        lv2_atom_forge_key(&forge, world.urids.id(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, 4);
        lv2_atom_forge_key(&forge, world.urids.id(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, p.beatsPerMinute);
        lv2_atom_forge_key(&forge, world.urids.id(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, p.speed);
        // Closes the object before the next time stamp, which would otherwise be counted as part
        // of it.
        lv2_atom_forge_pop(&forge, &object);
      }
    });
    // Reconnected for each block because the caller may pass different buffers. The cast is needed
    // only because the call takes a non-const pointer.
    lilv_instance_connect_port(instance, port("in_l"), const_cast<float*>(inL));
    lilv_instance_connect_port(instance, port("in_r"), const_cast<float*>(inR));
    lilv_instance_connect_port(instance, port("out_l"), outL);
    lilv_instance_connect_port(instance, port("out_r"), outR);
    lilv_instance_run(instance, frames);
  }

  // The plug-in's state interface, for restoring a state of the test's own making.
  const LV2_State_Interface* stateInterface() const {
    // Null if the plug-in does not offer the interface. Its functions also need the plug-in's
    // handle, obtainable from instance.
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
  }

  Lv2World& world;
  LilvInstance* instance = nullptr;
  std::vector<float> controls;
  std::vector<std::string> symbols;

 private:
  template <typename Write>
  void writeSequence(uint64_t* buffer, Write write) {
    // Resets the shared forge to the start of this buffer, so one sequence must be finished before
    // the other begins. While the frame is open, each write also grows the sequence's size; the
    // time unit 0 means frames.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(buffer), kSequenceBytes);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    write();
    lv2_atom_forge_pop(&forge, &frame);
  }

  const LV2_Feature* features[3];
  std::unique_ptr<uint64_t[]> midiBuffer, timeBuffer;
  LV2_Atom_Forge forge;
};
