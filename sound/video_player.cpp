// The video player: one loop that keeps the window alive by handing out one
// message a pass, shows every picture at its time on the engine clock and
// ends at the video's end, at a left click when allowed, or when stopped.
#include "sound/video_player.h"

#include <algorithm>

#include "core/engine.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "graphics/screen.h"
#include "sound/channels.h"
#include "sound/media.h"

namespace {

// Sound decoded ahead of the stream: the longest pass of the loop is far shorter.
constexpr size_t kSoundAheadFrames = kAudioRate;
// The loop looks at the window at least this often.
constexpr uint32_t kLongestPassMs = 50;

uint32_t PlayerClock(Engine& engine) {
  const VideoPlayer& player = engine.sound.videoPlayer;
  return (player.paused ? player.pausedAt : engine.platform.now()) - player.startedAt;
}

void ShowPicture(Engine& engine) {
  VideoPlayer& player = engine.sound.videoPlayer;
  if (!player.decoder || !engine.window.created || engine.window.destroyed) return;
  // Until its first picture (or with sound alone) the window keeps what it showed.
  if (VideoPicturesShown(*player.decoder) == 0) return;
  engine.platform.presentVideoFrame(VideoPicture(*player.decoder));
}

void AttachSound(Engine& engine) {
  VideoPlayer& player = engine.sound.videoPlayer;
  if (!player.decoder || !VideoHasSound(*player.decoder)) return;
  OpenAudioStream(engine);
  SetStreamGain(engine.sound.mixer, kVideoSlot, kUnityGain);
  SetMixerStream(engine.sound.mixer, kVideoSlot, RenderVideoSound, player.decoder.get());
}

[[noreturn]] void ReportOpenFailure(Engine& engine, const VideoOpenResult& opened) {
  const char* caption = opened.error == VideoOpenError::CannotOpen  ? "AVI Error 1"
                        : opened.error == VideoOpenError::NoPicture ? "AVI Error 2"
                                                                    : "AVI Error 3";
  ScriptFail(engine, caption, opened.reason.c_str());
}

} // namespace

void PlayVideo(Engine& engine, std::string_view name, bool skippable, VideoErrors errors) {
  StopVideo(engine);
  auto file = std::make_unique<SoundFile>();
  if (!LocateMediaFile(engine, name, engine.pictureLoadSettings.noLoadError, *file)) return;
  // mpegplay renders whatever the file holds, a sound alone too.
  VideoOpenResult opened = OpenVideoDecoder(file->path, engine.window.screenWidth, engine.window.screenHeight,
                                            errors == VideoErrors::Silent);
  if (opened.error != VideoOpenError::None) {
    if (errors == VideoErrors::Reported) ReportOpenFailure(engine, opened);
    return; // the extracted file goes with `file`
  }
  VideoPlayer& player = engine.sound.videoPlayer;
  player.file = std::move(file);
  player.decoder = std::move(opened.decoder);
  player.graphActive = errors == VideoErrors::Silent;
  player.paused = false;
  FillVideoSound(*player.decoder, kSoundAheadFrames);
  AttachSound(engine);
  player.playing = true;
  player.startedAt = engine.platform.now();
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, false, false, true},
      [&] {
        const uint32_t at = PlayerClock(engine);
        if (!player.paused) {
          FillVideoSound(*player.decoder, kSoundAheadFrames);
          if (AdvanceVideo(*player.decoder, at)) ShowPicture(engine);
        }
        return false;
      },
      [&](const Message* m) {
        if (m) return false;
        // The message may have stopped the player (a load, the window's close).
        if (!player.playing) return true;
        // The click flag is not cleared first: a click made before the video ends it at once.
        if (skippable && engine.input.leftClick) return true;
        return !player.paused && VideoFinished(*player.decoder, PlayerClock(engine));
      },
      [&](uint32_t& sleep) {
        sleep =
            std::clamp<uint32_t>(VideoNextPictureIn(*player.decoder, PlayerClock(engine)), 1, kLongestPassMs);
        return false;
      });
  StopVideo(engine);
}

void StopVideo(Engine& engine) {
  VideoPlayer& player = engine.sound.videoPlayer;
  const bool wasPlaying = player.playing;
  // Off the mixer before the decoder goes: the stream reads its ring.
  SetMixerStream(engine.sound.mixer, kVideoSlot, nullptr, nullptr);
  player.decoder.reset();
  player.file.reset();
  player.playing = false;
  player.graphActive = false;
  player.paused = false;
  // The window shows the game again.
  if (wasPlaying) PresentWholeDisplay(engine);
}

void RepaintVideo(Engine& engine) { ShowPicture(engine); }

void PauseVideo(Engine& engine) {
  VideoPlayer& player = engine.sound.videoPlayer;
  if (!player.playing || player.paused) return;
  player.paused = true;
  player.pausedAt = engine.platform.now();
  SetMixerStream(engine.sound.mixer, kVideoSlot, nullptr, nullptr);
}

void ResumeVideo(Engine& engine) {
  VideoPlayer& player = engine.sound.videoPlayer;
  if (!player.playing || !player.paused) return;
  player.startedAt += engine.platform.now() - player.pausedAt;
  player.paused = false;
  AttachSound(engine);
  ShowPicture(engine);
}
