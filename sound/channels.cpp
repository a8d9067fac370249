// The sound channels: loading sounds through the mixer, playing, stopping and
// their volumes.
#include "sound/channels.h"

#include "core/engine.h"
#include "sound/sound_file.h"
#include "sound/wave_file.h"

namespace {

// Does no range check: callers must have passed the number through IsChannel first.
ChannelState& ChannelOf(Engine& engine, int channel) {
  return engine.sound.channelTable.channels[static_cast<size_t>(channel)];
}

} // namespace

bool IsChannel(int32_t channel) { return channel >= 0 && channel < kChannelCount; }

void OpenAudioStream(Engine& engine) {
  AudioStreamLink& stream = engine.sound.stream;
  // A set platform pointer marks the stream as open, so the channels, CD and MIDI can all call
  // this freely.
  if (stream.platform) return;
  engine.platform.openAudio(PullMix, &engine.sound.mixer);
  stream.platform = &engine.platform;
}

// The platform must outlive this link. After ReleaseSoundDevices the pointer is null, so the
// stream is not closed twice.
AudioStreamLink::~AudioStreamLink() {
  if (platform) platform->closeAudio();
}

void StartDirectSound(Engine& engine) {
  ChannelTable& table = engine.sound.channelTable;
  if (table.started) return;
  OpenAudioStream(engine);
  // The first start puts each channel back to full gain, dropping attenuations stored earlier;
  // ReleaseSoundDevices makes the next start do so again.
  for (ChannelState& channel : table.channels)
    channel.attenuation = 0;
  table.started = true;
}

bool LoadChannel(Engine& engine, int channel, std::string_view file, ChannelPlay play, bool quietByNodv) {
  if (!IsChannel(channel)) return false;
  // Stopping comes before any check, so a failed load or an empty name still silences the channel.
  StopChannel(engine, channel);
  if (file.empty() || SoundsBlocked(engine)) return false;
  const bool quiet =
      engine.pictureLoadSettings.noLoadError || (quietByNodv && engine.soundSettings.quietMissingVoices);
  SoundFile source;
  if (!LocateSoundFile(engine, file, quiet, source)) return false;
  StartDirectSound(engine);
  std::vector<int16_t> samples;
  // A file that cannot be read, lacks its chunks or cannot be decoded leaves the channel empty.
  if (DecodeWaveFile(source.path, samples) != WaveFileResult::Ok) return false;
  ChannelState& state = ChannelOf(engine, channel);
  SetVoiceSound(engine.sound.mixer, channel, std::move(samples));
  // SetVoiceSound leaves the voice's gain alone, so the channel's stored attenuation is applied
  // here.
  SetVoiceGain(engine.sound.mixer, channel, GainForAttenuation(state.attenuation));
  // Must be set before PlayChannel, which returns without starting the voice while loaded is
  // false.
  state.loaded = true;
  state.file.assign(file);
  if (play != ChannelPlay::None) PlayChannel(engine, channel, play == ChannelPlay::Loop);
  return true;
}

void PlayChannel(Engine& engine, int channel, bool loop) {
  if (!IsChannel(channel)) return;
  ChannelState& state = ChannelOf(engine, channel);
  state.loop = loop;
  state.playing = true;
  // The volume setting is taken afresh at each play and replaces an attenuation set on the channel
  // before.
  ApplyChannelVolume(engine, channel, channel == 0 ? engine.volumes.voice : engine.volumes.se);
  if (!state.loaded) return;
  StartVoice(engine.sound.mixer, channel, loop);
}

void StopChannel(Engine& engine, int channel) {
  if (!IsChannel(channel)) return;
  ChannelState& state = ChannelOf(engine, channel);
  // Cleared even without a sound, because PlayChannel also marks an empty channel as playing.
  state.playing = false;
  if (!state.loaded) return;
  state.loaded = false;
  ClearVoice(engine.sound.mixer, channel);
}

// An attenuation of 0 or less gives unity gain and 100 or more silence; 40 gives 10^(-40/80),
// about 0.32 of unity. On an empty channel the value is only stored, and LoadChannel applies it
// later.
void ApplyChannelVolume(Engine& engine, int channel, int32_t attenuation) {
  if (!IsChannel(channel)) return;
  ChannelState& state = ChannelOf(engine, channel);
  state.attenuation = attenuation;
  if (state.loaded) SetVoiceGain(engine.sound.mixer, channel, GainForAttenuation(attenuation));
}

void ReleaseSoundDevices(Engine& engine) {
  for (int channel = 0; channel < kChannelCount; ++channel)
    StopChannel(engine, channel);
  ClearVoice(engine.sound.mixer, kWavePlayerVoice);
  AudioStreamLink& stream = engine.sound.stream;
  if (stream.platform) stream.platform->closeAudio();
  // Clearing the pointer and the started flag lets the next load open the stream again.
  stream.platform = nullptr;
  engine.sound.channelTable.started = false;
}
