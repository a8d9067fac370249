#pragma once
// An audio output without a sound card: it pulls the engine's mix as a clock
// advances (the headless virtual clock, or the wall clock when no device
// opens) and can capture what it pulled as a WAV file. Deterministic: the
// frames pulled depend only on the times it is advanced to.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "platform/platform.h"

// The most seconds of sound a WAV file can hold (its sizes are 32-bit).
constexpr uint32_t kLongestCaptureSeconds = (0xFFFFFFFFu - 36) / (kAudioRate * 2 * kAudioChannels);

struct ClockedAudioSink {
  AudioPull pull = nullptr; // nullptr: silence
  void* context = nullptr;
  uint64_t framesDone = 0; // frames since the clock's zero
  std::unique_ptr<AtomicFile> capture;
  std::string capturePath;
  uint64_t capturedFrames = 0;
  uint64_t captureLimitFrames = 0; // the capture stops here, with a notice on standard error
  bool captureStopped = false;
};

// Pulls every frame due by elapsedNs since the clock's zero (silence while no
// pull is set). Fewer than minFrames due are left for a later call, so that a
// caller advancing in tiny steps pulls in reasonable pieces.
void AdvanceAudioSink(ClockedAudioSink& sink, uint64_t elapsedNs, uint64_t minFrames = 1);
// Starts capturing into a WAV file at path (written through the atomic writer
// when FinishAudioCapture commits it), for at most maxSeconds of sound (held
// to kLongestCaptureSeconds): later frames still play, and are not written.
// False when the file cannot be made.
bool StartAudioCapture(ClockedAudioSink& sink, const std::string& path,
                       uint32_t maxSeconds = kLongestCaptureSeconds);
// Writes the WAV header and commits the capture. False (error set) when it fails.
bool FinishAudioCapture(ClockedAudioSink& sink, std::string& error);
// The 44-byte header of a 16-bit stereo PCM WAV file at kAudioRate holding frames.
std::string WavHeader(uint64_t frames);
