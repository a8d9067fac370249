// The video commands: playing on the virtual clock, the pictures a screenshot
// shows, clicks, archives, errors, stopping, the sound in the mix, and `ie`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/main_loop.h"
#include "platform/png_file.h"
#include "sound/video_player.h"
#include "tests/sound/sound_rig.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/video_files.h"

namespace fs = std::filesystem;

namespace {

// 40 ms a picture.
constexpr int kRate = 25;
constexpr int kPictureMs = 1000 / kRate;

TestVideoSpec Spec(TestVideoFormat format, int pictures, bool tone = true) {
  TestVideoSpec spec;
  spec.format = format;
  spec.pictures = pictures;
  spec.picturesPerSecond = kRate;
  spec.tone = tone;
  return spec;
}

void WriteVideo(GameFolder& game, const std::string& name, const TestVideoSpec& spec) {
  const std::string error = WriteTestVideo(game.path() + name, spec);
  ASSERT_EQ(error, "") << name;
}

// Whether every pixel of the picture is within a coding error of colour.
::testing::AssertionResult AllOfColour(const RgbImage& image, uint32_t colour, int width, int height) {
  if (image.width != width || image.height != height)
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height;
  for (int y = 0; y < height; y += 7)
    for (int x = 0; x < width; x += 7) {
      const uint32_t p = image.pixel(x, y);
      for (int shift : {16, 8, 0})
        if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 12)
          return ::testing::AssertionFailure() << std::hex << "pixel " << std::dec << x << "," << y << " is "
                                               << std::hex << p << ", not " << colour;
    }
  return ::testing::AssertionSuccess();
}

// A run of a game whose start is the statements given.
InProcessRun RunGame(GameFolder& game, const std::string& start, const std::string& input = "",
                     const std::string& firstLine = "") {
  game.script(firstLine + "*define\ngame\n*start\n" + start);
  return RunInProcess(game, input);
}

} // namespace

TEST(Video, PlaysToItsEndInItsTimeOnTheVirtualClock) {
  struct Case {
    const char* command;
    const char* file;
    TestVideoFormat format;
    int pictures;
    bool tone;
  };
  const Case cases[] = {
      {"avi", "v.avi", TestVideoFormat::MjpegAvi, 5, true},
      {"avi", "v.avi", TestVideoFormat::MjpegAvi, 12, false},
      {"mpegplay", "v.mpg", TestVideoFormat::Mpeg1, 10, false},
      {"mpegplay", "v.mpg", TestVideoFormat::Mpeg1, 10, true},
      {"mpegplay", "v.avi", TestVideoFormat::MjpegAvi, 8, true}, // the one player takes both
  };
  for (const Case& c : cases) {
    for (int skip : {0, 1}) {
      GameFolder game;
      WriteVideo(game, c.file, Spec(c.format, c.pictures, c.tone));
      const std::string line = std::string(c.command) + " \"" + c.file + "\"," + std::to_string(skip) + "\n";
      InProcessRun run = RunGame(game, "resettimer\n" + line + "gettimer %0\nend\n");
      EXPECT_EQ(run.reason, EndReason::End) << line;
      const int length = c.pictures * kPictureMs;
      EXPECT_GE(run.engine->vars.numbers[0], length) << line;
      EXPECT_LE(run.engine->vars.numbers[0], length + 60) << line;
      EXPECT_FALSE(run.engine->sound.videoPlayer.playing);
    }
  }
}

// Picture n is shown from n * 40 ms on, stretched to the screen, whatever the
// video's own size; after the video the window shows the game again.
TEST(Video, AScreenshotShowsThePictureDueAtItsTimeAtTheScreenSize) {
  struct Case {
    const char* firstLine;
    int width, height;
    TestVideoFormat format;
  };
  const Case cases[] = {
      {"", 640, 480, TestVideoFormat::MjpegAvi},
      {";mode800\n", 800, 600, TestVideoFormat::MjpegAvi},
      {"", 640, 480, TestVideoFormat::Mpeg1},
  };
  for (const Case& c : cases) {
    GameFolder game;
    const char* file = c.format == TestVideoFormat::Mpeg1 ? "v.mpg" : "v.avi";
    WriteVideo(game, file, Spec(c.format, 6));
    const std::string shot0 = game.path() + "s0.png", shot3 = game.path() + "s3.png";
    const std::string after = game.path() + "after.png";
    // The click command ends at the click; the video starts at once after it.
    InProcessRun run = RunGame(game, std::string("bg #204060,1\nclick\navi \"") + file + "\",0\nclick\nend\n",
                               "wait click 1 1\n+20 screenshot " + shot0 + "\n+120 screenshot " + shot3 +
                                   "\nwait screenshot " + after + "\n+10 click 1 1\n",
                               c.firstLine);
    EXPECT_EQ(run.reason, EndReason::End) << c.firstLine;
    RgbImage image;
    ASSERT_TRUE(ReadPng(shot0, image));
    EXPECT_TRUE(AllOfColour(image, TestVideoColour(0), c.width, c.height)) << c.firstLine << file;
    ASSERT_TRUE(ReadPng(shot3, image));
    EXPECT_TRUE(AllOfColour(image, TestVideoColour(3), c.width, c.height)) << c.firstLine << file;
    ASSERT_TRUE(ReadPng(after, image));
    EXPECT_TRUE(AllOfColour(image, 0x204060, c.width, c.height)) << "the game again";
  }
}

// A left click ends a video only with a non-zero skip; the click flag is not
// cleared first, so a click left over from before (here one made during a
// timed wait, which does not use it) ends it at once.
TEST(Video, AClickEndsItOnlyWhenSkippable) {
  struct Case {
    int skip;
    const char* before; // statements before the video
    const char* input;
    int lowMs, highMs; // the video's time
  };
  const Case cases[] = {
      {1, "", "wait click 1 1\n+300 click 5 5\n", 290, 360},
      {0, "", "wait click 1 1\n+300 click 5 5\n", 2000, 2060},
      {1, "", "wait click 1 1\n+300 key space\n", 290, 360},
      {1, "wait 200\n", "wait click 1 1\n+100 click 5 5\n", 0, 20},
      {0, "wait 200\n", "wait click 1 1\n+100 click 5 5\n", 2000, 2060},
  };
  for (const Case& c : cases) {
    GameFolder game;
    WriteVideo(game, "long.avi", Spec(TestVideoFormat::MjpegAvi, 50, false));
    InProcessRun run = RunGame(game,
                               std::string("click\n") + c.before + "resettimer\navi \"long.avi\"," +
                                   std::to_string(c.skip) + "\ngettimer %0\nend\n",
                               c.input);
    EXPECT_EQ(run.reason, EndReason::End);
    EXPECT_GE(run.engine->vars.numbers[0], c.lowMs) << c.skip << " " << c.before << c.input;
    EXPECT_LE(run.engine->vars.numbers[0], c.highMs) << c.skip << " " << c.before << c.input;
  }
}

TEST(Video, AFileFromAnArchiveIsExtractedPlayedAndDeleted) {
  for (const char* command : {"avi", "mpegplay"}) {
    SoundRig rig;
    rig.engine->archives.mode = true;
    GameFolder maker;
    WriteVideo(maker, "op.mpg", Spec(TestVideoFormat::Mpeg1, 10, false));
    rig.game.write("arc.orv", BuildArchiveBytes({{"movie\\op.mpg", 0, maker.read("op.mpg")}}));
    const uint32_t before = rig.platform.now();
    rig.run(std::string(command) + " \"movie\\op.mpg\",0\n");
    EXPECT_GE(rig.platform.now() - before, 10u * kPictureMs) << command << ": played to its end";
    EXPECT_TRUE(fs::is_empty(rig.engine->life.tempFolder)) << command << ": the extracted file is deleted";
  }
}

TEST(Video, FilesThatCannotBePlayed) {
  struct Case {
    std::string script;
    bool quiet; // noloaderror
    const char* caption;
    const char* message; // the start of the message
  };
  const Case cases[] = {
      {"avi \"none.avi\",0\n", false, "ロードエラー", "ファイルnone.aviを開けません。"},
      {"mpegplay \"none.mpg\",1\n", false, "ロードエラー", "ファイルnone.mpgを開けません。"},
      {"avi \"none.avi\",0\n", true, "<no error>", "<no error>"},
      {"mpegplay \"none.mpg\",0\n", true, "<no error>", "<no error>"},
      {"avi \"text.avi\",0\n", false, "AVI Error 1", ""},
      {"avi \"a.wav\",0\n", false, "AVI Error 2", ""},
      // mpegplay reports nothing: the command ends at once.
      {"mpegplay \"text.avi\",0\n", false, "<no error>", "<no error>"},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("text.avi", "RIFF, but not a video at all");
    rig.engine->pictureLoadSettings.noLoadError = c.quiet;
    const uint32_t before = rig.platform.now();
    const ScriptError error = rig.runError(c.script);
    EXPECT_EQ(Utf8(error.caption), c.caption) << c.script;
    EXPECT_EQ(Utf8(error.message).rfind(c.message, 0), 0u) << c.script << Utf8(error.message);
    if (std::string(c.caption) != "<no error>") {
      EXPECT_NE(Utf8(error.message), c.message) << "with a reason";
    }
    EXPECT_LT(rig.platform.now() - before, 20u) << c.script;
    EXPECT_FALSE(rig.engine->sound.videoPlayer.playing);
    EXPECT_TRUE(fs::is_empty(rig.engine->life.tempFolder));
  }
}

// StopAllMedia and a load close a player left open (defensively): it leaves
// the mixer and its extracted file is deleted. The window's close request
// during playback ends the video and the run.
TEST(Video, StopAllMediaLoadGameAndClosingTheWindowStopIt) {
  for (int way = 0; way < 2; ++way) {
    SoundRig rig;
    WriteVideo(rig.game, "v.avi", Spec(TestVideoFormat::MjpegAvi, 5));
    if (way == 1) {
      ASSERT_TRUE(SaveGame(*rig.engine, 1)) << "a slot to load";
    }
    const std::string temporary = rig.engine->life.tempFolder + "v.avi";
    fs::copy_file(rig.game.path() + "v.avi", temporary);
    VideoPlayer& player = rig.engine->sound.videoPlayer;
    player.file = std::make_unique<SoundFile>();
    player.file->path = temporary;
    player.file->temporary = true;
    VideoOpenResult opened = OpenVideoDecoder(temporary, 640, 480);
    ASSERT_TRUE(opened.decoder);
    player.decoder = std::move(opened.decoder);
    SetMixerStream(rig.engine->sound.mixer, kVideoSlot, RenderVideoSound, player.decoder.get());
    player.playing = true;
    if (way == 0)
      StopAllMedia(*rig.engine);
    else
      LoadGame(*rig.engine, 1);
    EXPECT_FALSE(player.playing) << way;
    EXPECT_FALSE(player.decoder) << way;
    EXPECT_EQ(rig.engine->sound.mixer.streams[kVideoSlot].source, nullptr) << way;
    EXPECT_FALSE(fs::exists(temporary)) << way;
  }
  GameFolder game;
  WriteVideo(game, "long.avi", Spec(TestVideoFormat::MjpegAvi, 100, false));
  InProcessRun run = RunGame(game, "click\navi \"long.avi\",0\nend\n", "wait click 1 1\n+500 close\n");
  EXPECT_EQ(run.reason, EndReason::Closed);
  EXPECT_FALSE(run.engine->sound.videoPlayer.playing);
}

// A switch to full screen and back during playback pauses the video for the
// switch only: it still takes its length, and the window shows the video.
TEST(Video, FullScreenSwitchesPauseAndResumeIt) {
  GameFolder game;
  WriteVideo(game, "v.avi", Spec(TestVideoFormat::MjpegAvi, 25));
  const std::string shot = game.path() + "full.png";
  InProcessRun run =
      RunGame(game, "bg #204060,1\nclick\nresettimer\navi \"v.avi\",0\ngettimer %0\nend\n",
              "wait click 1 1\n+210 menu 40002\n+10 screenshot " + shot + "\n+200 menu 40003\n");
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.platform->fullScreen() == false);
  EXPECT_GE(run.engine->vars.numbers[0], 25 * kPictureMs);
  EXPECT_LE(run.engine->vars.numbers[0], 25 * kPictureMs + 60);
  RgbImage image;
  ASSERT_TRUE(ReadPng(shot, image));
  EXPECT_TRUE(AllOfColour(image, TestVideoColour(5), 640, 480)) << "the video, not the game";
}

// The video's sound is mixed at full level while the pictures play.
TEST(Video, ItsSoundReachesTheMix) {
  SoundRig rig;
  WriteVideo(rig.game, "v.avi", Spec(TestVideoFormat::MjpegAvi, 10));
  const std::vector<int16_t> mix = rig.capture("avi \"v.avi\",0\nwait 50\n");
  size_t tone = 0;
  for (int16_t s : mix)
    if (s == kTestToneAmplitude || s == -kTestToneAmplitude) ++tone;
  // 10 pictures of 40 ms: 17640 frames of two samples.
  EXPECT_GE(tone, 17640u * 2 * 95 / 100);
  EXPECT_LE(tone, 17640u * 2);
  EXPECT_EQ(rig.engine->sound.mixer.streams[kVideoSlot].source, nullptr) << "off the mixer at the end";
}

// mpegplay plays a file with sound alone (avi refuses it, see above): the
// sound comes through unchanged, and the command ends with it.
TEST(Video, MpegplayPlaysASoundWithoutPictures) {
  SoundRig rig;
  const uint32_t before = rig.platform.now();
  const std::vector<int16_t> mix = rig.capture("mpegplay \"a.wav\",0\n");
  const uint32_t took = rig.platform.now() - before;
  EXPECT_GE(took, kTestSoundFrames * 1000 / kAudioRate);
  EXPECT_LE(took, kTestSoundFrames * 1000 / kAudioRate + 60);
  const std::vector<int16_t> sound = TestSound(kTestSoundFrames);
  const size_t start = FirstSoundFrame(mix);
  ASSERT_LE((start + kTestSoundFrames) * 2, mix.size());
  for (size_t i = 0; i < sound.size(); ++i)
    ASSERT_EQ(mix[start * 2 + i], sound[i]) << i;
}

// ie opens "file:" with the game folder and the name (its '\' as '/') in the
// browser, as one address, and goes on at once.
TEST(Video, IeOpensThePageOfTheGameFolderInTheBrowser) {
  struct Case {
    const char* name;
    const char* tail;
  };
  const Case cases[] = {{"page.html", "page.html"},
                        {"doc\\はじめに one.html", "doc/はじめに one.html"},
                        {"missing.htm", "missing.htm"}};
  for (const Case& c : cases) {
    SoundRig rig;
    const uint32_t before = rig.platform.now();
    rig.run(std::string("ie \"") + c.name + "\"\n");
    const std::string folder = fs::absolute(rig.game.path()).lexically_normal().string();
    ASSERT_EQ(rig.platform.browserAddresses().size(), 1u);
    EXPECT_EQ(rig.platform.browserAddresses()[0], "file:" + folder + c.tail);
    EXPECT_LT(rig.platform.now() - before, 5u);
  }
}

// The decoder on its own: stepped through in 10 ms steps, it shows every
// picture exactly once, at its time and in its order, whatever the coding
// (pictures standing alone, or predicted from earlier ones).
TEST(VideoDecoder, ShowsEachPictureOnceAtItsTime) {
  struct Case {
    TestVideoFormat format;
    int gop;
  };
  const Case cases[] = {
      {TestVideoFormat::MjpegAvi, 1}, {TestVideoFormat::Mpeg1, 1}, {TestVideoFormat::Mpeg1, 4}};
  for (const Case& c : cases) {
    GameFolder game;
    TestVideoSpec spec = Spec(c.format, 8, false);
    spec.gopSize = c.gop;
    WriteVideo(game, "v", spec);
    VideoOpenResult opened = OpenVideoDecoder(game.path() + "v", 32, 24);
    ASSERT_TRUE(opened.decoder) << opened.reason;
    VideoDecoder& decoder = *opened.decoder;
    std::vector<uint32_t> changedAt;
    uint32_t ms = 0;
    for (; ms < 2000 && !VideoFinished(decoder, ms); ms += 10) {
      if (!AdvanceVideo(decoder, ms)) continue;
      changedAt.push_back(ms);
      const FrameView picture = VideoPicture(decoder);
      ASSERT_EQ(picture.width, 32);
      ASSERT_EQ(picture.height, 24);
      // Bottom-up blue, green, red: the middle pixel.
      const uint8_t* p = picture.pixels + 12 * picture.stride + 16 * 3;
      const uint32_t colour = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      const uint32_t want = TestVideoColour(int(changedAt.size()) - 1);
      for (int shift : {16, 8, 0})
        EXPECT_LE(std::abs(int((colour >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 12)
            << "picture " << changedAt.size() - 1 << " gop " << c.gop << std::hex << " " << colour;
    }
    EXPECT_EQ(VideoPicturesShown(decoder), 8u) << c.gop;
    ASSERT_EQ(changedAt.size(), 8u) << c.gop;
    for (size_t n = 0; n < changedAt.size(); ++n)
      EXPECT_EQ(changedAt[n], n * kPictureMs) << "picture " << n << " gop " << c.gop;
    EXPECT_EQ(ms, 8u * kPictureMs) << "finished once the last picture's time is over";
  }
}
