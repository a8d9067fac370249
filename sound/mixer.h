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

struct MusicStream;

// Streamed music: decoded as the stream pulls it. The source belongs to the
// streamed player, which detaches it before letting it go.
struct MixerStream {
  MusicStream* source = nullptr;
  int32_t gain = kUnityGain;
  bool playing = false;
  bool ended = false; // played to the end of its file (set by the stream)
};

struct Mixer {
  std::mutex lock;
  std::array<MixerVoice, kMixerVoices> voices;
  MixerStream stream;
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

// Streamed music: attach (and play) a source, or detach it (nullptr).
void SetMixerStream(Mixer& mixer, MusicStream* source);
void SetStreamGain(Mixer& mixer, int32_t gain);
// Whether the attached stream played to its end.
bool MixerStreamEnded(Mixer& mixer);

struct VoiceStatus {
  bool hasSound = false;
  bool playing = false;
  bool loop = false;
  bool ended = false;
};
VoiceStatus ReadVoiceStatus(Mixer& mixer, int voice);
