// savefileexist and savetime: whether a slot exists and when it was written,
// and the errors for parameters that are not numeric variables.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "core/engine.h"
#include "sound/cd_player.h"
#include "sound/sound_system.h"
#include "tests/persist/save_fixture.h"
#include "tests/sound/wav_bytes.h"

namespace {

// A second of 16-bit stereo silence with one loud frame, as a WAV file.
std::string TinyTrackWav() {
  std::string data(44100 * 4, '\0');
  data[0] = 0x10;
  return WavFile(1, 2, 44100, 16, data, uint32_t(data.size()));
}

// A load starts again the streamed music that belongs in saves (bgm, mp3save,
// ...) and leaves music started with mp3 silent.
TEST(LoadGameMusic, StreamedMusicComesBackOnlyWhenItBelongsInSaves) {
  struct Case {
    const char* start;
    bool playsAfterLoad;
  };
  for (const Case& c : {Case{"bgm", true}, Case{"mp3save", true}, Case{"mp3", false}}) {
    GameFolder game;
    game.script(std::string("*define\ngame\n*start\n") + c.start +
                " \"theme.ogg\"\nsavegame 1\nif %4000 == 1 goto *after\nmov %4000,1\nstop\nloadgame 1\n"
                "*after\ntesthook1\nend\n");
    bool playing = !c.playsAfterLoad;
    const InProcessRun run =
        RunWithHooks(game, {[&](Engine& e) { playing = e.sound.streamedPlayer.active; }});
    ASSERT_EQ(run.reason, EndReason::End) << c.start << (run.boxes().empty() ? "" : run.boxes()[0].second);
    EXPECT_EQ(playing, c.playsAfterLoad) << c.start;
  }
}

// A load starts the saved CD track again with its repeat: a looping track
// goes on repeating, one played once plays once more from its start.
TEST(LoadGameMusic, TheSavedCdTrackStartsAgainWithItsRepeat) {
  struct Case {
    const char* start;
    bool repeats;
  };
  for (const Case& c : {Case{"play", true}, Case{"playonce", false}}) {
    GameFolder game;
    game.write("cd/track02.wav", TinyTrackWav());
    game.script(std::string("*define\ngame\n*start\n") + c.start +
                " \"*2\"\nsavegame 1\nif %4000 == 1 goto *after\nmov %4000,1\nplaystop\nloadgame 1\n"
                "*after\ntesthook1\nend\n");
    bool playing = false, repeat = !c.repeats;
    int32_t track = 0;
    const InProcessRun run = RunWithHooks(game, {[&](Engine& e) {
                                            playing = CdTrackPlaying(e);
                                            repeat = e.music.cdRepeat;
                                            track = e.music.cdTrack;
                                          }});
    ASSERT_EQ(run.reason, EndReason::End) << c.start << (run.boxes().empty() ? "" : run.boxes()[0].second);
    EXPECT_TRUE(playing) << c.start;
    EXPECT_EQ(track, 2) << c.start;
    EXPECT_EQ(repeat, c.repeats) << c.start;
  }
}

// A load stops and releases the looping sound channels; a sound playing once goes on.
TEST(LoadGameSounds, LoopingChannelsStopAndSoundsPlayingOnceGoOn) {
  GameFolder game;
  game.script("*define\ngame\n*start\nsavegame 1\nif %4000 == 1 goto *after\nmov %4000,1\n"
              "dwaveloop 3,\"rain.wav\"\ndwave 4,\"other.wav\"\nloadgame 1\n*after\ntesthook1\nend\n");
  bool looping = true, once = false;
  const InProcessRun run = RunWithHooks(game, {[&](Engine& e) {
                                          looping = e.sound.channelTable.channels[3].loaded;
                                          once = e.sound.channelTable.channels[4].loaded;
                                        }});
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  EXPECT_FALSE(looping) << "the looping channel was released";
  EXPECT_TRUE(once) << "the sound playing once was left alone";
}

TEST(SaveFileExist, TellsWhetherTheSlotFileExists) {
  GameFolder game;
  game.write("save3.dat", "x");
  game.write("save-1.dat", "x");
  game.script("*define\ngame\n*start\nmov %1,9:mov %2,9:mov %3,9\nsavefileexist %1,3\nsavefileexist %2,4\n"
              "savefileexist %3,-1\nend\n");
  const InProcessRun run = RunWithHooks(game, {});
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->vars.numbers[1], 1);
  EXPECT_EQ(run.engine->vars.numbers[2], 0);
  EXPECT_EQ(run.engine->vars.numbers[3], 1);
}

// The file's modification time in local time; a missing slot sets only the month to 0.
TEST(SaveTime, GivesTheFilesLocalModificationTime) {
  GameFolder game;
  game.write("save2.dat", "x");
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 10; // November
  when.tm_mday = 23;
  when.tm_hour = 21;
  when.tm_min = 7;
  when.tm_isdst = -1;
  const time_t stamp = mktime(&when);
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(utime((game.path() + "save2.dat").c_str(), &times), 0);
  // The define block may ask too (its variables are cleared when the game starts).
  game.script("*define\nsavetime 2,%1,%2,%3,%4\ngame\n*start\nsavetime 2,%1,%2,%3,%4\nmov %5,8:mov %6,8:mov "
              "%7,8:mov %8,8\n"
              "savetime 9,%5,%6,%7,%8\nend\n");
  const InProcessRun run = RunWithHooks(game, {});
  ASSERT_EQ(run.reason, EndReason::End);
  const auto& v = run.engine->vars.numbers;
  EXPECT_EQ(v[1], 11);
  EXPECT_EQ(v[2], 23);
  EXPECT_EQ(v[3], 21);
  EXPECT_EQ(v[4], 7);
  EXPECT_EQ(v[5], 0);
  EXPECT_EQ(v[6], 8);
  EXPECT_EQ(v[7], 8);
  EXPECT_EQ(v[8], 8);
}

TEST(SaveCommands, ParametersThatAreNotNumericVariables) {
  struct Case {
    const char* line;
    const char* caption;
    const char* message;
  };
  for (const Case& c : {Case{"savefileexist $1,1", "エラー", "savefileexistの第一引数は数字変数です。"},
                        Case{"savetime 1,1,%2,%3,%4", "構文エラー", "savedateの第二引数は数字変数です。"},
                        Case{"savetime 1,%1,$2,%3,%4", "構文エラー", "savedateの第三引数は数字変数です。"},
                        Case{"savetime 1,%1,%2,3,%4", "構文エラー", "savedateの第四引数は数字変数です。"},
                        Case{"savetime 1,%1,%2,%3,?4", "構文エラー", "savedateの第五引数は数字変数です。"}}) {
    SCOPED_TRACE(c.line);
    GameFolder game;
    game.script(std::string("*define\ngame\n*start\n") + c.line + "\nend\n");
    const InProcessRun run = RunWithHooks(game, {});
    const auto boxes = run.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, c.caption);
    EXPECT_EQ(ErrorText(boxes[0].second), c.message);
  }
}

} // namespace
