// Streamed music (the `mp3` and `bgm` families): one piece decoded as it
// plays, faded out when stopped, repeated by the mixer at its end without a
// gap.
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/wait_core.h"
#include "sound/channels.h"
#include "sound/media.h"
#include "sound/sound_file.h"
#include "sound/streamed_music.h"

namespace {

// -25 hundredths of a decibel per step of attenuation; 100 gives -9999.
int32_t StreamedGain(int32_t attenuation) {
  if (attenuation <= 0) return kUnityGain;
  const double hundredths = attenuation >= 100 ? -9999.0 : -25.0 * attenuation;
  return static_cast<int32_t>(std::lround(kUnityGain * std::pow(10.0, hundredths / 2000.0)));
}

// Lets the player go: off the mixer, the file closed, an extracted file deleted.
void ReleaseStreamed(Engine& engine) {
  StreamedPlayer& player = engine.sound.streamedPlayer;
  player.active = false;
  engine.music.streamedRepeat = false;
  SetMixerStream(engine.sound.mixer, kStreamedMusicSlot, nullptr, nullptr);
  player.stream.reset();
  player.file.reset();
  engine.music.streamedName.clear();
}

// Fades from the current volume to silence, the engine waiting meanwhile on
// the wait core (the window stays alive; a closed window or a reset ends the
// fade at once): steps of one attenuation, doubled in size and length when a
// step falls behind.
void FadeStreamed(Engine& engine) {
  const int32_t base = engine.volumes.bgm;
  int32_t delay = base >= 100 ? 10 : engine.music.mp3FadeTime / (100 - base);
  int32_t stride = 1;
  for (int32_t a = base; a < 100 && !WaitInterrupted(engine); a += stride) {
    const uint32_t began = engine.platform.now();
    SetStreamedVolume(engine, a);
    const int32_t spent = static_cast<int32_t>(engine.platform.now() - began);
    WaitUntil(engine, began + static_cast<uint32_t>(std::max(spent + 1, delay)));
    if (static_cast<int32_t>(engine.platform.now() - began) > delay) {
      stride *= 2;
      delay *= 2;
    }
  }
  SetStreamedVolume(engine, base);
}

} // namespace

void PlayStreamed(Engine& engine, std::string_view file, bool repeat) {
  StopStreamed(engine);
  engine.music.streamedRepeat = false;
  if (file.empty()) return;
  engine.music.streamedName = std::string(file);
  auto located = std::make_unique<SoundFile>();
  if (!LocateMediaFile(engine, file, engine.pictureLoadSettings.noLoadError, *located)) return;
  StreamedPlayer& player = engine.sound.streamedPlayer;
  player.file = std::move(located);
  auto stream = std::make_unique<MusicStream>();
  // A file that cannot be decoded is silence, with no message.
  if (OpenMusicStream(*stream, player.file->path)) player.stream = std::move(stream);
  player.active = true;
  SetStreamedVolume(engine, engine.volumes.bgm);
  OpenAudioStream(engine);
  if (player.stream)
    SetMixerStream(engine.sound.mixer, kStreamedMusicSlot, RenderMusicStream, player.stream.get(),
                   repeat ? RewindMusicStream : nullptr);
  engine.music.streamedRepeat = repeat;
}

void SetStreamedVolume(Engine& engine, int32_t attenuation) {
  engine.volumes.bgm = attenuation;
  if (engine.sound.streamedPlayer.active)
    SetStreamGain(engine.sound.mixer, kStreamedMusicSlot, StreamedGain(attenuation));
}

void StopStreamed(Engine& engine) {
  if (engine.music.streamedName.empty() || !engine.sound.streamedPlayer.active) return;
  if (engine.music.mp3FadeTime > 0) FadeStreamed(engine);
  ReleaseStreamed(engine);
}

void RepeatStreamedOnTimer(Engine& engine) {
  if (!engine.music.streamedRepeat || !engine.sound.streamedPlayer.active) return;
  if (!MixerStreamEnded(engine.sound.mixer, kStreamedMusicSlot)) return;
  // The piece starts again from its file, without a fade.
  const std::string name = engine.music.streamedName;
  const int32_t fade = engine.music.mp3FadeTime;
  engine.music.mp3FadeTime = 0;
  PlayStreamed(engine, name, true);
  engine.music.mp3FadeTime = fade;
}
