// The SDL audio device for the engine's mix, with a silent fallback.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

namespace {

// About 23 ms of audio per callback: short enough for prompt sound effects.
constexpr Uint16 kDeviceFrames = 1024;

void DeviceCallback(void* userdata, Uint8* stream, int length) {
  const SdlAudio& audio = *static_cast<const SdlAudio*>(userdata);
  audio.pull(audio.context, reinterpret_cast<int16_t*>(stream),
             static_cast<size_t>(length) / (sizeof(int16_t) * kAudioChannels));
}

void StartSilentSink(SdlAudio& audio, const char* reason) {
  if (!audio.reported) {
    std::fprintf(stderr, "orvn: no sound device (%s); playing on without sound\n", reason);
    audio.reported = true;
  }
  audio.silent = true;
  audio.silentSink = ClockedAudioSink{};
  audio.silentSink.pull = audio.pull;
  audio.silentSink.context = audio.context;
  audio.silentStart = std::chrono::steady_clock::now();
}

// The ALSA library prints its own lines on standard error when it finds no
// card; the one line of StartSilentSink says it already. When SDL's audio
// driver has loaded the library, its messages are silenced.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaLibrary() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(IgnoreAlsaMessage);
  dlclose(alsa);
}

} // namespace

void OpenSdlAudio(SdlAudio& audio, AudioPull pull, void* context) {
  CloseSdlAudio(audio);
  audio.pull = pull;
  audio.context = context;
  if (!audio.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      StartSilentSink(audio, SDL_GetError());
      return;
    }
    audio.subsystem = true;
  }
  QuietAlsaLibrary();
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = kAudioChannels;
  want.samples = kDeviceFrames;
  want.callback = DeviceCallback;
  want.userdata = &audio;
  SDL_AudioSpec have{};
  // The mixer's format is fixed: SDL converts to what the card wants.
  audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio.device == 0) {
    StartSilentSink(audio, SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(audio.device, 0);
}

void CloseSdlAudio(SdlAudio& audio) {
  if (audio.device != 0) {
    SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
  }
  audio.silent = false;
  audio.pull = nullptr;
  audio.context = nullptr;
  audio.silentSink.pull = nullptr;
}

void AdvanceSilentAudio(SdlAudio& audio) {
  if (!audio.silent) return;
  const auto elapsed = std::chrono::steady_clock::now() - audio.silentStart;
  AdvanceAudioSink(
      audio.silentSink,
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()), 256);
}
