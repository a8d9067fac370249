#pragma once
// Reading a wave file completely into the mixer's format (16-bit stereo at the
// output rate). The chunks are found by scanning for "fmt " and "data" byte by
// byte, as the engine always has; PCM data is converted here, every other
// codec (ADPCM and the rest) is decoded by libsndfile.
#include <cstdint>
#include <string>
#include <vector>

enum class WaveFileResult {
  Ok,
  CannotOpen,  // the file cannot be read
  NoChunks,    // no "fmt " or no "data" chunk before the end
  Undecodable, // a format that nothing here decodes
  BadRate      // a sample rate no sound has (below 1000 Hz or above 384000 Hz)
};

// The sample rates a sound file may have: a header outside them is damaged
// (at 1 Hz every source frame would become 44100 output frames).
constexpr uint32_t kLowestSoundRate = 1000;
constexpr uint32_t kHighestSoundRate = 384000;
inline bool IsSoundRate(int64_t rate) { return rate >= kLowestSoundRate && rate <= kHighestSoundRate; }

// The chunk scan's findings.
struct WaveChunks {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint32_t dataSize = 0; // the size the "data" chunk states
  size_t dataOffset = 0; // where its bytes begin in the file
};

// Finds the chunks of a wave file held in bytes.
bool ScanWaveChunks(const std::vector<uint8_t>& bytes, WaveChunks& chunks);

// PCM sample bytes (8, 16, 24 or 32 bits, any channel count) as 16-bit stereo
// at the file's rate. Data shorter than the stated size is padded with silence
// of its own format (0x80 for 8-bit samples, 0 for the others), for at most a
// minute and never beyond 30 minutes of sound.
std::vector<int16_t> ConvertPcm(const WaveChunks& chunks, const uint8_t* data, size_t available);

// Interleaved 16-bit frames of channels at rate, as stereo at the output rate
// (mono doubled, more than two channels: the first two), by linear interpolation;
// at most 30 minutes of it, and never more than the frames given times the
// rate ratio.
std::vector<int16_t> ToOutputFormat(const std::vector<int16_t>& frames, int channels, uint32_t rate);

WaveFileResult DecodeWaveFile(const std::string& path, std::vector<int16_t>& samples);
