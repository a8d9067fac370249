#pragma once
// The media operations the engine core calls. Sound and video are not built
// yet: these do the neutral thing.
#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

struct MusicState {
  int32_t cdTrack = -1; // -1: none
  bool cdRepeat = false;
  bool midiRepeat = false;
  bool waveRepeat = false;
  bool streamedRepeat = false;
  std::string midiName;
  std::string waveName;
  std::string streamedName;
  int32_t cdFadeTime = 0;
  int32_t mp3FadeTime = 0;
};

void StopCdMusic(Engine& engine);
void StopMidi(Engine& engine);
void StopWave(Engine& engine);
void StopChannel(Engine& engine, int channel);
void StopStreamed(Engine& engine);
void StopVideo(Engine& engine);
void CloseCd(Engine& engine);
void ReleaseSoundDevices(Engine& engine);
// Plays file on sound-effect channel (0 is the voice).
void PlayOnChannel(Engine& engine, int channel, std::string_view file);
// Plays one of the engine's interface sounds (choice, menu and click voices) once, or looping.
void PlaySystemSound(Engine& engine, std::string_view file, bool loop = false);
// Plays file through the wave player.
void PlayWave(Engine& engine, std::string_view file);
// Plays CD track (1-99) again, as when the player switches CD audio back on.
void PlayCdTrack(Engine& engine, int32_t track);
// The window timer's 100 ms tick: repeats looping MIDI, streamed music and waves.
void OnMusicTimer(Engine& engine);
// Whether a voice still plays: a non-looping wave of the wave player, or a
// non-looping sound on channel 0 (an ended one is released).
bool VoicePlaying(Engine& engine);
