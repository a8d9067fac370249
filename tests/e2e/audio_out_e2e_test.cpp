// The orvn program's --audio-out: a headless run writes its mix as a WAV
// file, the same bytes on every run; looping music in it has no gap.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sound/wav_bytes.h"
#include "tests/support/game_fixture.h"

namespace {

// The capture of a headless run of script on a game holding the test sound.
std::string Capture(const std::string& script, const std::string& name) {
  GameFolder game;
  game.write("a.wav", TestSoundWav(2000));
  game.script(script);
  const std::string path = game.path() + name;
  const ProgramRun run = RunProgram({"--headless", "--audio-out", path, game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return game.read(name);
}

} // namespace

TEST(AudioOut, AHeadlessRunWritesItsMixOnTheVirtualClock) {
  const std::string script = "*define\ngame\n*start\nwait 100\ndwave 1,\"a.wav\"\nwait 400\nend\n";
  const std::string first = Capture(script, "mix.wav");
  EXPECT_EQ(first, Capture(script, "again.wav")) << "the mix follows the virtual clock only";
  EXPECT_EQ(first.substr(0, 44), WavHeader44(first));
  const std::vector<int16_t> mix = CaptureSamples(first);
  // The sound plays at full volume, whole, and the run goes on to its end.
  const size_t start = FirstSoundFrame(mix);
  const std::vector<int16_t> sound = TestSound(2000);
  ASSERT_GE(mix.size(), start * 2 + sound.size());
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), mix.begin() + long(start * 2)));
  EXPECT_GE(mix.size() / 2, start + 400 * 44100 / 1000) << "the whole run is captured";
  // 200 ms more of waiting first starts the sound 200 ms later in the capture.
  const std::vector<int16_t> later = CaptureSamples(
      Capture("*define\ngame\n*start\nwait 300\ndwave 1,\"a.wav\"\nwait 400\nend\n", "later.wav"));
  EXPECT_NEAR(double(FirstSoundFrame(later)) - double(start), 200 * 44.1, 44.1);
}

TEST(AudioOut, AFileThatCannotBeMadeIsAUsageError) {
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  const ProgramRun run =
      RunProgram({"--headless", "--audio-out", game.path() + "no/such/folder/x.wav", game.path()});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

// The capture stops at --audio-out-max seconds (3600 by default) with a
// notice, as a valid WAV file: a `wait 25000000` (seven virtual hours) once
// wrote 4.4 GB, its sizes stuck at 0xFFFFFFFF past 4 GiB. What plays before
// the limit is kept; the run itself goes on to its end.
TEST(AudioOut, TheCaptureStopsAtItsLimitAsAValidFile) {
  struct Case {
    const char* script;
    const char* limit;
    bool sound; // the test sound plays first
  } cases[] = {{"*define\ngame\n*start\nwait 25000000\nmov %0,1\nend\n", "2", false},
               {"*define\ngame\n*start\ndwave 1,\"a.wav\"\nwait 3000\nmov %0,1\nend\n", "1", true}};
  for (const Case& c : cases) {
    GameFolder game;
    game.write("a.wav", TestSoundWav(2000));
    game.script(c.script);
    const std::string path = game.path() + "mix.wav";
    const ProgramRun run = RunProgram({"--headless", "--audio-out", path, "--audio-out-max", c.limit, "--dump",
                                       game.path() + "dump.txt", game.path()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(game.read("dump.txt"), "%0=1\nend=end\n");
    const std::string wav = game.read("mix.wav");
    const size_t seconds = size_t(std::stoi(c.limit));
    ASSERT_EQ(wav.size(), 44 + seconds * 44100 * 4) << c.script;
    EXPECT_EQ(wav.substr(0, 44), WavHeader44(wav));
    EXPECT_NE(run.err.find("orvn: " + path + ": the capture stops at " + c.limit + " s of sound (--audio-out-max)"),
              std::string::npos)
        << run.err;
    if (c.sound) {
      const std::vector<int16_t> sound = TestSound(2000), mix = CaptureSamples(wav);
      const size_t start = FirstSoundFrame(mix);
      ASSERT_GE(mix.size(), start * 2 + sound.size());
      EXPECT_TRUE(std::equal(sound.begin(), sound.end(), mix.begin() + long(start * 2)));
    }
  }
  // The limit is a whole number of seconds that a WAV file can hold.
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  for (const char* bad : {"0", "24348", "-5", "1h"}) {
    const ProgramRun run = RunProgram({"--headless", "--audio-out", game.path() + "x.wav", "--audio-out-max", bad,
                                       game.path()});
    EXPECT_EQ(run.exitStatus, 2) << bad;
    EXPECT_NE(run.err.find("--audio-out-max needs a whole number of seconds from 1 to 24347"), std::string::npos)
        << run.err;
  }
}

// A looping CD track and looping streamed music restart right after their
// last frame: in the captured mix every pass is the piece as it plays once,
// and pass k starts exactly k lengths after the first.
TEST(AudioOut, LoopingMusicStartsAgainAtItsEndSampleExact) {
  struct Case {
    const char* file;
    const char* once;
    const char* loop;
  };
  const Case cases[] = {{"cd/track01.wav", "playonce \"*1\"", "play \"*1\""},
                        {"m.wav", "bgmonce \"m.wav\"", "bgm \"m.wav\""},
                        {"m.wav", "mp3 \"m.wav\"", "mp3loop \"m.wav\""}};
  constexpr size_t kFrames = 8820; // 200 ms
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    const auto capture = [&](const std::string& command) {
      GameFolder game;
      game.write(c.file, TestSoundWav(kFrames));
      game.script("*define\ngame\n*start\nwait 50\n" + command + "\nwait 1000\nend\n");
      const ProgramRun run = RunProgram({"--headless", "--audio-out", game.path() + "mix.wav", game.path()});
      EXPECT_EQ(run.exitStatus, 0) << run.err;
      return CaptureSamples(game.read("mix.wav"));
    };
    const std::vector<int16_t> single = capture(c.once), looped = capture(c.loop);
    const size_t start = FirstSoundFrame(single);
    const std::vector<int16_t> sound = TestSound(kFrames);
    ASSERT_GE(single.size(), (start + kFrames) * 2);
    ASSERT_TRUE(std::equal(sound.begin(), sound.end(), single.begin() + long(start * 2)));
    EXPECT_TRUE(std::all_of(single.begin() + long((start + kFrames) * 2), single.end(), [](int16_t s) {
      return s == 0;
    })) << "played once, the piece ends";
    ASSERT_EQ(FirstSoundFrame(looped), start);
    size_t passes = 0;
    for (size_t at = start; (at + kFrames) * 2 <= looped.size(); at += kFrames, ++passes)
      ASSERT_TRUE(std::equal(sound.begin(), sound.end(), looped.begin() + long(at * 2))) << "pass " << passes;
    EXPECT_GE(passes, 5u) << "1000 ms of 200 ms passes";
  }
}
