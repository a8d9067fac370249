// The mixer: 50 channels playing (looping, at assorted volumes) mixed for one
// second of audio, in the device's pieces of 1024 frames. Reported as
// cpu_of_realtime (the share of one core that real-time playback costs; the
// goal is under 0.02) and as x_memcpy, against memcpy of the 50 sources' bytes
// for that second, measured in the same run. The second case adds streamed
// music: a WAV file decoded and resampled on the engine thread into the
// stream's ring, as the engine's waits fill it, while the pull mixes it in.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench/memcpy_reference.h"
#include "platform/platform.h"
#include "sound/mixer.h"
#include "sound/music_stream.h"
#include "tests/sound/wav_bytes.h"

namespace {

// The 50 looping channels of both cases.
void Load50Channels(Mixer& mixer) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Sounds of different lengths (0.5-1.5 s), so that loops restart at different times.
    std::vector<int16_t> sound(static_cast<size_t>(22050 + channel * 900) * 2);
    for (size_t i = 0; i < sound.size(); ++i)
      sound[i] = static_cast<int16_t>((i * (channel + 3)) % 4000 - 2000);
    SetVoiceSound(mixer, channel, std::move(sound));
    SetVoiceGain(mixer, channel, GainForAttenuation(channel % 3 == 0 ? 0 : channel));
    StartVoice(mixer, channel, true);
  }
}

// A 22050 Hz mono WAV file of seconds seconds (resampled as it plays) in folder.
std::string WriteMusicFile(const std::string& folder, double seconds) {
  const std::string path = folder + "music.wav";
  const uint32_t frames = uint32_t(22050 * seconds);
  std::vector<int16_t> samples(frames);
  for (uint32_t i = 0; i < frames; ++i)
    samples[i] = int16_t((i * 37) % 16000 - 8000);
  const std::string data = Pcm16Bytes(samples);
  const std::string wav = WavFile(1, 1, 22050, 16, data, uint32_t(data.size()));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
  }
  return path;
}

// One second of the mix in the device's pieces of 1024 frames; with music,
// the engine fills the stream's ring between the pieces.
void MixOneSecond(benchmark::State& state, bool withMusic) {
  Mixer mixer;
  Load50Channels(mixer);
  BenchScratchFolder folder;
  if (withMusic && folder.path.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string musicPath = withMusic ? WriteMusicFile(folder.path, 1.5) : std::string();
  constexpr size_t kPiece = 1024;
  std::vector<int16_t> out(kPiece * kAudioChannels);
  const size_t bytes = size_t{kAudioRate} * kAudioChannels * sizeof(int16_t) * kChannelCount;
  const double memcpyNs = MemcpyNanoseconds(bytes);
  double totalNs = 0;
  for (auto _ : state) {
    MusicStream music;
    if (withMusic) {
      state.PauseTiming();
      if (!OpenMusicStream(music, musicPath)) {
        state.SkipWithError("the music file cannot be opened");
        break;
      }
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    if (withMusic) SetMixerStream(mixer, kStreamedMusicSlot, RenderMusicStream, &music);
    for (size_t done = 0; done < size_t{kAudioRate}; done += kPiece) {
      MixFrames(mixer, out.data(), kPiece);
      if (withMusic) FillMixerStreams(mixer);
      benchmark::DoNotOptimize(out.data());
    }
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (withMusic) SetMixerStream(mixer, kStreamedMusicSlot, nullptr, nullptr);
  }
  const double perSecondNs = totalNs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["cpu_of_realtime"] = perSecondNs / 1e9;
  state.counters["x_memcpy"] = perSecondNs / memcpyNs;
}

void BM_Mix50ChannelsOneSecond(benchmark::State& state) { MixOneSecond(state, false); }
BENCHMARK(BM_Mix50ChannelsOneSecond)->Unit(benchmark::kMillisecond);

void BM_Mix50ChannelsAndStreamedMusicOneSecond(benchmark::State& state) { MixOneSecond(state, true); }
BENCHMARK(BM_Mix50ChannelsAndStreamedMusicOneSecond)->Unit(benchmark::kMillisecond);

} // namespace
