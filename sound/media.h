#pragma once
// The media operations the engine core calls. The sound channels, the wave
// player, streamed music, MIDI, CD audio and video are real.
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
// Ends a video that plays: off the mixer, its extracted file deleted, the game shown again.
void StopVideo(Engine& engine);
void CloseCd(Engine& engine);
void ReleaseSoundDevices(Engine& engine);
// The voice shortcuts: "dv" and a name plays the file on channel 0, "v" and a
// name through the wave player, stopped by the next left-button release.
void PlayVoiceShortcut(Engine& engine, std::string_view file, bool onChannel);
// The window's left-button release: stops a `v` voice that still plays.
void StopVoiceOnClick(Engine& engine);
// Plays one of the engine's interface sounds (choice, menu and click voices) once, or looping.
void PlaySystemSound(Engine& engine, std::string_view file, bool loop = false);
// Plays file through the wave player (stopping what it played), once or
// repeated from the window timer.
void PlayWave(Engine& engine, std::string_view file, bool loop);
// Plays a CD track once or repeated (0 stops the CD music).
void PlayCdMusic(Engine& engine, int32_t track, bool repeat);
// Plays CD track (1-99; past the last track, the last) from its start.
void PlayCdTrack(Engine& engine, int32_t track);
// The window timer's 100 ms tick: repeats looping MIDI, streamed music, CD tracks and waves.
void OnMusicTimer(Engine& engine);
// Whether a tick of the window timer may find anything to do: a repeated
// piece that plays, a CD track whose end is not reported yet, a looping wave.
bool MusicTimerHasWork(Engine& engine);
// Whether a voice still plays: a non-looping wave of the wave player, or a
// non-looping sound on channel 0 (an ended one is released).
bool VoicePlaying(Engine& engine);
