#pragma once
// The software mixer: every source is a fully decoded sound (16-bit stereo at
// the output rate) on a voice, or a rendered stream (music decoded as it
// plays); the platform's audio stream pulls their sum. The engine changes
// voices on the main thread and the stream pulls on the audio thread: both go
// through the lock, held only for short moves. Streams are decoded on the
// main thread only, into a ring the pull reads; a pull on the main thread
// itself (the headless clock) tops the rings up first, so its mix never
// depends on when the engine last filled them.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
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

// A source rendered as it plays (streamed music, MIDI, CD tracks, a video's sound): render
// fills up to frameCount frames and returns how many; fewer means its end.
// The source belongs to its player, which detaches it before letting it go;
// only the main thread calls render.
using RenderFrames = size_t (*)(void* source, int16_t* out, size_t frameCount);
// Puts a looping source back at its start; false when it cannot be.
using RewindSource = bool (*)(void* source);

// Frames a stream keeps decoded ahead of the pull: about 370 ms.
constexpr size_t kStreamRingFrames = 16384;

struct MixerStream {
  RenderFrames render = nullptr;
  void* source = nullptr;
  int32_t gain = kUnityGain;
  bool playing = false;
  bool ended = false; // played to its end (set by the pull)
  // Decoded frames waiting for the pull: written by the main thread, read by the pull.
  std::vector<int16_t> ring = std::vector<int16_t>(kStreamRingFrames * 2);
  std::atomic<uint64_t> written{0}; // frames put into the ring since the source was attached
  std::atomic<uint64_t> taken{0};   // frames the pull took
  std::atomic<bool> drained{false}; // render gave its last frame
  // Set for a looping source: at its end it is rewound and goes on in the
  // same fill, so that its next pass follows its last frame at once.
  RewindSource rewind = nullptr;
  uint64_t passStart = 0; // `written` when the source last started (owner thread only)
};

constexpr int kStreamedMusicSlot = 0;
constexpr int kMidiSlot = 1;
constexpr int kCdSlot = 2;
constexpr int kVideoSlot = 3; // the sound of the video that plays

struct Mixer {
  std::mutex lock;
  std::thread::id owner; // the thread that attaches streams and decodes them
  std::array<MixerVoice, kMixerVoices> voices;
  std::array<MixerStream, 4> streams;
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
// With rewind the source loops without a gap and never ends by itself (a
// source that gives no frame after a rewind ends there).
void SetMixerStream(Mixer& mixer, int slot, RenderFrames render, void* source, RewindSource rewind = nullptr);
void SetStreamGain(Mixer& mixer, int slot, int32_t gain);
// Whether the slot's source rendered to its end.
bool MixerStreamEnded(Mixer& mixer, int slot);
// Main thread: decodes ahead into the rings of the attached streams until they
// are full or their sources end. Cheap when they are full; allocation-free.
void FillMixerStreams(Mixer& mixer);

struct VoiceStatus {
  bool hasSound = false;
  bool playing = false;
  bool loop = false;
  bool ended = false;
};
VoiceStatus ReadVoiceStatus(Mixer& mixer, int voice);
