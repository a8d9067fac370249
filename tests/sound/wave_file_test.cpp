// Decoding wave files: PCM of each width, rates, truncated data, missing
// chunks, and a compressed codec through the library.
#include "sound/wave_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "sound/music_stream.h"

#include "tests/sound/wav_bytes.h"
#include "tests/support/game_fixture.h"
#include "tests/support/memory_limit.h"

namespace {

std::vector<int16_t> DecodeBytes(const GameFolder& game, const std::string& bytes, WaveFileResult& result) {
  game.path(); // the folder exists for the fixture's lifetime
  const std::string path = game.path() + "t.wav";
  std::ofstream(path, std::ios::binary) << bytes;
  std::vector<int16_t> samples;
  result = DecodeWaveFile(path, samples);
  return samples;
}

} // namespace

TEST(WaveFile, PcmOfEachWidthBecomesSixteenBitStereo) {
  struct Case {
    const char* what;
    uint16_t channels, bits;
    std::string data;
    std::vector<int16_t> expected;
  };
  const std::vector<Case> cases = {
      {"8-bit mono", 1, 8, std::string("\x80\xFF\x00", 3), {0, 0, 127 << 8, 127 << 8, -32768, -32768}},
      {"16-bit mono", 1, 16, Pcm16Bytes({1234, -5}), {1234, 1234, -5, -5}},
      {"16-bit stereo", 2, 16, Pcm16Bytes({1, -2, 3, -4}), {1, -2, 3, -4}},
      {"24-bit stereo", 2, 24, std::string("\x00\x34\x12\xFF\xFF\x80", 6), {0x1234, -32513}},
      {"32-bit mono", 1, 32, std::string("\x00\x00\xCD\xAB", 4), {int16_t(0xABCD), int16_t(0xABCD)}},
      {"6 channels: the first two", 6, 16, Pcm16Bytes({10, 20, 30, 40, 50, 60}), {10, 20}},
  };
  GameFolder game;
  for (const Case& c : cases) {
    WaveFileResult result;
    const auto samples =
        DecodeBytes(game, WavFile(1, c.channels, 44100, c.bits, c.data, uint32_t(c.data.size())), result);
    EXPECT_EQ(result, WaveFileResult::Ok) << c.what;
    EXPECT_EQ(samples, c.expected) << c.what;
  }
}

TEST(WaveFile, DataShorterThanItsStatedSizeIsPaddedWithSilenceOfItsFormat) {
  // 8 frames stated, 3 present: the rest is silence (for 16-bit data a 0x80 fill would be a loud click).
  GameFolder game;
  for (const uint16_t bits : {8, 16}) {
    const std::string data = bits == 8 ? std::string("\x90\x70\xA0", 3) : Pcm16Bytes({300, -300, 900});
    WaveFileResult result;
    const auto samples = DecodeBytes(game, WavFile(1, 1, 44100, bits, data, 8 * (bits / 8)), result);
    ASSERT_EQ(result, WaveFileResult::Ok);
    ASSERT_EQ(samples.size(), 16u) << bits;
    EXPECT_NE(samples[0], 0);
    for (size_t i = 6; i < 16; ++i)
      EXPECT_EQ(samples[i], 0) << bits << "-bit sample " << i;
  }
}

// Found by fuzzing: a damaged header stating 4 GiB of data made the decoder
// allocate all of it as silence, and a rate of 1 Hz made 44100 output frames
// of each source frame (such rates are refused now). Padding stops after a
// minute, the output after 30.
TEST(WaveFile, AHeaderPromisingFarMoreThanTheFileHoldsDecodesBoundedly) {
  GameFolder game;
  const size_t kMinute = 60 * 44100, kHalfHour = 30 * kMinute;
  struct Case {
    const char* what;
    uint32_t rate, stated;
    size_t frames; // output frames
  } cases[] = {
      {"4 GiB stated, 4 frames present", 44100, 0xFFFFFFF0u, 4 + kMinute},
      {"a minute and one frame stated", 44100, uint32_t(2 * (kMinute + 5)), kMinute + 4},
      {"an hour present at 1 kHz", 1000, 2 * 3600 * 1000, kHalfHour},
  };
  for (const Case& c : cases) {
    std::string data = Pcm16Bytes({1000, -1000, 2000, -2000});
    if (c.rate == 1000) data = Pcm16Bytes(std::vector<int16_t>(3600 * 1000, 500));
    WaveFileResult result;
    const auto samples = DecodeBytes(game, WavFile(1, 1, c.rate, 16, data, c.stated), result);
    ASSERT_EQ(result, WaveFileResult::Ok) << c.what;
    EXPECT_EQ(samples.size(), 2 * c.frames) << c.what;
    EXPECT_NE(samples[0], 0) << c.what; // the data present comes first
  }
}

// A rate no sound has is a damaged header: below 1000 Hz (at 1 Hz a 4 KB
// file became 30 minutes of sound, 317 MB a channel) or above 384 kHz the
// file is refused. Within the range the decoded size follows the frames the
// file holds times the rate ratio.
TEST(WaveFile, RatesNoSoundHasAreRefusedAndOthersDecodeToTheFramesTheFileHolds) {
  GameFolder game;
  const std::string data = Pcm16Bytes(std::vector<int16_t>(2000, 700)); // 4 KB, 2000 mono frames
  struct Case {
    uint32_t rate;
    WaveFileResult result;
    size_t frames; // output frames
  } cases[] = {
      {0, WaveFileResult::BadRate, 0},           {1, WaveFileResult::BadRate, 0},
      {999, WaveFileResult::BadRate, 0},         {1000, WaveFileResult::Ok, 2000 * 441 / 10},
      {22050, WaveFileResult::Ok, 4000},         {384000, WaveFileResult::Ok, (2000 * 44100 + 383999) / 384000},
      {384001, WaveFileResult::BadRate, 0},      {0xFFFFFFFFu, WaveFileResult::BadRate, 0},
  };
  for (const Case& c : cases) {
    WaveFileResult result;
    const auto samples = DecodeBytes(game, WavFile(1, 1, c.rate, 16, data, uint32_t(data.size())), result);
    EXPECT_EQ(result, c.result) << c.rate;
    EXPECT_EQ(samples.size(), 2 * c.frames) << c.rate;
  }
  // The streamed-music decoder refuses such a file too.
  const std::string slow = game.path() + "slow.wav";
  std::ofstream(slow, std::ios::binary) << WavFile(1, 1, 1, 16, data, uint32_t(data.size()));
  MusicStream stream;
  EXPECT_FALSE(OpenMusicStream(stream, slow));
}

// Four channels of a 4 KB sound whose header says 1 Hz: in a process of 1 GiB
// they fit easily (they once took 1.27 GB).
TEST(WaveFile, ASoundOfOneHertzCostsNoMemory) {
  GameFolder game;
  const std::string data = Pcm16Bytes(std::vector<int16_t>(2000, 700));
  const std::string path = game.path() + "slow.wav";
  std::ofstream(path, std::ios::binary) << WavFile(1, 1, 1, 16, data, uint32_t(data.size()));
  EXPECT_TRUE(PassesWithinAddressSpace(size_t(1) << 30, [&] {
    std::vector<std::vector<int16_t>> channels(4);
    for (auto& samples : channels)
      DecodeWaveFile(path, samples);
    return true;
  }));
}

// A FIFO under a sound's name: neither decoder waits for a writer.
TEST(WaveFile, AFifoIsNotWaitedOn) {
  GameFolder game;
  const std::string fifo = game.path() + "voice.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<int16_t> samples;
  EXPECT_EQ(DecodeWaveFile(fifo, samples), WaveFileResult::CannotOpen);
  MusicStream stream;
  EXPECT_FALSE(OpenMusicStream(stream, fifo));
}

TEST(WaveFile, OtherRatesAreResampledToTheOutputRate) {
  // A ramp at 22050 Hz: twice the frames, the new ones halfway between their neighbours.
  GameFolder game;
  WaveFileResult result;
  const auto samples =
      DecodeBytes(game, WavFile(1, 1, 22050, 16, Pcm16Bytes({0, 1000, 2000, 3000}), 8), result);
  ASSERT_EQ(result, WaveFileResult::Ok);
  ASSERT_EQ(samples.size(), 16u);
  for (size_t frame = 0; frame < 7; ++frame)
    EXPECT_NEAR(samples[frame * 2], 500 * int(frame), 1) << frame;
  EXPECT_EQ(samples[14], 3000); // the last frame holds its value
}

TEST(WaveFile, FilesWithoutTheirChunksOrThatCannotBeReadLoadNothing) {
  GameFolder game;
  const std::string good = WavFile(1, 1, 44100, 16, Pcm16Bytes({1, 2}), 4);
  struct Case {
    const char* what;
    std::string bytes;
    WaveFileResult result;
  };
  const std::vector<Case> cases = {
      {"empty", "", WaveFileResult::NoChunks},
      {"no data chunk", good.substr(0, 36), WaveFileResult::NoChunks},
      {"no format chunk", "RIFF" + good.substr(4, 8) + good.substr(36), WaveFileResult::NoChunks},
      {"format cut short", good.substr(0, 28), WaveFileResult::NoChunks},
      {"a chunk found by scanning", "junk" + good, WaveFileResult::Ok},
      {"unknown codec", WavFile(0x7777, 1, 44100, 16, "abcd", 4), WaveFileResult::Undecodable},
      {"PCM of 12 bits", WavFile(1, 1, 44100, 12, "abcd", 4), WaveFileResult::Undecodable},
  };
  for (const Case& c : cases) {
    WaveFileResult result;
    DecodeBytes(game, c.bytes, result);
    EXPECT_EQ(result, c.result) << c.what;
  }
  std::vector<int16_t> samples;
  EXPECT_EQ(DecodeWaveFile(game.path() + "missing.wav", samples), WaveFileResult::CannotOpen);
}

TEST(WaveFile, AdpcmDataIsDecoded) {
  // An IMA ADPCM file written by the library: decoding gives back the sine within the codec's error.
  GameFolder game;
  const std::string path = game.path() + "adpcm.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  std::vector<short> sine(4410);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = short(std::lround(12000 * std::sin(i * 2 * M_PI * 441 / 44100)));
  sf_write_short(out, sine.data(), sf_count_t(sine.size()));
  sf_close(out);

  std::vector<int16_t> samples;
  ASSERT_EQ(DecodeWaveFile(path, samples), WaveFileResult::Ok);
  ASSERT_GE(samples.size() / 2, sine.size());
  double error = 0;
  for (size_t i = 0; i < sine.size(); ++i) {
    EXPECT_EQ(samples[i * 2], samples[i * 2 + 1]);
    error += std::abs(samples[i * 2] - sine[i]);
  }
  EXPECT_LT(error / double(sine.size()), 300.0); // the mean error of a 4-bit codec on a quiet sine
}
