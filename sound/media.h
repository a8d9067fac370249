#pragma once
// The media operations the engine core calls. Sound and video are not built
// yet: these do the neutral thing.
#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

struct MusicState {
  int32_t cdTrack = -1;  // -1: none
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
// Plays file through the wave player.
void PlayWave(Engine& engine, std::string_view file);
// Whether a voice still plays: a non-looping wave of the wave player, or a
// non-looping sound on channel 0 (an ended one is released).
bool VoicePlaying(Engine& engine);
// Plays an interface sound once (the click voices, the menu voices).
void PlaySystemSound(Engine& engine, std::string_view file);
