// The wave player: one file at a time on its own mixer voice, repeated from
// the 100 ms window timer when it loops; the `v` voices and, until the
// channels have started, the interface sounds play through it.
#include <string>

#include "core/engine.h"
#include "core/wait_core.h"
#include "sound/cd_player.h"
#include "sound/channels.h"
#include "sound/media.h"
#include "sound/midi_player.h"
#include "sound/sound_file.h"
#include "sound/streamed_music.h"
#include "sound/wave_file.h"

void PlayWave(Engine& engine, std::string_view file, bool loop) {
  StopWave(engine);
  if (file.empty() || SoundsBlocked(engine)) return;
  SoundFile source;
  if (!LocateSoundFile(engine, file, engine.pictureLoadSettings.noLoadError, source)) return;
  engine.music.waveRepeat = loop;
  engine.music.waveName = std::string(file);
  WavePlayer& player = engine.sound.wavePlayer;
  player.repeat = loop;
  OpenAudioStream(engine);
  // The player reports nothing: a file it cannot play is silence.
  std::vector<int16_t> samples;
  if (DecodeWaveFile(source.path, samples) != WaveFileResult::Ok) return;
  SetVoiceSound(engine.sound.mixer, kWavePlayerVoice, std::move(samples));
  StartVoice(engine.sound.mixer, kWavePlayerVoice, false);
}

void StopWave(Engine& engine) {
  engine.sound.wavePlayer.repeat = false;
  ClearVoice(engine.sound.mixer, kWavePlayerVoice);
  engine.music.waveName.clear();
}

void OnMusicTimer(Engine& engine) {
  // MIDI, streamed music, the CD track, then the looping wave start again once they stopped.
  RepeatMidiOnTimer(engine);
  RepeatStreamedOnTimer(engine);
  CheckCdEndOnTimer(engine);
  if (!engine.sound.wavePlayer.repeat) return;
  const VoiceStatus wave = ReadVoiceStatus(engine.sound.mixer, kWavePlayerVoice);
  if (wave.hasSound && !wave.playing) StartVoice(engine.sound.mixer, kWavePlayerVoice, false);
}

bool MusicTimerHasWork(Engine& engine) {
  const MidiPlayer& midi = engine.sound.midiPlayer;
  const CdPlayer& cd = engine.sound.cdPlayer;
  return (engine.music.midiRepeat && midi.synth && midi.synth->player) ||
         (engine.music.streamedRepeat && engine.sound.streamedPlayer.active) ||
         (cd.playing && !cd.notified) ||
         (engine.sound.wavePlayer.repeat && ReadVoiceStatus(engine.sound.mixer, kWavePlayerVoice).hasSound);
}

void StopVoiceOnClick(Engine& engine) {
  WavePlayer& player = engine.sound.wavePlayer;
  if (!player.clickStopsVoice) return;
  player.clickStopsVoice = false;
  StopWave(engine);
}

void PlayVoiceShortcut(Engine& engine, std::string_view file, bool onChannel) {
  if (onChannel) {
    LoadChannel(engine, 0, file, ChannelPlay::Once, true);
    return;
  }
  engine.sound.wavePlayer.clickStopsVoice = true;
  PlayWave(engine, file, false);
}

void PlaySystemSound(Engine& engine, std::string_view file, bool loop) {
  if (!engine.sound.channelTable.started) {
    PlayWave(engine, file, loop);
    return;
  }
  LoadChannel(engine, 10, file, loop ? ChannelPlay::Loop : ChannelPlay::Once, true);
}

bool VoicePlaying(Engine& engine) {
  Mixer& mixer = engine.sound.mixer;
  const VoiceStatus wave = ReadVoiceStatus(mixer, kWavePlayerVoice);
  if (wave.playing && !engine.sound.wavePlayer.repeat) return true;
  const ChannelState& voice = engine.sound.channelTable.channels[0];
  if (!voice.playing || voice.loop) return false;
  // A channel without a sound never ends by itself: nothing is heard, so nothing is waited for.
  if (!voice.loaded) return false;
  // The end is awaited for up to 10 ms; an ended voice is released. This runs
  // inside a wait's pass: the window's events are collected meanwhile and the
  // wait hands them out right after, so that it judges each itself.
  const uint32_t start = engine.platform.now();
  for (int waited = 0; waited < 10; ++waited) {
    if (ReadVoiceStatus(mixer, 0).ended) {
      StopChannel(engine, 0);
      return false;
    }
    SleepUntil(engine, start + uint32_t(waited) + 1);
  }
  if (ReadVoiceStatus(mixer, 0).ended) {
    StopChannel(engine, 0);
    return false;
  }
  return true;
}
