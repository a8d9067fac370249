#pragma once
// The software mixer: every source is a fully decoded sound (16-bit stereo at
// the output rate) on a voice; the platform's audio stream pulls their sum.
// The engine changes voices on the main thread and the stream pulls on the
// audio thread: both go through the lock, held only for short moves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Voices 0-49 are the sound channels, 50 the wave player.
constexpr int kChannelCount = 50;
constexpr int kWavePlayerVoice = 50;
constexpr int kMixerVoices = 51;
// Gains are fixed-point with 16 fraction bits.
constexpr int32_t kUnityGain = 1 << 16;

struct MixerVoice {
  std::vector<int16_t> samples; // interleaved stereo frames
  size_t frame = 0;             // the next frame to play
  int32_t gain = kUnityGain;
  bool playing = false;
  bool loop = false;
  bool ended = false; // played to its end by itself (set by the stream)
};

// A source rendered as the stream pulls it (streamed music, MIDI): render
// fills up to frameCount frames and returns how many; fewer means its end.
// The source belongs to its player, which detaches it before letting it go.
using RenderFrames = size_t (*)(void* source, int16_t* out, size_t frameCount);

struct MixerStream {
  RenderFrames render = nullptr;
  void* source = nullptr;
  int32_t gain = kUnityGain;
  bool playing = false;
  bool ended = false; // rendered to its end (set by the stream)
};

constexpr int kStreamedMusicSlot = 0;
constexpr int kMidiSlot = 1;
constexpr int kCdSlot = 2;

struct Mixer {
  std::mutex lock;
  std::array<MixerVoice, kMixerVoices> voices;
  std::array<MixerStream, 3> streams;
};

// The gain of an attenuation 0 (full) ... 100 (silence): -0.25 dB per step,
// and nothing at 100.
int32_t GainForAttenuation(int32_t attenuation);

// Sums the playing voices into frameCount frames of out, saturating at the
// 16-bit limits, and moves them on. Allocation-free; takes the lock.
void MixFrames(Mixer& mixer, int16_t* out, size_t frameCount);
// MixFrames for the platform's stream (context is the Mixer).
void PullMix(void* mixer, int16_t* out, size_t frameCount);

// Main-thread changes. Loading a sound stops the voice and puts it at its start.
void SetVoiceSound(Mixer& mixer, int voice, std::vector<int16_t>&& samples);
// Plays from the current position (a voice that ended is at its start again).
void StartVoice(Mixer& mixer, int voice, bool loop);
// Stops the voice and frees its sound.
void ClearVoice(Mixer& mixer, int voice);
void SetVoiceGain(Mixer& mixer, int voice, int32_t gain);

// Attaches (and plays) a rendered source in a slot, or detaches it (nullptr).
void SetMixerStream(Mixer& mixer, int slot, RenderFrames render, void* source);
void SetStreamGain(Mixer& mixer, int slot, int32_t gain);
// Whether the slot's source rendered to its end.
bool MixerStreamEnded(Mixer& mixer, int slot);

struct VoiceStatus {
  bool hasSound = false;
  bool playing = false;
  bool loop = false;
  bool ended = false;
};
VoiceStatus ReadVoiceStatus(Mixer& mixer, int voice);
