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

// Adds frames of a rendered source, made now; at its end it stops.
void AddStream(MixerStream& stream, int32_t* acc, size_t frames) {
  int16_t decoded[kMixChunk * 2];
  const size_t got = stream.render(stream.source, decoded, frames);
  const int32_t gain = stream.gain;
  for (size_t i = 0; i < got * 2; ++i)
    acc[i] += (decoded[i] * gain + 0x8000) >> 16;
  if (got < frames) {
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
  while (frameCount > 0) {
    const size_t frames = std::min(frameCount, kMixChunk);
    std::fill(acc, acc + frames * 2, 0);
    for (MixerVoice& v : mixer.voices)
      if (v.playing) AddVoice(v, acc, frames);
    for (MixerStream& stream : mixer.streams)
      if (stream.playing && stream.source) AddStream(stream, acc, frames);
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

void SetMixerStream(Mixer& mixer, int slot, RenderFrames render, void* source) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerStream& stream = mixer.streams[static_cast<size_t>(slot)];
  stream.render = render;
  stream.source = source;
  stream.playing = source != nullptr && render != nullptr;
  stream.ended = false;
}

void SetStreamGain(Mixer& mixer, int slot, int32_t gain) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  mixer.streams[static_cast<size_t>(slot)].gain = gain;
}

bool MixerStreamEnded(Mixer& mixer, int slot) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  return mixer.streams[static_cast<size_t>(slot)].ended;
}
