// CD audio from the game's cd/trackNN files: which file a track plays, the CD
// volume's gain, the gapless repeat at a track's end, the fade, the failed player
// without tracks, the menu switch, and the play error.
#include <gtest/gtest.h>

#include <cmath>

#include "menus/menu_bar.h"
#include "menus/menu_commands.h"
#include "sound/cd_player.h"
#include "sound/media.h"
#include "tests/sound/sound_rig.h"

namespace fs = std::filesystem;

namespace {

// A second test sound, told apart from the first by its level.
std::vector<int16_t> OtherSound(size_t frames) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    s.push_back(int16_t(-3000 - int(i % 500)));
    s.push_back(int16_t(7000));
  }
  return s;
}

std::string OtherSoundWav(size_t frames) {
  const std::string data = Pcm16Bytes(OtherSound(frames));
  return WavFile(1, 2, 44100, 16, data, uint32_t(data.size()));
}

// Whether the mix holds sound exactly (within rounding) from frame start on.
bool HoldsAt(const std::vector<int16_t>& mix, size_t start, const std::vector<int16_t>& sound) {
  if ((start * 2 + sound.size()) > mix.size()) return false;
  for (size_t i = 0; i < sound.size(); ++i)
    if (std::abs(mix[start * 2 + i] - sound[i]) > 1) return false;
  return true;
}

// The loudest sample between two frames.
int Loudest(const std::vector<int16_t>& mix, size_t from, size_t to) {
  int loudest = 0;
  for (size_t i = from * 2; i < to * 2 && i < mix.size(); ++i)
    loudest = std::max(loudest, std::abs(int(mix[i])));
  return loudest;
}

void StartWindowTimer(SoundRig& rig) {
  rig.engine->window.timerRunning = true;
  rig.engine->window.timerLast = rig.platform.now();
}

} // namespace

TEST(CdAudio, TracksPlayTheirFilesFoundWithoutRegardToCase) {
  struct Case {
    const char* play;
    int sound; // 0: silence, 1: track01, 3: track03
    int32_t cdTrack;
  };
  // Track 99 is past the last track: the last one plays. Text that is no number is track 0.
  const Case cases[] = {{"play \"*1\"", 1, 1},  {"playonce \"*3\"", 3, 3}, {"play \"*99\"", 3, 99},
                        {"play \"*0\"", 0, -1}, {"play \"*x\"", 0, -1},    {"play \"*-4\"", 0, -1}};
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("CD/Track01.WAV", TestSoundWav(kTestSoundFrames));
    rig.game.write("CD/TRACK03.wav", OtherSoundWav(kTestSoundFrames));
    rig.game.write("CD/track02.Wav", TestSoundWav(10));
    rig.game.write("CD/notes.txt", "not a track");
    const std::vector<int16_t> mix = rig.capture(std::string(c.play) + "\nwait 100\n");
    EXPECT_EQ(rig.engine->music.cdTrack, c.cdTrack) << c.play;
    const size_t start = FirstSoundFrame(mix);
    if (c.sound == 0) {
      EXPECT_EQ(start, mix.size() / 2) << c.play;
      continue;
    }
    const std::vector<int16_t> sound =
        c.sound == 1 ? TestSound(kTestSoundFrames) : OtherSound(kTestSoundFrames);
    EXPECT_TRUE(HoldsAt(mix, start, sound)) << c.play;
    // play repeats the track at once; playonce leaves silence after it.
    if (std::string(c.play).starts_with("play \""))
      EXPECT_TRUE(HoldsAt(mix, start + kTestSoundFrames, sound)) << c.play << ": the track again";
    else
      EXPECT_EQ(Loudest(mix, start + kTestSoundFrames, mix.size() / 2), 0)
          << c.play << ": silence after the track";
  }
}

TEST(CdAudio, TheCdVolumeIsALinearGainOfItsRawRange) {
  struct Case {
    int32_t set;
    int32_t reads; // what getcdvol gives back
  };
  // Negative is 0, above the control's range is full.
  const Case cases[] = {{65535, 65535}, {32768, 32768}, {6553, 6553}, {0, 0}, {-5, 0}, {100000, 65535}};
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("cd/track01.wav", TestSoundWav(kTestSoundFrames));
    const std::vector<int16_t> mix =
        rig.capture("setcdvol " + std::to_string(c.set) + "\ngetcdvol %7\nplay \"*1\"\nwait 100\n");
    EXPECT_EQ(rig.engine->vars.numbers[7], c.reads) << c.set;
    const std::vector<int16_t> sound = TestSound(kTestSoundFrames);
    const size_t start = FirstSoundFrame(mix);
    if (c.reads == 0) {
      EXPECT_EQ(start, mix.size() / 2) << c.set;
      continue;
    }
    std::vector<int16_t> expected;
    for (int16_t s : sound)
      expected.push_back(int16_t(std::lround(s * double(c.reads) / 65535.0)));
    EXPECT_TRUE(HoldsAt(mix, start, expected)) << c.set;
  }
  // The volume changes a playing track at once.
  SoundRig rig;
  rig.game.write("cd/track01.wav", TestSoundWav(44100));
  const std::vector<int16_t> mix = rig.capture("play \"*1\"\nwait 200\nsetcdvol 0\nwait 200\n");
  const size_t start = FirstSoundFrame(mix);
  EXPECT_GT(Loudest(mix, start, start + 4410), 10000);
  EXPECT_EQ(Loudest(mix, start + 44100 * 2 / 10 + 10, mix.size() / 2), 0);
}

// A looping track starts its next pass right after its last frame, at the
// output rate and at another (resampled), with the window timer running: each
// pass is the track played once, frame for frame. A track played once ends,
// the timer notices its end, and it stays silent.
TEST(CdAudio, ALoopingTrackStartsAgainAtItsEndAndAOnceTrackDoesNot) {
  std::vector<int16_t> mono;
  for (int i = 0; i < 1000; ++i)
    mono.push_back(int16_t(2000 + (i * 13) % 9000));
  const std::string monoData = Pcm16Bytes(mono);
  const struct {
    const char* what;
    std::string wav;
  } tracks[] = {{"44100 Hz", TestSoundWav(kTestSoundFrames)},
                {"22050 Hz mono", WavFile(1, 1, 22050, 16, monoData, uint32_t(monoData.size()))}};
  for (const auto& track : tracks) {
    SCOPED_TRACE(track.what);
    std::vector<int16_t> once;
    size_t start = 0, length = 0;
    {
      SoundRig rig;
      rig.game.write("cd/track01.wav", track.wav);
      StartWindowTimer(rig);
      const std::vector<int16_t> mix = rig.capture("playonce \"*1\"\nwait 450\n");
      start = FirstSoundFrame(mix);
      while (start + length < mix.size() / 2 && mix[(start + length) * 2] != 0)
        ++length;
      ASSERT_GT(length, 0u);
      once.assign(mix.begin() + long(start * 2), mix.begin() + long((start + length) * 2));
      EXPECT_EQ(Loudest(mix, start + length, mix.size() / 2), 0) << "a track played once stays silent";
      EXPECT_EQ(rig.engine->music.cdTrack, 1) << "its track stays recorded";
      EXPECT_TRUE(rig.engine->sound.cdPlayer.notified) << "the timer noticed its end";
    }
    SoundRig rig;
    rig.game.write("cd/track01.wav", track.wav);
    StartWindowTimer(rig);
    const std::vector<int16_t> mix = rig.capture("play \"*1\"\nwait 450\n");
    ASSERT_EQ(FirstSoundFrame(mix), start);
    size_t passes = 0;
    for (size_t at = start; (at + length) * 2 <= mix.size(); at += length, ++passes)
      ASSERT_TRUE(std::equal(once.begin(), once.end(), mix.begin() + long(at * 2))) << "pass " << passes;
    EXPECT_GE(passes, 9u) << "450 ms of 45 ms passes";
    EXPECT_TRUE(CdTrackPlaying(*rig.engine));
    EXPECT_EQ(rig.engine->music.cdTrack, 1);
    EXPECT_TRUE(rig.engine->music.cdRepeat);
  }
}

TEST(CdAudio, PlayingTheSameTrackGoesOnUntilItEnded) {
  SoundRig rig;
  rig.game.write("cd/track01.wav", TestSoundWav(44100));
  rig.run("play \"*1\"\nwait 300\n");
  rig.run("playonce \"*1\"\n");
  EXPECT_GT(rig.engine->sound.mixer.streams[kCdSlot].taken.load(), 0u) << "the playing track goes on";
  EXPECT_TRUE(rig.engine->music.cdRepeat) << "and keeps its repeat";
  rig.run("wait 800\nplayonce \"*1\"\n");
  EXPECT_GT(rig.engine->sound.mixer.streams[kCdSlot].taken.load(), 44100u)
      << "a looping track never ends: it went on past its length";
  rig.run("stop\nplayonce \"*1\"\nwait 1100\nplayonce \"*1\"\n"); // it ended: the track starts again
  ASSERT_TRUE(CdTrackPlaying(*rig.engine));
  EXPECT_EQ(rig.engine->sound.mixer.streams[kCdSlot].taken.load(), 0u) << "from its beginning";
  EXPECT_FALSE(rig.engine->music.cdRepeat);
}

TEST(CdAudio, StopFadesOverTheFadeTimeUnlessSwitchedOff) {
  struct Case {
    int32_t fadeTime;
    bool fadeOff;     // "config.txt" says cdfadeoff
    bool endedBefore; // the track had ended by itself
    uint32_t lowest, highest;
  };
  // 99 steps of fadeTime / 100 ms each.
  const Case cases[] = {{1000, false, false, 985, 1000},
                        {2000, false, false, 1975, 1990},
                        {1000, true, false, 0, 0},
                        {0, false, false, 0, 0},
                        {1000, false, true, 0, 0}};
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("cd/track01.wav", TestSoundWav(c.endedBefore ? 100 : 44100 * 5));
    rig.engine->music.cdFadeTime = c.fadeTime;
    rig.engine->life.cdFadeOff = c.fadeOff;
    rig.run(std::string("setcdvol 40000\n") + (c.endedBefore ? "playonce" : "play") + " \"*1\"\nwait 100\n");
    const uint32_t before = rig.platform.now();
    rig.run("stop\n");
    const uint32_t took = rig.platform.now() - before;
    EXPECT_GE(took, c.lowest) << c.fadeTime << c.fadeOff << c.endedBefore;
    EXPECT_LE(took, c.highest) << c.fadeTime << c.fadeOff << c.endedBefore;
    EXPECT_EQ(rig.engine->music.cdTrack, -1);
    EXPECT_EQ(GetCdVolume(*rig.engine), 40000) << "the volume is put back";
    EXPECT_FALSE(rig.engine->sound.cdPlayer.playing);
    EXPECT_EQ(rig.engine->sound.mixer.streams[kCdSlot].source, nullptr);
  }
}

TEST(CdAudio, TheFadeIsHeardGettingQuieter) {
  SoundRig rig;
  rig.game.write("cd/track01.wav", TestSoundWav(44100 * 5));
  rig.engine->music.cdFadeTime = 1000;
  const std::vector<int16_t> mix = rig.capture("play \"*1\"\nwait 100\nplaystop\nwait 100\n");
  const size_t start = FirstSoundFrame(mix);
  const int full = Loudest(mix, start, start + 4410);
  int previous = full;
  for (size_t part = 1; part <= 10; ++part) {
    const int loudest = Loudest(mix, start + part * 4410, start + (part + 1) * 4410);
    EXPECT_LE(loudest, previous) << "part " << part;
    previous = loudest;
  }
  EXPECT_LT(Loudest(mix, start + 9 * 4410, start + 10 * 4410), full / 5) << "near the end of the fade";
  EXPECT_EQ(Loudest(mix, mix.size() / 2 - 2000, mix.size() / 2), 0);
}

TEST(CdAudio, WithoutTracksThePlayerFailsSilentlyAndTriesAgainLater) {
  SoundRig rig;
  rig.engine->music.cdFadeTime = 1000;
  const std::vector<int16_t> mix = rig.capture("play \"*2\"\nwait 100\n");
  EXPECT_EQ(FirstSoundFrame(mix), mix.size() / 2) << "silence";
  EXPECT_TRUE(rig.engine->sound.cdPlayer.failed);
  EXPECT_FALSE(rig.engine->sound.cdPlayer.open);
  EXPECT_EQ(rig.engine->music.cdTrack, 2) << "the track is recorded as asked";
  EXPECT_TRUE(rig.engine->music.cdRepeat);
  const uint32_t before = rig.platform.now();
  rig.run("stop\n");
  EXPECT_LT(rig.platform.now() - before, 5u) << "nothing heard, nothing faded";
  EXPECT_EQ(rig.engine->music.cdTrack, -1);
  // A folder without track files is no better; once the files are there, the next play finds them.
  rig.game.write("cd/readme.txt", "x");
  rig.run("play \"*2\"\n");
  EXPECT_TRUE(rig.engine->sound.cdPlayer.failed);
  rig.game.write("cd/track02.ogg.wav", "x");
  rig.game.write("cd/track02.wav", TestSoundWav(44100));
  rig.run("playstop\nplay \"*2\"\n");
  EXPECT_FALSE(rig.engine->sound.cdPlayer.failed);
  EXPECT_TRUE(CdTrackPlaying(*rig.engine));
}

TEST(CdAudio, ATrackItsFileCannotPlayIsThePlayError) {
  struct Case {
    const char* file; // written as cd/track02.*, beside cd/track03.wav
    const char* contents;
  };
  // A gap in the numbering, or a file the sound library cannot read.
  const Case cases[] = {{nullptr, nullptr}, {"cd/track02.ogg", "not music at all"}};
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("cd/track03.wav", TestSoundWav(100));
    if (c.file) rig.game.write(c.file, c.contents);
    const ScriptError e = rig.runError("play \"*2\"\n");
    EXPECT_EQ(e.caption, Sjis("CD-DA再生エラー")) << (c.file ? c.file : "gap");
    EXPECT_EQ(ErrorText(e), Sjis("トラック2を再生できません。"));
  }
  // Of two files of one track, the first the library reads plays.
  SoundRig rig;
  rig.game.write("cd/track01.aaa", "not music at all");
  rig.game.write("cd/track01.wav", TestSoundWav(100));
  EXPECT_EQ(rig.runError("play \"*1\"\n").caption, "<no error>");
  EXPECT_TRUE(CdTrackPlaying(*rig.engine));
}

TEST(CdAudio, TheMenuSwitchKeepsTheTrackAndRestartsItWhenOnAgain) {
  SoundRig rig;
  rig.game.write("cd/track01.wav", TestSoundWav(44100 * 2));
  rig.engine->menuBar = BuiltInMenuBar();
  rig.engine->music.cdFadeTime = 1000; // the switch never fades
  rig.run("play \"*1\"\nwait 500\n");
  HandleMenuCommand(*rig.engine, kMenuCdOff);
  EXPECT_FALSE(rig.engine->soundSettings.cdOn);
  EXPECT_FALSE(rig.engine->sound.cdPlayer.open);
  EXPECT_EQ(rig.engine->sound.mixer.streams[kCdSlot].source, nullptr);
  EXPECT_EQ(rig.engine->music.cdTrack, 1);
  EXPECT_TRUE(rig.engine->music.cdRepeat);
  // While off, tracks are recorded but not heard.
  rig.run("play \"*1\"\n");
  EXPECT_FALSE(CdTrackPlaying(*rig.engine));
  const uint32_t before = rig.platform.now();
  HandleMenuCommand(*rig.engine, kMenuCdOn);
  EXPECT_LT(rig.platform.now() - before, 5u);
  EXPECT_TRUE(rig.engine->soundSettings.cdOn);
  ASSERT_TRUE(CdTrackPlaying(*rig.engine)) << "the track starts again";
  EXPECT_EQ(rig.engine->sound.mixer.streams[kCdSlot].taken.load(), 0u) << "from its beginning";
  EXPECT_TRUE(rig.engine->music.cdRepeat);
  const MenuItem* on = FindMenuCommand(rig.platform.menuBar(), kMenuCdOn);
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(on->checked);
}

TEST(CdVolume, CommandsReadAndSetTheCdLineAndTheRestoreVolume) {
  SoundRig rig;
  rig.engine->vars.numbers[5] = 77;
  rig.run("getcdvol %5\n");
  EXPECT_EQ(rig.engine->vars.numbers[5], 65535) << "full at start";
  rig.run("setcdvol 30000\ngetcdvol %5\nsetcdrestorevol 1234\nrestorecdvol\ngetcdvol %6\n");
  EXPECT_EQ(rig.engine->vars.numbers[5], 30000);
  EXPECT_EQ(rig.engine->vars.numbers[6], 1234);
  rig.run("setcdvol 500\nresetcdrestorevol\nrestorecdvol\n");
  EXPECT_EQ(GetCdVolume(*rig.engine), 500) << "no restore volume: nothing changes";
  EXPECT_EQ(rig.engine->sound.cdRestoreVolume, -1);
  // At the program's end the restore volume is set, unless it is -1.
  rig.run("setcdrestorevol 30000\n");
  RestoreCdVolumeAtExit(*rig.engine);
  EXPECT_EQ(GetCdVolume(*rig.engine), 30000);
  // The define block knows them too.
  rig.engine->interp.mode = RunMode::Define;
  rig.run("setcdrestorevol 12\nsetcdvol 99\n");
  EXPECT_EQ(rig.engine->sound.cdRestoreVolume, 12);
  EXPECT_EQ(GetCdVolume(*rig.engine), 99);
  const ScriptError e = rig.runError("getcdvol $1\n");
  EXPECT_EQ(e.caption, Sjis("構文エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("movの第一引数は数字変数です。"));
}
