#pragma once
// Small wave files for the sound tests, built byte by byte, and a reader for
// the 16-bit stereo captures the engine writes.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

inline void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A RIFF wave file: a 16-byte format chunk and a data chunk whose stated
// size may differ from the bytes given (a truncated file).
inline std::string WavFile(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                           const std::string& data, uint32_t statedSize) {
  const uint16_t block = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  std::string f = "RIFF";
  PutLe(f, 36 + statedSize, 4);
  f += "WAVEfmt ";
  PutLe(f, 16, 4);
  PutLe(f, tag, 2);
  PutLe(f, channels, 2);
  PutLe(f, rate, 4);
  PutLe(f, rate * block, 4);
  PutLe(f, block, 2);
  PutLe(f, bits, 2);
  f += "data";
  PutLe(f, statedSize, 4);
  return f + data;
}

inline std::string Pcm16Bytes(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples)
    PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

// The test sound: 16-bit stereo frames that are never zero (so the start of
// the sound is found in a capture) and differ between the channels.
inline std::vector<int16_t> TestSound(size_t frames) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    s.push_back(static_cast<int16_t>(1000 + (i * 7) % 20000));
    s.push_back(static_cast<int16_t>(-(500 + static_cast<int>((i * 3) % 15000))));
  }
  return s;
}

inline std::string TestSoundWav(size_t frames) {
  const std::string data = Pcm16Bytes(TestSound(frames));
  return WavFile(1, 2, 44100, 16, data, static_cast<uint32_t>(data.size()));
}

// The level a sample of the test sound must have at an attenuation, computed
// in floating point from the decibel scale: -25 hundredths of a dB per step,
// silence at 100.
inline int ModelLevel(int sample, int attenuation) {
  if (attenuation >= 100) return 0;
  return static_cast<int>(std::lround(sample * std::pow(10.0, -25.0 * attenuation / 2000.0)));
}

// The samples of a 16-bit stereo capture (the engine's --audio-out files); empty when the header is wrong.
inline std::vector<int16_t> CaptureSamples(const std::string& wav) {
  std::vector<int16_t> out;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(36, 4, "data") != 0) return out;
  for (size_t i = 44; i + 1 < wav.size(); i += 2)
    out.push_back(static_cast<int16_t>(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8)));
  return out;
}

// The first frame of a capture that is not silent, or the frame count.
inline size_t FirstSoundFrame(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) return i / 2;
  return samples.size() / 2;
}

// The header a 16-bit stereo 44100 Hz capture of this file's size must carry.
inline std::string WavHeader44(const std::string& wav) {
  const uint32_t data = wav.size() >= 44 ? uint32_t(wav.size() - 44) : 0;
  std::string h = "RIFF";
  PutLe(h, 36 + data, 4);
  h += "WAVEfmt ";
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);
  PutLe(h, 2, 2);
  PutLe(h, 44100, 4);
  PutLe(h, 44100 * 4, 4);
  PutLe(h, 4, 2);
  PutLe(h, 16, 2);
  h += "data";
  PutLe(h, data, 4);
  return h;
}
