#include "tools/tm1-render/block_player.h"

#include <algorithm>

#include "tools/host/plugin_host.h"

BlockPlayer::BlockPlayer(PluginHost& host, const Options& options)
    : host(host), options(options), transport(options, options.rate) {}

bool BlockPlayer::open(std::string& error) {
  const AEffect* effect = host.effect();
  const double rate = options.rate;
  fromFile = !options.inFile.empty();
  if (fromFile) {
    if (!source.openFile(options.inFile, error)) return false;
    if (source.fileRate() != options.rate) {
      error = "the input runs at " + std::to_string(static_cast<long>(source.fileRate())) +
              " Hz, not at " + std::to_string(static_cast<long>(options.rate)) + " Hz (no resampling)";
      return false;
    }
  } else {
    source.useSignal(options.signal == Signal::none ? Signal::tone : options.signal, rate);
  }

  const int inputs = std::max(effect->numInputs, 0);
  const int outputs = std::max(effect->numOutputs, 0);
  constexpr int kMaxChannels = 256;
  if (inputs > kMaxChannels || outputs > kMaxChannels) {
    error = "the plug-in declares " + std::to_string(inputs) + " inputs and " + std::to_string(outputs) +
            " outputs, more than " + std::to_string(kMaxChannels);
    return false;
  }
  for (const TimedChange& change : options.changes) {
    if (change.kind == TimedChange::Kind::parameter && change.index >= effect->numParams) {
      error = "--automate " + std::to_string(change.index) + ": the plug-in has " +
              std::to_string(effect->numParams) + " parameters";
      return false;
    }
  }

  // In place, inputs and outputs are the same buffers; the outputs past the inputs start silent.
  const int block = options.block;
  inputs_ = inputs;
  inputBuffers = options.inPlace ? std::max(inputs, outputs) : inputs;
  inputStorage.assign(static_cast<size_t>(inputBuffers), std::vector<float>(block, 0.0f));
  outputStorage.assign(options.inPlace ? 0 : static_cast<size_t>(outputs),
                       std::vector<float>(block, 0.0f));
  inputPointers.clear();
  outputPointers.clear();
  for (auto& buffer : inputStorage) inputPointers.push_back(buffer.data());
  for (int c = 0; c < outputs; ++c)
    outputPointers.push_back(options.inPlace ? inputStorage[c].data() : outputStorage[c].data());
  replacing = (effect->flags & effFlagsCanReplacing) != 0 || !effect->process;
  return true;
}

int64_t BlockPlayer::fileFrames() const { return fromFile ? source.fileFrames() : -1; }

void BlockPlayer::start() {
  // A host that restored a state has run the plug-in long before play is pressed: the rate and
  // block size set again after the state options (levels at their targets, the gate at rest)
  // make the first frame play the state they chose, whatever played before (a snapshot while
  // playing). Changes during the stream (--automate, --tempo-at, ...) glide as in a host.
  host.sampleRate = options.rate;
  host.blockSize = options.block;
  host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.rate));
  host.dispatch(effSetBlockSize, 0, options.block);
  host.dispatch(effMainsChanged, 0, 1);
  host.dispatch(effStartProcess);
}

void BlockPlayer::stop() {
  host.dispatch(effStopProcess);
  host.dispatch(effMainsChanged, 0, 0);
}

void BlockPlayer::read(int frames) {
  source.read(inputPointers.data(), inputs_, frames);
  for (int c = inputs_; c < inputBuffers; ++c) std::fill_n(inputPointers[c], frames, 0.0f);
}

const std::vector<Transport::Segment>& BlockPlayer::process(int frames) {
  if (!options.inPlace)
    for (auto& buffer : outputStorage) std::fill_n(buffer.data(), frames, 0.0f);

  // Changes between blocks: tempo and transport first (they shape this block's time), then the
  // parameters, set before the block as a host's automation does.
  const std::vector<TimedChange> due = transport.takeDueChanges(frames);
  for (const TimedChange& change : due)
    if (change.kind == TimedChange::Kind::parameter)
      host.setParameter(change.index, static_cast<float>(change.value));
  transport.fillTimeInfo(host.timeInfo);
  const std::vector<Transport::Segment>& segments = transport.segments(frames);
  const std::vector<VstMidiEvent>& events = transport.events(frames);
  if (!events.empty()) {
    eventPointers.clear();
    for (const VstMidiEvent& event : events)
      eventPointers.push_back(reinterpret_cast<VstEvent*>(const_cast<VstMidiEvent*>(&event)));
    host.sendEvents(eventPointers);
  }
  if (replacing) {
    host.processReplacing(inputPointers.data(), outputPointers.data(), frames);
  } else {
    host.process(inputPointers.data(), outputPointers.data(), frames);
  }
  return segments;
}

void BlockPlayer::play(int frames) {
  read(frames);
  process(frames);
  advance(frames);
}
