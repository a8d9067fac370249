// The mixer: gains per attenuation against the decibel model, sums that
// saturate, loops, ends and restarts.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/wav_bytes.h"

namespace {

std::vector<int16_t> Mix(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2, 12345);
  MixFrames(mixer, out.data(), frames);
  return out;
}

} // namespace

TEST(Mixer, EachAttenuationPlaysAtTheModelsLevel) {
  const std::vector<int16_t> sound = TestSound(600);
  for (const int attenuation : {0, 1, 4, 10, 25, 40, 50, 63, 80, 99, 100}) {
    Mixer mixer;
    SetVoiceSound(mixer, 3, std::vector<int16_t>(sound));
    SetVoiceGain(mixer, 3, GainForAttenuation(attenuation));
    StartVoice(mixer, 3, false);
    const std::vector<int16_t> out = Mix(mixer, 600);
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_NEAR(out[i], ModelLevel(sound[i], attenuation), 1)
          << "attenuation " << attenuation << " sample " << i;
    }
  }
}

TEST(Mixer, VoicesSumAndSaturateAtTheSixteenBitLimits) {
  struct Case {
    int16_t a, b;
    int16_t sum;
  };
  const Case cases[] = {{1000, 2000, 3000},    {30000, 10000, 32767}, {-30000, -10000, -32768},
                        {32767, 32767, 32767}, {-32768, 32767, -1},   {20000, -5000, 15000}};
  for (const Case& c : cases) {
    Mixer mixer;
    SetVoiceSound(mixer, 0, std::vector<int16_t>(8, c.a));
    SetVoiceSound(mixer, 49, std::vector<int16_t>(8, c.b));
    StartVoice(mixer, 0, false);
    StartVoice(mixer, 49, false);
    const std::vector<int16_t> out = Mix(mixer, 4);
    for (int16_t s : out)
      EXPECT_EQ(s, c.sum) << c.a << " + " << c.b;
  }
}

TEST(Mixer, OnceEndsWithSilenceAndLoopRestartsAtTheStart) {
  const std::vector<int16_t> sound = {1, -1, 2, -2, 3, -3}; // three frames
  for (const bool loop : {false, true}) {
    Mixer mixer;
    SetVoiceSound(mixer, 7, std::vector<int16_t>(sound));
    StartVoice(mixer, 7, loop);
    const std::vector<int16_t> out = Mix(mixer, 8);
    for (size_t frame = 0; frame < 8; ++frame) {
      const bool sounds = loop || frame < 3;
      EXPECT_EQ(out[frame * 2], sounds ? sound[(frame % 3) * 2] : 0) << "loop " << loop << " frame " << frame;
      EXPECT_EQ(out[frame * 2 + 1], sounds ? sound[(frame % 3) * 2 + 1] : 0);
    }
    const VoiceStatus status = ReadVoiceStatus(mixer, 7);
    EXPECT_EQ(status.playing, loop);
    EXPECT_EQ(status.ended, !loop);
    EXPECT_TRUE(status.hasSound);
  }
}

TEST(Mixer, AnEndThatFallsOnAPieceBoundaryIsSeenAtOnce) {
  Mixer mixer;
  SetVoiceSound(mixer, 1, std::vector<int16_t>(2 * 256, 100)); // exactly one mixing piece
  StartVoice(mixer, 1, false);
  Mix(mixer, 256);
  EXPECT_TRUE(ReadVoiceStatus(mixer, 1).ended);
}

TEST(Mixer, StartingAPlayingVoiceGoesOnAndAnEndedOneStartsAgain) {
  std::vector<int16_t> sound;
  for (int16_t i = 1; i <= 10; ++i)
    sound.insert(sound.end(), {i, i});
  Mixer mixer;
  SetVoiceSound(mixer, 5, std::vector<int16_t>(sound));
  StartVoice(mixer, 5, false);
  EXPECT_EQ(Mix(mixer, 4)[6], 4);
  StartVoice(mixer, 5, false); // still playing: no restart
  EXPECT_EQ(Mix(mixer, 1)[0], 5);
  Mix(mixer, 10); // to its end
  StartVoice(mixer, 5, false);
  EXPECT_EQ(Mix(mixer, 1)[0], 1);
}

TEST(Mixer, ClearedAndNewSoundsStopTheVoice) {
  Mixer mixer;
  SetVoiceSound(mixer, 2, std::vector<int16_t>(100, 500));
  StartVoice(mixer, 2, true);
  Mix(mixer, 3);
  SetVoiceSound(mixer, 2, std::vector<int16_t>(100, 700));
  EXPECT_FALSE(ReadVoiceStatus(mixer, 2).playing);
  EXPECT_EQ(Mix(mixer, 2), std::vector<int16_t>(4, 0));
  StartVoice(mixer, 2, false);
  EXPECT_EQ(Mix(mixer, 1)[0], 700);
  ClearVoice(mixer, 2);
  const VoiceStatus status = ReadVoiceStatus(mixer, 2);
  EXPECT_FALSE(status.hasSound || status.playing);
  EXPECT_EQ(Mix(mixer, 2), std::vector<int16_t>(4, 0));
}
