// The mixer: 50 channels playing (looping, at assorted volumes) mixed for one
// second of audio, in the device's pieces of 1024 frames. Reported as
// cpu_of_realtime (the share of one core that real-time playback costs; the
// goal is under 0.02) and as x_memcpy, against memcpy of the 50 sources' bytes
// for that second, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/memcpy_reference.h"
#include "platform/platform.h"
#include "sound/mixer.h"

namespace {

void BM_Mix50ChannelsOneSecond(benchmark::State& state) {
  Mixer mixer;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Sounds of different lengths (0.5-1.5 s), so that loops restart at different times.
    std::vector<int16_t> sound(static_cast<size_t>(22050 + channel * 900) * 2);
    for (size_t i = 0; i < sound.size(); ++i)
      sound[i] = static_cast<int16_t>((i * (channel + 3)) % 4000 - 2000);
    SetVoiceSound(mixer, channel, std::move(sound));
    SetVoiceGain(mixer, channel, GainForAttenuation(channel % 3 == 0 ? 0 : channel));
    StartVoice(mixer, channel, true);
  }
  constexpr size_t kPiece = 1024;
  std::vector<int16_t> out(kPiece * kAudioChannels);
  const size_t bytes = size_t{kAudioRate} * kAudioChannels * sizeof(int16_t) * kChannelCount;
  const double memcpyNs = MemcpyNanoseconds(bytes);
  double totalNs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < size_t{kAudioRate}; done += kPiece) {
      MixFrames(mixer, out.data(), kPiece);
      benchmark::DoNotOptimize(out.data());
    }
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  const double perSecondNs = totalNs / static_cast<double>(state.iterations());
  state.counters["cpu_of_realtime"] = perSecondNs / 1e9;
  state.counters["x_memcpy"] = perSecondNs / memcpyNs;
}
BENCHMARK(BM_Mix50ChannelsOneSecond)->Unit(benchmark::kMillisecond);

} // namespace
