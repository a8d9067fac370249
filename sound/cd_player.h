#pragma once
// The CD player. Machines rarely have a CD drive, so a game's CD tracks are
// audio files in its folder: "cd/track01.ogg", "cd/track02.wav", ... (any
// format the sound library reads). Track n plays from the start of its file to
// its end on the player's own mixer line; a game without such files is a
// player whose device failed: silence.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/music_stream.h"

struct Engine;

// The CD volume in the raw range of the CD volume commands (the mixer line's
// unit); 65535 is full volume and maps linearly to unity gain.
constexpr int32_t kCdFullVolume = 65535;
constexpr int kCdMaxTracks = 99;

struct CdPlayer {
  bool open = false;     // the tracks were found
  bool failed = false;   // no tracks: the player is silent
  bool playing = false;  // a track was started and not stopped (it may have ended by itself)
  bool notified = false; // the end of the current track was reported
  int32_t trackCount = 0;
  // Per track (index n-1), the files named cd/trackNN.* in name order: the
  // first one the sound library reads is played.
  std::vector<std::vector<std::string>> trackFiles;
  int32_t volume = kCdFullVolume;
  std::unique_ptr<MusicStream> stream; // the track being played
};

// Finds the tracks of the game folder: the device open, or the failed flag.
void OpenCd(Engine& engine);
// Stops the track; the player stays open.
void StopCd(Engine& engine);
// The gain of a raw CD volume (negative is silence, above full is full).
int32_t CdVolumeGain(int32_t volume);
// The CD line's volume, and setting it (negative becomes 0, above 65535 is 65535).
int32_t GetCdVolume(const Engine& engine);
void SetCdVolume(Engine& engine, int32_t volume);
// At program end: the restore volume, unless it is -1.
void RestoreCdVolumeAtExit(Engine& engine);
// The end of a track, as the window timer finds it: a looping track starts
// again (the mixer repeats it itself; this is for a file that cannot rewind).
void OnCdNotify(Engine& engine);
// The window timer's check for the end of the playing track.
void CheckCdEndOnTimer(Engine& engine);
// The menu's CD switch.
void CdMenuOn(Engine& engine);
void CdMenuOff(Engine& engine);
// Whether a track is heard now (started and not at its end).
bool CdTrackPlaying(Engine& engine);
