// Decoding wave files completely into the mixer's format.
#include "sound/wave_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/regular_file.h"
#include "sound/ogg_headers.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The position after the next occurrence of tag at or after from, or npos.
size_t FindTag(const std::vector<uint8_t>& bytes, size_t from, const char* tag) {
  if (bytes.size() < 4) return std::string::npos;
  for (size_t i = from; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i + 4;
  return std::string::npos;
}

// Wave files are read whole; one beyond this is no sound a game plays.
constexpr size_t kMaxWaveFileBytes = size_t{512} << 20;
// No sound decodes to more than this (30 minutes of the output's stereo
// samples): a damaged header may state 4 GiB of data that is not there, or a
// rate of 1 Hz that would take millions of output frames per source frame.
constexpr uint64_t kMaxDecodedSamples = uint64_t{30} * 60 * kAudioRate * 2;
constexpr uint32_t kMaxPaddingSeconds = 60;

int16_t PcmSample(const uint8_t* p, int bytes) {
  switch (bytes) {
  case 1: return static_cast<int16_t>((p[0] - 128) << 8);
  case 2: return static_cast<int16_t>(Le16(p));
  case 3: return static_cast<int16_t>(Le16(p + 1));
  default: return static_cast<int16_t>(Le16(p + 2));
  }
}

// Every other codec: libsndfile reads the file and gives 16-bit frames.
WaveFileResult DecodeWithSndfile(const std::string& path, std::vector<int16_t>& samples) {
  SF_INFO info{};
  // Opened by the safe reader (a FIFO is not waited on); the library closes
  // the descriptor, also when it fails to open the file.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return WaveFileResult::Undecodable;
  if (!VorbisHeadersReadable(fd)) {
    close(fd);
    return WaveFileResult::Undecodable;
  }
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) return WaveFileResult::Undecodable;
  if (info.channels <= 0 || !IsSoundRate(info.samplerate)) {
    sf_close(file);
    return info.channels <= 0 ? WaveFileResult::Undecodable : WaveFileResult::BadRate;
  }
  // The decoded frames are kept up to 30 minutes at the file's own rate.
  const size_t channels = static_cast<size_t>(info.channels);
  const uint64_t mostSamples = uint64_t{30} * 60 * uint64_t(info.samplerate) * channels;
  std::vector<int16_t> frames;
  std::vector<short> block(4096 * channels);
  sf_count_t got;
  while (frames.size() < mostSamples && (got = sf_readf_short(file, block.data(), 4096)) > 0)
    frames.insert(frames.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(file);
  samples = ToOutputFormat(frames, info.channels, static_cast<uint32_t>(info.samplerate));
  return WaveFileResult::Ok;
}

} // namespace

bool ScanWaveChunks(const std::vector<uint8_t>& bytes, WaveChunks& chunks) {
  size_t at = FindTag(bytes, 0, "fmt ");
  if (at == std::string::npos || at + 4 > bytes.size()) return false;
  const uint32_t formatSize = Le32(bytes.data() + at);
  at += 4;
  // The fields a PCM format needs: 16 bytes (a longer format's extra bytes are skipped).
  if (formatSize < 16 || bytes.size() - at < formatSize) return false;
  const uint8_t* f = bytes.data() + at;
  chunks.formatTag = Le16(f);
  chunks.channels = Le16(f + 2);
  chunks.sampleRate = Le32(f + 4);
  chunks.blockAlign = Le16(f + 12);
  chunks.bitsPerSample = Le16(f + 14);
  at += formatSize;
  at = FindTag(bytes, at, "data");
  if (at == std::string::npos || at + 4 > bytes.size()) return false;
  chunks.dataSize = Le32(bytes.data() + at);
  chunks.dataOffset = at + 4;
  return true;
}

std::vector<int16_t> ConvertPcm(const WaveChunks& chunks, const uint8_t* data, size_t available) {
  const int bytes = (chunks.bitsPerSample + 7) / 8;
  const int channels = chunks.channels;
  const size_t block = static_cast<size_t>(bytes) * channels;
  if (block == 0) return {};
  const size_t stated = chunks.dataSize / block;
  const size_t present = std::min(stated, available / block);
  // Silence stands for stated data that is missing, for at most a minute: a
  // header that promises more than the file holds (up to 4 GiB) is damaged.
  const uint64_t longest = std::min<uint64_t>(present + uint64_t{kMaxPaddingSeconds} * chunks.sampleRate,
                                              kMaxDecodedSamples / channels);
  const size_t frames = std::max<size_t>(present, std::min<uint64_t>(stated, longest));
  std::vector<int16_t> out(frames * channels, 0); // missing data is silence whatever its format
  for (size_t i = 0; i < present * channels; ++i)
    out[i] = PcmSample(data + i * bytes, bytes);
  return out;
}

std::vector<int16_t> ToOutputFormat(const std::vector<int16_t>& frames, int channels, uint32_t rate) {
  const size_t count = frames.size() / static_cast<size_t>(channels);
  auto sample = [&](size_t frame, int side) {
    return frames[frame * channels + static_cast<size_t>(std::min(side, channels - 1))];
  };
  std::vector<int16_t> out;
  if (count == 0) return out;
  if (rate == static_cast<uint32_t>(kAudioRate)) {
    out.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
      out[i * 2] = sample(i, 0);
      out[i * 2 + 1] = sample(i, 1);
    }
    return out;
  }
  // Output frame j lies at source position j × rate / 44100, in 32.32 fixed point.
  const uint64_t step = (uint64_t{rate} << 32) / kAudioRate;
  const size_t outCount = static_cast<size_t>(
      std::min<uint64_t>((uint64_t{count} * kAudioRate + rate - 1) / rate, kMaxDecodedSamples / 2));
  out.resize(outCount * 2);
  uint64_t pos = 0;
  for (size_t j = 0; j < outCount; ++j, pos += step) {
    const size_t i = static_cast<size_t>(pos >> 32);
    const int64_t frac = static_cast<int64_t>((pos >> 16) & 0xFFFF);
    const size_t next = std::min(i + 1, count - 1);
    for (int side = 0; side < 2; ++side) {
      const int64_t a = sample(std::min(i, count - 1), side);
      const int64_t b = sample(next, side);
      out[j * 2 + side] = static_cast<int16_t>(a + (((b - a) * frac) >> 16));
    }
  }
  return out;
}

WaveFileResult DecodeWaveFile(const std::string& path, std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  // The safe reader: a FIFO or a device under the name is not waited on.
  if (ReadRegularFile(path, kMaxWaveFileBytes, bytes) != FileRead::Ok) return WaveFileResult::CannotOpen;
  WaveChunks chunks;
  if (!ScanWaveChunks(bytes, chunks)) return WaveFileResult::NoChunks;
  if (chunks.formatTag == 1) {
    const int bits = chunks.bitsPerSample;
    if (chunks.channels == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
      return WaveFileResult::Undecodable;
    if (!IsSoundRate(chunks.sampleRate)) return WaveFileResult::BadRate;
    const std::vector<int16_t> pcm =
        ConvertPcm(chunks, bytes.data() + chunks.dataOffset, bytes.size() - chunks.dataOffset);
    samples = ToOutputFormat(pcm, chunks.channels, chunks.sampleRate);
    return WaveFileResult::Ok;
  }
  return DecodeWithSndfile(path, samples);
}
