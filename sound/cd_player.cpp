// The CD player: tracks as audio files of the game's "cd" folder, played on
// the mixer's CD line at the CD volume, repeated by the mixer at their end
// without a gap, faded out on the engine clock when stopped.
#include "sound/cd_player.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/engine.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "platform/file_resolver.h"
#include "sound/channels.h"
#include "sound/media.h"

namespace fs = std::filesystem;

namespace {

// The track number of a file named trackNN.EXT (any letter case, a non-empty
// extension), or 0.
int TrackNumberOf(const std::string& name) {
  if (name.size() < 9) return 0;
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.compare(0, 5, "track") != 0 || lower[7] != '.' || lower.size() == 8) return 0;
  if (lower[5] < '0' || lower[5] > '9' || lower[6] < '0' || lower[6] > '9') return 0;
  return (lower[5] - '0') * 10 + (lower[6] - '0');
}

// The tracks of the game's "cd" folder; empty when it has none.
std::vector<std::vector<std::string>> FindTrackFiles(const std::string& gameFolder) {
  std::vector<std::vector<std::string>> tracks;
  const std::string folder = ResolveGameFile(gameFolder, "cd");
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return tracks;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const int track = TrackNumberOf(it->path().filename().string());
    std::error_code typeError;
    if (track < 1 || !fs::is_regular_file(it->path(), typeError)) continue;
    if (tracks.size() < size_t(track)) tracks.resize(size_t(track));
    tracks[size_t(track - 1)].push_back(it->path().string());
  }
  for (std::vector<std::string>& files : tracks)
    std::sort(files.begin(), files.end());
  return tracks;
}

void ApplyCdGain(Engine& engine) {
  SetStreamGain(engine.sound.mixer, kCdSlot, CdVolumeGain(engine.sound.cdPlayer.volume));
}

// Stops the track from the fade's last step on, the volume put back. The
// steps wait on the wait core, so the window stays alive meanwhile; a closed
// window or a reset ends the fade at once.
void FadeOutCd(Engine& engine) {
  const int32_t base = GetCdVolume(engine);
  const uint32_t step = uint32_t(std::max(engine.music.cdFadeTime / 100, 1));
  int64_t running = int64_t{base} * 99;
  for (int k = 99; k >= 1 && !WaitInterrupted(engine); --k) {
    const uint32_t began = engine.platform.now();
    SetCdVolume(engine, int32_t(running / 100));
    running -= base;
    const uint32_t spent = engine.platform.now() - began;
    WaitUntil(engine, began + (spent < step ? step : spent + 1));
  }
  StopCd(engine);
  SetCdVolume(engine, base);
}

} // namespace

int32_t CdVolumeGain(int32_t volume) {
  const int64_t v = std::clamp(volume, 0, kCdFullVolume);
  return int32_t((v * kUnityGain + kCdFullVolume / 2) / kCdFullVolume);
}

void OpenCd(Engine& engine) {
  CdPlayer& cd = engine.sound.cdPlayer;
  cd.failed = false;
  if (!engine.soundSettings.cdOn) return;
  if (cd.open) CloseCd(engine);
  // The chosen drive is remembered, but the tracks always come from the game folder.
  cd.trackFiles = FindTrackFiles(engine.life.gameFolder);
  cd.trackCount = int32_t(std::min<size_t>(cd.trackFiles.size(), kCdMaxTracks));
  if (cd.trackCount == 0) {
    cd.failed = true;
    return;
  }
  cd.open = true;
}

void PlayCdTrack(Engine& engine, int32_t track) {
  CdPlayer& cd = engine.sound.cdPlayer;
  if (!engine.soundSettings.cdOn) return;
  if (!cd.open) OpenCd(engine);
  if (cd.failed || !cd.open) return;
  if (cd.playing) StopCd(engine);
  if (track < 1) return;
  track = std::min(track, cd.trackCount);
  auto stream = std::make_unique<MusicStream>();
  bool opened = false;
  for (const std::string& path : cd.trackFiles[size_t(track - 1)])
    if ((opened = OpenMusicStream(*stream, path))) break;
  if (!opened) {
    // A disc that cannot play the track it says it has: the device's play error.
    char message[64];
    std::snprintf(message, sizeof message, "トラック%dを再生できません。", track);
    ScriptFail(engine, "CD-DA再生エラー", message);
  }
  OpenAudioStream(engine);
  cd.stream = std::move(stream);
  ApplyCdGain(engine);
  SetMixerStream(engine.sound.mixer, kCdSlot, RenderMusicStream, cd.stream.get(),
                 engine.music.cdRepeat ? RewindMusicStream : nullptr);
  cd.playing = true;
  cd.notified = false;
}

void StopCd(Engine& engine) {
  CdPlayer& cd = engine.sound.cdPlayer;
  if (!engine.soundSettings.cdOn || !cd.open || !cd.playing) return;
  cd.playing = false;
  SetMixerStream(engine.sound.mixer, kCdSlot, nullptr, nullptr);
  cd.stream.reset();
}

void CloseCd(Engine& engine) {
  CdPlayer& cd = engine.sound.cdPlayer;
  if (!engine.soundSettings.cdOn || !cd.open) return;
  if (cd.playing) StopCd(engine);
  cd.open = false;
  cd.trackFiles.clear();
  cd.trackCount = 0;
}

bool CdTrackPlaying(Engine& engine) {
  const CdPlayer& cd = engine.sound.cdPlayer;
  return cd.playing && cd.stream && !MixerStreamEnded(engine.sound.mixer, kCdSlot);
}

void PlayCdMusic(Engine& engine, int32_t track, bool repeat) {
  MusicState& music = engine.music;
  // Track 0, and what lies below it, stops the CD music.
  if (track <= 0) {
    StopCdMusic(engine);
    return;
  }
  if (track == music.cdTrack && CdTrackPlaying(engine)) return;
  StopCdMusic(engine);
  music.cdTrack = track;
  music.cdRepeat = repeat;
  PlayCdTrack(engine, track);
}

void StopCdMusic(Engine& engine) {
  MusicState& music = engine.music;
  if (music.cdTrack == -1) return;
  // A track that is not heard (ended, or the player off) stops without a fade's wait.
  if (music.cdFadeTime <= 0 || engine.life.cdFadeOff || !CdTrackPlaying(engine)) {
    StopCd(engine);
    music.cdTrack = -1;
    return;
  }
  music.cdTrack = -1;
  FadeOutCd(engine);
}

int32_t GetCdVolume(const Engine& engine) { return engine.sound.cdPlayer.volume; }

void SetCdVolume(Engine& engine, int32_t volume) {
  engine.sound.cdPlayer.volume = std::clamp(volume, 0, kCdFullVolume);
  ApplyCdGain(engine);
}

void RestoreCdVolumeAtExit(Engine& engine) {
  if (engine.sound.cdRestoreVolume != -1) SetCdVolume(engine, engine.sound.cdRestoreVolume);
}

void OnCdNotify(Engine& engine) {
  MusicState& music = engine.music;
  if (!music.cdRepeat || music.cdTrack == -1) return;
  const int32_t fade = music.cdFadeTime;
  music.cdFadeTime = 0;
  const int32_t track = music.cdTrack;
  music.cdTrack = 9999;
  PlayCdMusic(engine, track, true);
  music.cdFadeTime = fade;
}

void CheckCdEndOnTimer(Engine& engine) {
  CdPlayer& cd = engine.sound.cdPlayer;
  if (!cd.playing || cd.notified || !MixerStreamEnded(engine.sound.mixer, kCdSlot)) return;
  cd.notified = true;
  OnCdNotify(engine);
}

void CdMenuOff(Engine& engine) {
  StopCd(engine);
  CloseCd(engine);
  engine.soundSettings.cdOn = false;
}

void CdMenuOn(Engine& engine) {
  if (engine.soundSettings.cdOn) return;
  engine.soundSettings.cdOn = true;
  if (engine.music.cdTrack > 0) PlayCdMusic(engine, engine.music.cdTrack, engine.music.cdRepeat);
}
