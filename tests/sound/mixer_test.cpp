// The mixer: gains per attenuation against the decibel model, sums that
// saturate, loops, ends and restarts; streams decoded on the engine thread
// into rings the audio thread reads.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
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

namespace {

// A rendered source counting up from 1 on both sides, frameLimit frames long,
// that records the threads it was rendered on.
struct CountingSource {
  size_t next = 0;
  size_t frameLimit = 0;
  std::vector<std::thread::id> threads;
};

size_t RenderCounting(void* source, int16_t* out, size_t frameCount) {
  CountingSource& s = *static_cast<CountingSource*>(source);
  s.threads.push_back(std::this_thread::get_id());
  size_t n = 0;
  for (; n < frameCount && s.next < s.frameLimit; ++n, ++s.next)
    out[n * 2] = out[n * 2 + 1] = int16_t(1 + s.next % 30000);
  return n;
}

// Pulls frames on another thread, as the sound card's thread does.
std::vector<int16_t> PullOnAnotherThread(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  std::thread audio([&] { MixFrames(mixer, out.data(), frames); });
  audio.join();
  return out;
}

} // namespace

TEST(MixerStreams, AreDecodedOnTheEngineThreadOnlyAndPlayInOrder) {
  Mixer mixer;
  CountingSource source;
  source.frameLimit = 100000;
  SetMixerStream(mixer, kStreamedMusicSlot, RenderCounting, &source);
  // Attaching decodes a ring ahead; the audio thread only reads it.
  EXPECT_EQ(source.next, kStreamRingFrames);
  std::vector<int16_t> heard;
  for (int piece = 0; piece < 40; ++piece) {
    const std::vector<int16_t> out = PullOnAnotherThread(mixer, 1024);
    heard.insert(heard.end(), out.begin(), out.end());
    FillMixerStreams(mixer); // the engine's next wait or statement
  }
  for (const std::thread::id& id : source.threads)
    ASSERT_EQ(id, std::this_thread::get_id()) << "render ran on the audio thread";
  ASSERT_EQ(heard.size(), 40u * 1024 * 2);
  for (size_t f = 0; f < 40 * 1024; ++f)
    ASSERT_EQ(heard[f * 2], int16_t(1 + f % 30000)) << f;
  FillMixerStreams(mixer);
  EXPECT_EQ(source.next, 40 * 1024 + kStreamRingFrames) << "filled up to one ring ahead";
}

TEST(MixerStreams, AMainThreadThatFallsBehindIsSilenceNotAnEnd) {
  struct Case {
    size_t frameLimit;
    bool ends;
  };
  // A source longer than the ring runs dry before its end; a short one ends.
  for (const Case& c : {Case{kStreamRingFrames * 3, false}, Case{5000, true}}) {
    Mixer mixer;
    CountingSource source;
    source.frameLimit = c.frameLimit;
    SetMixerStream(mixer, kMidiSlot, RenderCounting, &source);
    const std::vector<int16_t> out = PullOnAnotherThread(mixer, kStreamRingFrames + 1000);
    const size_t decoded = std::min(c.frameLimit, kStreamRingFrames);
    EXPECT_EQ(out[(decoded - 1) * 2], int16_t(decoded)) << c.frameLimit;
    EXPECT_EQ(out[decoded * 2], 0) << c.frameLimit << ": what was not decoded is silence";
    EXPECT_EQ(MixerStreamEnded(mixer, kMidiSlot), c.ends) << c.frameLimit;
    if (c.ends) continue;
    // The engine catches up: the music goes on where it was.
    FillMixerStreams(mixer);
    const std::vector<int16_t> later = PullOnAnotherThread(mixer, 10);
    EXPECT_EQ(later[0], int16_t(decoded + 1));
  }
}

TEST(MixerStreams, APullOnTheEngineThreadDecodesWhatItNeeds) {
  // The headless clock pulls on the engine's thread: long pulls never run dry.
  Mixer mixer;
  CountingSource source;
  source.frameLimit = kStreamRingFrames * 4;
  SetMixerStream(mixer, kStreamedMusicSlot, RenderCounting, &source);
  std::vector<int16_t> out(kStreamRingFrames * 3 * 2);
  MixFrames(mixer, out.data(), kStreamRingFrames * 3);
  for (size_t f = 0; f < kStreamRingFrames * 3; ++f)
    ASSERT_EQ(out[f * 2], int16_t(1 + f % 30000)) << f;
  // Detached, the source is never rendered again.
  SetMixerStream(mixer, kStreamedMusicSlot, nullptr, nullptr);
  const size_t rendered = source.threads.size();
  FillMixerStreams(mixer);
  MixFrames(mixer, out.data(), 100);
  EXPECT_EQ(source.threads.size(), rendered);
  EXPECT_EQ(out[0], 0);
}
