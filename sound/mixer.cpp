// The software mixer: sums the playing voices with their gains into the
// output stream.
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// Frames mixed per pass, summed in 32 bits on the stack.
constexpr size_t kMixChunk = 256;

// Adds frames of one voice to acc from its position, and moves it on:
// around to the start when it loops, else to the end and stopped.
void AddVoice(MixerVoice& v, int32_t* acc, size_t frames) {
  const size_t total = v.samples.size() / 2;
  size_t done = 0;
  while (done < frames) {
    if (v.frame >= total) {
      if (v.loop && total > 0) {
        v.frame = 0;
      } else {
        v.playing = false;
        v.ended = true;
        v.frame = 0;
        return;
      }
    }
    const size_t n = std::min(frames - done, total - v.frame);
    const int16_t* src = v.samples.data() + v.frame * 2;
    int32_t* dst = acc + done * 2;
    const int32_t gain = v.gain;
    if (gain == kUnityGain) {
      for (size_t i = 0; i < n * 2; ++i)
        dst[i] += src[i];
    } else if (gain != 0) {
      // Rounded to the nearest step: (s * g + half) >> 16.
      for (size_t i = 0; i < n * 2; ++i)
        dst[i] += (src[i] * gain + 0x8000) >> 16;
    }
    v.frame += n;
    done += n;
  }
  // A sound that ends exactly at the chunk's end is found ended now, not a chunk later.
  if (v.frame >= total && !v.loop) {
    v.playing = false;
    v.ended = true;
    v.frame = 0;
  }
}

// Frames decoded per call of a source's render.
constexpr size_t kFillChunk = 512;

// Decodes into the ring until it is full or the source ends. Runs on the
// owner thread only, with or without the lock.
void FillStream(MixerStream& stream) {
  if (!stream.render || !stream.source || stream.drained.load(std::memory_order_relaxed)) return;
  int16_t decoded[kFillChunk * 2];
  for (;;) {
    const uint64_t written = stream.written.load(std::memory_order_relaxed);
    const uint64_t room = kStreamRingFrames - (written - stream.taken.load(std::memory_order_acquire));
    if (room == 0) return;
    const size_t want = size_t(std::min<uint64_t>(room, kFillChunk));
    const size_t got = stream.render(stream.source, decoded, want);
    const size_t at = size_t(written % kStreamRingFrames);
    const size_t first = std::min(got, kStreamRingFrames - at);
    std::copy_n(decoded, first * 2, stream.ring.data() + at * 2);
    std::copy_n(decoded + first * 2, (got - first) * 2, stream.ring.data());
    stream.written.store(written + got, std::memory_order_release);
    if (got < want) {
      // A looping source starts its next pass right after its last frame.
      const uint64_t end = written + got;
      if (stream.rewind && end > stream.passStart && stream.rewind(stream.source)) {
        stream.passStart = end;
        continue;
      }
      stream.drained.store(true, std::memory_order_release);
      return;
    }
  }
}

// Adds frames of a stream from its ring; at its end it stops. Frames the
// ring lacks before the end (the main thread fell behind) are silence.
void AddStream(MixerStream& stream, int32_t* acc, size_t frames, bool onOwner) {
  if (onOwner) FillStream(stream);
  const uint64_t taken = stream.taken.load(std::memory_order_relaxed);
  const bool drained = stream.drained.load(std::memory_order_acquire);
  const uint64_t ready = stream.written.load(std::memory_order_acquire) - taken;
  const size_t n = size_t(std::min<uint64_t>(ready, frames));
  const int32_t gain = stream.gain;
  const size_t at = size_t(taken % kStreamRingFrames);
  for (size_t i = 0; i < n; ++i) {
    const int16_t* frame = stream.ring.data() + ((at + i) % kStreamRingFrames) * 2;
    acc[i * 2] += (frame[0] * gain + 0x8000) >> 16;
    acc[i * 2 + 1] += (frame[1] * gain + 0x8000) >> 16;
  }
  stream.taken.store(taken + n, std::memory_order_release);
  if (n < frames && drained && n == ready) {
    stream.playing = false;
    stream.ended = true;
  }
}

} // namespace

int32_t GainForAttenuation(int32_t attenuation) {
  if (attenuation >= 100) return 0;
  if (attenuation <= 0) return kUnityGain;
  // -25 hundredths of a decibel per step: 10^(-25a / 2000).
  return static_cast<int32_t>(std::lround(kUnityGain * std::pow(10.0, -attenuation / 80.0)));
}

void MixFrames(Mixer& mixer, int16_t* out, size_t frameCount) {
  int32_t acc[kMixChunk * 2];
  std::lock_guard<std::mutex> hold(mixer.lock);
  const bool onOwner = std::this_thread::get_id() == mixer.owner;
  while (frameCount > 0) {
    const size_t frames = std::min(frameCount, kMixChunk);
    std::fill(acc, acc + frames * 2, 0);
    for (MixerVoice& v : mixer.voices)
      if (v.playing) AddVoice(v, acc, frames);
    for (MixerStream& stream : mixer.streams)
      if (stream.playing && stream.source) AddStream(stream, acc, frames, onOwner);
    for (size_t i = 0; i < frames * 2; ++i)
      out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
    out += frames * 2;
    frameCount -= frames;
  }
}

void PullMix(void* mixer, int16_t* out, size_t frameCount) {
  MixFrames(*static_cast<Mixer*>(mixer), out, frameCount);
}

void SetVoiceSound(Mixer& mixer, int voice, std::vector<int16_t>&& samples) {
  std::vector<int16_t> old;
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    MixerVoice& v = mixer.voices[static_cast<size_t>(voice)];
    old.swap(v.samples);
    v.samples.swap(samples);
    v.frame = 0;
    v.playing = false;
    v.loop = false;
    v.ended = false;
  }
  // The old sound is freed outside the lock, so the stream never waits for it.
}

void StartVoice(Mixer& mixer, int voice, bool loop) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice& v = mixer.voices[static_cast<size_t>(voice)];
  v.loop = loop;
  v.ended = false;
  v.playing = true;
}

void ClearVoice(Mixer& mixer, int voice) {
  std::vector<int16_t> old;
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    MixerVoice& v = mixer.voices[static_cast<size_t>(voice)];
    old.swap(v.samples);
    v.frame = 0;
    v.playing = false;
    v.loop = false;
    v.ended = false;
  }
}

void SetVoiceGain(Mixer& mixer, int voice, int32_t gain) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  mixer.voices[static_cast<size_t>(voice)].gain = gain;
}

VoiceStatus ReadVoiceStatus(Mixer& mixer, int voice) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  const MixerVoice& v = mixer.voices[static_cast<size_t>(voice)];
  return {!v.samples.empty(), v.playing, v.loop, v.ended};
}

void SetMixerStream(Mixer& mixer, int slot, RenderFrames render, void* source, RewindSource rewind) {
  MixerStream& stream = mixer.streams[static_cast<size_t>(slot)];
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.owner = std::this_thread::get_id();
    stream.render = render;
    stream.source = source;
    stream.rewind = rewind;
    stream.passStart = 0;
    stream.playing = source != nullptr && render != nullptr;
    stream.ended = false;
    stream.written.store(0, std::memory_order_relaxed);
    stream.taken.store(0, std::memory_order_relaxed);
    stream.drained.store(false, std::memory_order_relaxed);
  }
  // Decoded ahead at once, so that the pull has frames before the engine next fills.
  FillStream(stream);
}

void SetStreamGain(Mixer& mixer, int slot, int32_t gain) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  mixer.streams[static_cast<size_t>(slot)].gain = gain;
}

void FillMixerStreams(Mixer& mixer) {
  if (std::this_thread::get_id() != mixer.owner) return;
  for (MixerStream& stream : mixer.streams)
    FillStream(stream);
}

bool MixerStreamEnded(Mixer& mixer, int slot) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  return mixer.streams[static_cast<size_t>(slot)].ended;
}
