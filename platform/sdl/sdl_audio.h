#pragma once
// The SDL backend's audio stream: the sound card through SDL's default audio
// device, or, when none opens, a silent sink that still consumes the mix on
// the wall clock (so sounds end on time and waits for voices finish).
#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/clocked_audio_sink.h"
#include "platform/platform.h"

struct SdlAudio {
  uint32_t device = 0;    // the SDL audio device, 0 when none is open
  bool subsystem = false; // SDL's audio subsystem was started by OpenSdlAudio
  bool silent = false;    // no device: the silent sink pulls the mix
  bool reported = false;  // the missing device was reported once on stderr
  AudioPull pull = nullptr;
  void* context = nullptr;
  ClockedAudioSink silentSink;
  std::chrono::steady_clock::time_point silentStart;
};

// Starts pulling the mix: on the device, or silently when none opens (reported once).
void OpenSdlAudio(SdlAudio& audio, AudioPull pull, void* context);
// Stops pulling; returns once the device's callback no longer runs.
void CloseSdlAudio(SdlAudio& audio);
// The silent sink's turn: pulls what the wall clock made due. Cheap when no sink is silent.
void AdvanceSilentAudio(SdlAudio& audio);
