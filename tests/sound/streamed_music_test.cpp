// Streamed music: decoding as it plays, its volume, fade, repeat and errors.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sndfile.h>

#include "sound/media.h"
#include "sound/music_stream.h"
#include "tests/sound/sound_rig.h"

namespace {

std::vector<int16_t> StreamAll(const std::string& path) {
  MusicStream stream;
  EXPECT_TRUE(OpenMusicStream(stream, path)) << path;
  std::vector<int16_t> out;
  // Room for 300 stereo frames. ReadMusicFrames counts in frames, so the samples to append are got
  // * 2, and 0 marks the end.
  int16_t piece[2 * 300];
  size_t got;
  while ((got = ReadMusicFrames(stream, piece, 300)) > 0)
    out.insert(out.end(), piece, piece + got * 2);
  EXPECT_TRUE(stream.finished);
  return out;
}

} // namespace

TEST(MusicStream, DecodesAsItPlaysInTheOutputFormat) {
  GameFolder game;
  // At the output rate every frame comes through as it is, however the reads are cut.
  game.write("stereo.wav", TestSoundWav(1234));
  // 1234 frames are four full reads of 300 and a last one of 34, so both the seams between reads
  // and a short final read are covered.
  EXPECT_EQ(StreamAll(game.path() + "stereo.wav"), TestSound(1234));
  // A mono ramp at 22050 Hz: both sides, twice the frames, the new ones halfway between.
  std::vector<int16_t> ramp;
  for (int i = 0; i < 500; ++i)
    ramp.push_back(int16_t(i * 10));
  const std::string data = Pcm16Bytes(ramp);
  game.write("ramp.wav", WavFile(1, 1, 22050, 16, data, uint32_t(data.size())));
  const std::vector<int16_t> out = StreamAll(game.path() + "ramp.wav");
  // 500 input frames at half the output rate give 1000 stereo frames.
  ASSERT_EQ(out.size(), 1000u * 2);
  // The last two frames are left out: they belong to the last input sample, which has no following
  // one to interpolate towards.
  for (size_t j = 0; j < 998; ++j) {
    // Input sample i has the value 10 * i and lands on output frame 2 * i, so frame j should be 5
    // * j. Frame 7 lies between 30 and 40 and gives 35.
    ASSERT_NEAR(out[j * 2], int(j) * 5, 1) << j;
    ASSERT_EQ(out[j * 2], out[j * 2 + 1]) << j;
  }
}

TEST(MusicStream, ReadsCompressedFormatsOfTheLibrary) {
  // FLAC is lossless: the stream gives back exactly what was written.
  GameFolder game;
  const std::string path = game.path() + "m.flac";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  const std::vector<int16_t> sound = TestSound(3000);
  // The count is in frames: 3000 frames are the 6000 samples of the sound.
  sf_writef_short(out, sound.data(), 3000);
  // Closing completes the file on disk, so it has to happen before the stream opens it.
  sf_close(out);
  EXPECT_EQ(StreamAll(path), sound);
  MusicStream stream;
  // The extension promises music but the content is plain text, so opening must fail on what the
  // file holds.
  game.write("text.mp3", "not music at all");
  EXPECT_FALSE(OpenMusicStream(stream, game.path() + "text.mp3"));
}

// An Ogg Vorbis file cut short within its headers is refused, and refusing it
// costs nothing: the library leaked its decoder's info record (5784 bytes) at
// each such open, 157 MB over 20000 tries of one `bgm`. The heap must not
// grow over many tries (a leak check, under the leak sanitizer, also sees it).
TEST(MusicStream, AnOggCutShortIsRefusedWithoutLeaking) {
  GameFolder game;
  const std::string path = game.path() + "m.ogg";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  const std::vector<int16_t> sound = TestSound(20000);
  sf_writef_short(out, sound.data(), 20000);
  sf_close(out);
  // Whole, it plays (lossy: about as many frames as written).
  EXPECT_NEAR(double(StreamAll(path).size()), double(sound.size()), 4096.0);
  const std::string whole = game.read("m.ogg");
  ASSERT_GT(whole.size(), 4000u);
  for (const size_t length : {size_t(100), size_t(58), size_t(400), size_t(3000)}) {
    SCOPED_TRACE(length);
    game.write("cut.ogg", whole.substr(0, length));
    MusicStream first;
    EXPECT_FALSE(OpenMusicStream(first, game.path() + "cut.ogg"));
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 300; ++i) {
      MusicStream stream;
      OpenMusicStream(stream, game.path() + "cut.ogg");
    }
    EXPECT_LT(mallinfo2().uordblks, before + 64 * 1024) << "the heap grew over 300 refused opens";
  }
}

TEST(StreamedMusic, PlaysAtTheBgmVolume) {
  struct Case {
    const char* script;
    int attenuation;
  };
  // mp3vol 0 is -99.99 dB: below the smallest 16-bit step.
  const Case cases[] = {{"", 0}, {"mp3vol 50\n", 50}, {"mp3vol 80\n", 20}, {"mp3vol 0\n", 100}};
  for (const Case& c : cases) {
    SoundRig rig;
    const std::vector<int16_t> mix = rig.capture(std::string(c.script) + "mp3 \"a.wav\"\nwait 100\n");
    const std::vector<int16_t> sound = TestSound(kTestSoundFrames);
    const size_t start = FirstSoundFrame(mix);
    // At full attenuation there is no first sounding frame to align on, so the whole mix is
    // checked for silence and the comparison is skipped.
    if (c.attenuation == 100) {
      EXPECT_EQ(start, mix.size() / 2) << c.script;
      continue;
    }
    ASSERT_LE((start + kTestSoundFrames) * 2, mix.size()) << c.script;
    for (size_t i = 0; i < sound.size(); ++i)
      ASSERT_NEAR(mix[start * 2 + i], ModelLevel(sound[i], c.attenuation), 1) << c.script << " " << i;
    // For a silent tail FirstSoundFrame returns the tail's length in frames, which is the mix less
    // the lead-in and the piece.
    EXPECT_EQ(
        FirstSoundFrame(std::vector<int16_t>(mix.begin() + long((start + kTestSoundFrames) * 2), mix.end())),
        mix.size() / 2 - start - kTestSoundFrames)
        << c.script << ": silence after the piece";
  }
}

// The repeating commands loop the piece in the mixer: it never ends, and the
// timer finds nothing to start again; a piece played once ends and stays so.
TEST(StreamedMusic, RepeatingPiecesLoopInTheMixer) {
  struct Case {
    const char* command;
    bool repeats;
    bool saved;
  };
  const Case cases[] = {{"mp3", false, false},    {"bgmonce", false, false}, {"mp3save", false, true},
                        {"bgmsave", false, true}, {"mp3loop", true, true},   {"bgm", true, true}};
  for (const Case& c : cases) {
    SoundRig rig;
    rig.run(std::string(c.command) + " \"a.wav\"\n");
    EXPECT_EQ(rig.engine->music.streamedName, "a.wav") << c.command;
    EXPECT_EQ(rig.engine->music.streamedRepeat, c.repeats) << c.command;
    EXPECT_EQ(rig.engine->sound.streamedPlayer.saved, c.saved) << c.command;
    rig.platform.sleep(100); // past the 45 ms piece's end
    EXPECT_EQ(MixerStreamEnded(rig.engine->sound.mixer, kStreamedMusicSlot), !c.repeats) << c.command;
    OnMusicTimer(*rig.engine);
    EXPECT_EQ(MixerStreamEnded(rig.engine->sound.mixer, kStreamedMusicSlot), !c.repeats) << c.command;
    EXPECT_EQ(rig.engine->music.streamedName, "a.wav") << c.command << ": an ended piece keeps its name";
  }
}

TEST(StreamedMusic, StopFadesOutOverTheFadeTime) {
  struct Case {
    const char* volume;
    uint32_t lowest, highest; // ms that stop takes
  };
  // Full volume: 100 steps of 20 ms; silent: nothing to fade.
  const Case cases[] = {{"mp3vol 100\n", 1990, 2010}, {"mp3vol 50\n", 1990, 2010}, {"mp3vol 0\n", 0, 0}};
  for (const Case& c : cases) {
    SoundRig rig;
    // Five seconds, longer than the fade, so that the piece cannot end on its own while stop is
    // being timed.
    rig.game.write("long.wav", TestSoundWav(44100 * 5));
    // Spread over 100 steps this makes 20 ms each. Half volume takes just as long as full volume,
    // so the time does not shrink with the level.
    rig.engine->music.mp3FadeTime = 2000;
    rig.run(std::string(c.volume) + "bgm \"long.wav\"\n");
    const int32_t volumeBefore = rig.engine->volumes.bgm;
    const uint32_t before = rig.platform.now();
    rig.run("stop\n");
    const uint32_t took = rig.platform.now() - before;
    EXPECT_GE(took, c.lowest) << c.volume;
    EXPECT_LE(took, c.highest) << c.volume;
    EXPECT_EQ(rig.engine->volumes.bgm, volumeBefore) << "the volume is put back";
    EXPECT_FALSE(rig.engine->sound.streamedPlayer.active);
    EXPECT_TRUE(rig.engine->music.streamedName.empty());
    // The mixer must let go of the source as well, or it would go on asking a stopped player for
    // frames.
    EXPECT_EQ(rig.engine->sound.mixer.streams[kStreamedMusicSlot].source, nullptr);
  }
}

TEST(StreamedMusic, TheFadeIsHeardGettingQuieter) {
  SoundRig rig;
  rig.game.write("long.wav", TestSoundWav(44100 * 5));
  rig.engine->music.mp3FadeTime = 1000;
  const std::vector<int16_t> mix = rig.capture("bgm \"long.wav\"\nwait 100\nstop\nwait 100\n");
  // The loudest sample of each 100 ms during the fade falls, and the end is silent.
  const size_t start = FirstSoundFrame(mix);
  // Larger than any 16-bit level, so the first part always passes and sets the mark for the next.
  int previous = 1 << 20;
  // Parts are 4410 frames, 100 ms each. Part 1 begins 100 ms after the first sound, about when
  // stop is reached, and part 10 covers the end of the 1000 ms fade.
  for (size_t part = 1; part <= 10; ++part) {
    int loudest = 0;
    for (size_t i = (start + part * 4410) * 2; i < (start + (part + 1) * 4410) * 2 && i < mix.size(); ++i)
      loudest = std::max(loudest, std::abs(int(mix[i])));
    EXPECT_LE(loudest, previous) << "part " << part;
    previous = loudest;
  }
  EXPECT_LT(previous, 20000 / 10);
  // The last 4000 samples are 2000 frames, about 45 ms, and lie well inside the 100 ms wait that
  // follows the fade.
  for (size_t i = mix.size() - 4000; i < mix.size(); ++i)
    ASSERT_EQ(mix[i], 0) << i;
}

TEST(StreamedMusic, MissingAndUndecodableFiles) {
  for (const bool quiet : {false, true}) {
    SoundRig rig;
    rig.engine->pictureLoadSettings.noLoadError = quiet;
    const ScriptError e = rig.runError("bgm \"none.mp3\"\n");
    if (quiet) {
      EXPECT_EQ(e.caption, "<no error>");
    } else {
      EXPECT_EQ(e.caption, Sjis("ロードエラー"));
      EXPECT_EQ(ErrorText(e), Sjis("ファイルnone.mp3を開けません。"));
    }
    // Whether the error is shown or suppressed, no source may stay attached to the mixer.
    EXPECT_EQ(rig.engine->sound.mixer.streams[kStreamedMusicSlot].source, nullptr);
  }
  SoundRig rig;
  rig.game.write("bad.mp3", "not music at all");
  EXPECT_EQ(rig.runError("bgm \"bad.mp3\"\n").caption, "<no error>") << "silence, no message";
  // Unlike a missing file, one that cannot be decoded still leaves the player active, so the music
  // counts as started although nothing sounds.
  EXPECT_TRUE(rig.engine->sound.streamedPlayer.active);
  rig.run("mp3 \"\"\n");
  EXPECT_FALSE(rig.engine->sound.streamedPlayer.active) << "an empty name stops the music";
}
