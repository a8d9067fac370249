// The channel commands, the wave player and the volume commands, run in this
// process on the headless mix.
#include <gtest/gtest.h>

#include <filesystem>

#include "menus/window_procedure.h"
#include "sound/channels.h"
#include "sound/media.h"
#include "tests/sound/sound_rig.h"
#include "tests/support/archive_fixture.h"

namespace fs = std::filesystem;

namespace {

// Checks that the capture holds the test sound once from its first sound, at the
// attenuation's level within one step, then silence.
void ExpectSoundAt(const std::vector<int16_t>& mix, int attenuation, const std::string& what) {
  // The reference sound is interleaved left and right, so its 2000 frames are 4000 samples; frame
  // numbers are doubled wherever they index the mix.
  const std::vector<int16_t> sound = TestSound(kTestSoundFrames);
  // At full attenuation there is no start to align on. FirstSoundFrame then gives the frame count
  // of the whole capture, so equality with mix.size() / 2 means that nothing sounded.
  if (attenuation >= 100) {
    EXPECT_EQ(FirstSoundFrame(mix), mix.size() / 2) << what << ": silence expected";
    return;
  }
  const size_t start = FirstSoundFrame(mix);
  // This has to hold before the loop below indexes the mix. An ASSERT in this helper leaves only
  // the helper, so the calling test goes on after a failure.
  ASSERT_LE((start + kTestSoundFrames) * 2, mix.size()) << what;
  for (size_t i = 0; i < sound.size(); ++i)
    ASSERT_NEAR(mix[start * 2 + i], ModelLevel(sound[i], attenuation), 1) << what << " sample " << i;
  for (size_t i = (start + kTestSoundFrames) * 2; i < mix.size(); ++i)
    ASSERT_EQ(mix[i], 0) << what << ": silence after the sound, sample " << i;
}

} // namespace

// The 2000 frames last about 45 ms at 44100 Hz, so the "wait 100" added to each script leaves room
// for the whole sound and some silence after it.
TEST(SoundChannels, PlayTheDecodedSoundAtTheVolumeOfTheirKind) {
  struct Case {
    const char* script;
    int attenuation;
  };
  // The expected attenuation is 100 minus the volume: sevol 90 gives 10, sevol 1 gives 99 and
  // sevol 0 gives 100, which is silence. Where both volumes are set they differ, so a channel that
  // took the wrong one would be noticed.
  const Case cases[] = {
      {"dwave 1,\"a.wav\"\n", 0},
      {"sevol 100\ndwave 3,\"a.wav\"\n", 0},
      {"sevol 90\ndwave 49,\"a.wav\"\n", 10},
      {"sevol 50\ndwave 1,\"a.wav\"\n", 50},
      {"sevol 1\ndwave 1,\"a.wav\"\n", 99},
      {"sevol 0\ndwave 1,\"a.wav\"\n", 100},
      {"voicevol 75\ndwave 0,\"a.wav\"\n", 25},
      {"voicevol 20\nsevol 100\ndwave 0,\"a.wav\"\n", 80}, // channel 0 takes the voice volume
      {"voicevol 0\nsevol 40\ndwave 2,\"a.wav\"\n", 60},   // the others the effect volume
  };
  // A new rig for each case keeps the volumes set by one script from reaching the next.
  for (const Case& c : cases) {
    SoundRig rig;
    ExpectSoundAt(rig.capture(std::string(c.script) + "wait 100\n"), c.attenuation, c.script);
  }
}

TEST(SoundChannels, VolumeCommandsChangeLoadedChannelsAtOnce) {
  SoundRig rig;
  // A loop does not end by itself, so the silence checked below can only come from sevol acting on
  // a channel that is already playing.
  const std::vector<int16_t> mix = rig.capture("dwaveloop 4,\"a.wav\"\nwait 20\nsevol 0\nwait 50\n");
  // Sounding for the first 20 ms, silent from about 20 ms on.
  const size_t start = FirstSoundFrame(mix);
  // 441 frames are 10 ms, so the sound has begun well before the volume changes at 20 ms.
  ASSERT_LT(start, 441u);
  // 20 ms are 882 frames; with the margin of 300 (about 7 ms) the check for silence begins at
  // frame 1182.
  const size_t change = 20 * 44100 / 1000 + 300; // past the moment of sevol, with a margin
  ASSERT_LT(change * 2, mix.size());
  for (size_t i = change * 2; i < mix.size(); ++i)
    ASSERT_EQ(mix[i], 0) << i;
  // Volumes are kept as attenuations, so sevol 0 is stored as 100, both in the engine's setting
  // and in the loaded channel.
  EXPECT_EQ(rig.channel(4).attenuation, 100);
  EXPECT_EQ(rig.engine->volumes.se, 100);
}

TEST(SoundChannels, LoopingRestartsAtTheStart) {
  SoundRig rig;
  const std::vector<int16_t> mix = rig.capture("dwaveloop 1,\"a.wav\"\nwait 200\n");
  const std::vector<int16_t> sound = TestSound(kTestSoundFrames);
  const size_t start = FirstSoundFrame(mix);
  // 200 ms are 8820 frames and four passes take 8000, so the sound must start within the first 820
  // frames for the comparison to stay inside the capture.
  ASSERT_GT(mix.size() / 2, start + 4 * kTestSoundFrames);
  // The index wraps at 4000 samples: k = 4000 is compared with sound[0] again, so even one frame
  // of gap between two passes fails.
  for (size_t k = 0; k < 4 * kTestSoundFrames * 2; ++k)
    ASSERT_EQ(mix[start * 2 + k], sound[k % sound.size()]) << k;
  EXPECT_TRUE(rig.voice(1).playing);
}

TEST(SoundChannels, PlayingALoadedChannelTwiceDoesNotRestartIt) {
  SoundRig rig;
  // The second dwaveplay comes 20 ms into the 45 ms sound. A restart there would break the sample
  // by sample match in ExpectSoundAt.
  const std::vector<int16_t> mix =
      rig.capture("dwaveload 5,\"a.wav\"\nwait 5\ndwaveplay 5\nwait 20\ndwaveplay 5\nwait 100\n");
  ExpectSoundAt(mix, 0, "dwaveplay twice");
  // Ended: a third play starts it again from its start.
  rig.run("dwaveplay 5\n");
  EXPECT_TRUE(rig.voice(5).playing);
}

TEST(SoundChannels, LoadWithoutPlayAndPlayOnAnEmptyChannel) {
  SoundRig rig;
  rig.run("dwaveload 6,\"a.wav\"\n");
  EXPECT_TRUE(rig.channel(6).loaded);
  EXPECT_FALSE(rig.channel(6).playing);
  EXPECT_FALSE(rig.voice(6).playing);
  // On an empty channel only the loop and playing flags are recorded.
  rig.run("dwaveplayloop 7\n");
  EXPECT_TRUE(rig.channel(7).playing && rig.channel(7).loop);
  EXPECT_FALSE(rig.channel(7).loaded || rig.voice(7).playing || rig.voice(7).hasSound);
}

TEST(SoundChannels, EmptyNamesAndStopCommandsStop) {
  // An empty name stops the channel for the loading command too, not just for the two that play.
  const char* stops[] = {"dwave 3,\"\"\n", "dwaveloop 3,\"\"\n", "dwaveload 3,\"\"\n", "dwavestop 3\n"};
  for (const char* stop : stops) {
    SoundRig rig;
    // The channel loops so that its sound cannot simply run out and pass for a stop.
    rig.run("dwaveloop 3,\"a.wav\"\n");
    ASSERT_TRUE(rig.voice(3).playing);
    rig.run(stop);
    EXPECT_FALSE(rig.channel(3).loaded || rig.channel(3).playing) << stop;
    EXPECT_FALSE(rig.voice(3).playing || rig.voice(3).hasSound) << stop;
  }
  // The wave player has a mixer voice of its own, apart from the numbered channels, and its
  // recorded name must be cleared along with the sound.
  for (const char* stop : {"wave \"\"\n", "wavestop\n", "waveloop \"\"\n"}) {
    SoundRig rig;
    rig.run("waveloop \"a.wav\"\n");
    ASSERT_TRUE(rig.voice(kWavePlayerVoice).playing);
    rig.run(stop);
    EXPECT_FALSE(rig.voice(kWavePlayerVoice).playing) << stop;
    EXPECT_TRUE(rig.engine->music.waveName.empty()) << stop;
  }
}

TEST(SoundChannels, ChannelNumbersOutsideTheTableAreIgnored) {
  SoundRig rig;
  // 50 and -1 lie just outside the table, whose last channel, 49, plays in the volume test above.
  rig.run("dwave 50,\"a.wav\"\ndwave -1,\"a.wav\"\ndwaveplay 99\ndwavestop 50\n");
  // Looking at every mixer voice also catches a bad number that spills over into the wave player's
  // voice.
  for (int v = 0; v < kMixerVoices; ++v)
    EXPECT_FALSE(rig.voice(v).hasSound) << v;
}

TEST(SoundSwitches, SoundOffAndSkipModeRefuseNewSoundsButKeepPlayingOnes) {
  struct Case {
    const char* what;
    bool soundOn, skip, soundInSkip;
    bool newSoundsPlay;
  };
  // A new sound plays when sound is on and the game is either not skipping or allows sound while
  // skipping. The last case shows that mode_wave_demo does not override sound off.
  const Case cases[] = {
      {"sound on", true, false, false, true},
      {"sound off", false, false, false, false},
      {"skipping", true, true, false, false},
      {"skipping with mode_wave_demo", true, true, true, true},
      {"sound off with mode_wave_demo", false, true, true, false},
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("voice/001.wav", TestSoundWav(100));
    // Both loops start while the rig's default settings still allow sound; the switches are
    // changed only afterwards.
    rig.run("dwaveloop 1,\"a.wav\"\nwaveloop \"a.wav\"\n");
    rig.engine->soundSettings.soundOn = c.soundOn;
    rig.engine->modes.skipMode = c.skip;
    rig.engine->soundSettings.soundInSkip = c.soundInSkip;
    rig.run("dwave 2,\"a.wav\"\ndwaveload 3,\"a.wav\"\ndv001\n");
    EXPECT_TRUE(rig.voice(1).playing) << c.what << ": the playing channel goes on";
    EXPECT_EQ(rig.voice(2).playing, c.newSoundsPlay) << c.what;
    EXPECT_EQ(rig.channel(3).loaded, c.newSoundsPlay) << c.what;
    EXPECT_EQ(rig.channel(0).loaded, c.newSoundsPlay) << c.what << ": the dv voice";
    EXPECT_TRUE(rig.voice(kWavePlayerVoice).playing) << c.what << ": the playing wave goes on";
    // A new wave stops the old one and is refused itself.
    rig.run("wave \"a.wav\"\n");
    // In the refusing cases this voice was playing a moment ago, so false shows that the old wave
    // is stopped before the new one is turned down.
    EXPECT_EQ(rig.voice(kWavePlayerVoice).playing, c.newSoundsPlay) << c.what;
  }
}

TEST(SoundErrors, MissingFilesAndUnconvertibleExtensions) {
  struct Case {
    const char* script;
    const char* name; // as the message names it
    // True for dwave, dwaveloop and dv. The loading command and the wave player's commands still
    // report a missing file under nodv.
    bool quietUnderNodv;
  };
  const Case cases[] = {
      {"dwave 1,\"nofile.wav\"\n", "nofile.wav", true},
      {"dwaveloop 1,\"nofile.wav\"\n", "nofile.wav", true},
      {"dwaveload 1,\"nofile.wav\"\n", "nofile.wav", false},
      {"dwave 1,\"music.ogg\"\n", "music.ogg", true}, // exists, but no plug-in converts it
      {"dwaveload 2,\"MUSIC.OGG\"\n", "MUSIC.OGG", false},
      {"wave \"nofile.wav\"\n", "nofile.wav", false},
      {"waveloop \"music.ogg\"\n", "music.ogg", false},
      {"dvabc\n", "voice\\abc.wav", true},
      {"vabc\n", "voice\\abc.wav", false},
  };
  for (const Case& c : cases) {
    for (const int flags : {0, 1, 2}) { // none, noloaderror, nodv
      SoundRig rig;
      // The file has to exist, so that the music.ogg cases fail for want of a converter and not
      // for want of a file.
      rig.game.write("music.ogg", "OggS");
      rig.engine->pictureLoadSettings.noLoadError = flags == 1;
      rig.engine->soundSettings.quietMissingVoices = flags == 2;
      const ScriptError e = rig.runError(c.script);
      const bool quiet = flags == 1 || (flags == 2 && c.quietUnderNodv);
      if (quiet) {
        EXPECT_EQ(e.caption, "<no error>") << c.script << " flags " << flags;
      } else {
        EXPECT_EQ(e.caption, Sjis("ロードエラー")) << c.script << " flags " << flags;
        EXPECT_EQ(ErrorText(e), Sjis("ファイル") + c.name + Sjis("を開けません。")) << c.script;
      }
      // Whether or not the failure was reported, it must leave no sound behind in the mixer.
      for (int v = 0; v < kMixerVoices; ++v)
        EXPECT_FALSE(rig.voice(v).hasSound) << c.script;
    }
  }
}

TEST(SoundErrors, VolumesOutsideTheScaleAreScriptErrors) {
  // 101 and -1 are the nearest values outside the scale; the script further down shows that 0 and
  // 100 themselves are accepted.
  for (const char* script : {"voicevol 101\n", "sevol -1\n", "mp3vol 200\n", "sevol 1000000\n", "bgmvol 101\n"}) {
    SoundRig rig;
    const ScriptError e = rig.runError(script);
    EXPECT_EQ(e.caption, Sjis("エラー")) << script;
    EXPECT_EQ(ErrorText(e), Sjis("ボリュームは０～１００です。")) << script;
  }
  SoundRig rig;
  rig.run("voicevol 0\nsevol 100\nmp3vol 30\nvoltest\n");
  EXPECT_EQ(rig.engine->volumes.voice, 100);
  EXPECT_EQ(rig.engine->volumes.se, 0);
  EXPECT_EQ(rig.engine->volumes.bgm, 70);
  rig.run("bgmvol 45\n");  // the streamed music's volume, as mp3vol sets it
  EXPECT_EQ(rig.engine->volumes.bgm, 55);
}

TEST(SoundFiles, BrokenFilesLeaveTheChannelEmptyWithoutAnError) {
  SoundRig rig;
  // The first 36 bytes of a plain WAV file are the 12 byte RIFF header and the 24 byte format
  // chunk, so the data chunk is cut off.
  rig.game.write("nodata.wav", TestSoundWav(10).substr(0, 36));
  // Both commands stand in one script: an error from dwave would end it before wave was tried.
  EXPECT_EQ(rig.runError("dwave 1,\"nodata.wav\"\nwave \"nodata.wav\"\n").caption, "<no error>");
  EXPECT_FALSE(rig.channel(1).loaded);
  EXPECT_FALSE(rig.voice(kWavePlayerVoice).playing);
}

TEST(SoundFiles, PluginsConvertOtherExtensions) {
  SoundRig rig;
  // The library is stored as testsnd.so while the plug-in list below says testsnd.dll, so the load
  // has to map the one name to the other.
  fs::copy_file(ORVN_TEST_SOUND_PLUGIN, rig.game.path() + "testsnd.so");
  // 100 samples at 22050 Hz in the plug-in's own format.
  std::string snd;
  PutLe(snd, 22050, 4);
  for (int i = 0; i < 100; ++i)
    PutLe(snd, uint16_t(2000 + i), 2);
  rig.game.write("b.snd", snd);
  // Each entry is a library and the extension it converts, parted by a bar. No file exists for
  // nolib.dll, which serves the failing case at the end.
  rig.engine->soundSettings.plugins = {"nolib.dll|xyz", "testsnd.dll|snd"};
  // The upper case name must find both the file b.snd and the plug-in registered for snd.
  rig.run("dwave 8,\"B.SND\"\n");
  ASSERT_TRUE(rig.channel(8).loaded);
  // 100 mono samples at 22050 Hz become 200 frames at 44100 Hz, and with two sides 400 samples.
  EXPECT_EQ(rig.engine->sound.mixer.voices[8].samples.size(), 200u * 2);
  EXPECT_EQ(rig.engine->sound.mixer.voices[8].samples[0], 2000);
  EXPECT_FALSE(rig.game.exists("tmp/Orvntmp.wav")) << "the converted file is deleted after the load";
  // A library that cannot be loaded: nothing happens, no error.
  EXPECT_EQ(rig.runError("dwave 9,\"c.xyz\"\n").caption, Sjis("ロードエラー")); // no such file
  rig.game.write("c.xyz", "x");
  // The file is looked for before its converter: the same command reported an error while c.xyz
  // was missing and is silent now that only the library fails.
  EXPECT_EQ(rig.runError("dwave 9,\"c.xyz\"\n").caption, "<no error>");
  EXPECT_FALSE(rig.channel(9).loaded);
}

TEST(WavePlayer, LoopingWaveRestartsOnTheTimerAndOnceDoesNot) {
  for (const bool loop : {false, true}) {
    SoundRig rig;
    rig.run(loop ? "waveloop \"a.wav\"\n" : "wave \"a.wav\"\n");
    EXPECT_EQ(rig.engine->music.waveName, "a.wav");
    EXPECT_EQ(rig.engine->music.waveRepeat, loop);
    rig.platform.sleep(100); // the 45 ms sound has ended
    // This holds for waveloop too: unlike dwaveloop, it is not repeated by the mixer but started
    // again by OnMusicTimer, called by hand here.
    ASSERT_FALSE(rig.voice(kWavePlayerVoice).playing);
    OnMusicTimer(*rig.engine);
    EXPECT_EQ(rig.voice(kWavePlayerVoice).playing, loop);
  }
}

TEST(WavePlayer, AVoiceStopsAtTheNextLeftButtonRelease) {
  SoundRig rig;
  // One second of sound, so the voice cannot end by itself before the click.
  rig.game.write("voice/abc.wav", TestSoundWav(44100));
  const Message release{MsgId::LButtonUp, 10, 10, 0};
  rig.run("vabc\n");
  ASSERT_TRUE(rig.voice(kWavePlayerVoice).playing);
  HandleWindowMessage(*rig.engine, release);
  EXPECT_FALSE(rig.voice(kWavePlayerVoice).playing);
  // wave, waveloop and dwaveloop take the wave out of the click's reach.
  for (const char* clear : {"wave \"a.wav\"\n", "waveloop \"a.wav\"\n", "dwaveloop 2,\"a.wav\"\n"}) {
    // Playing the voice again makes it stoppable by a click once more, so each command starts from
    // the same state.
    rig.run("vabc\n");
    rig.run(clear); // the wave player plays on: the voice, or the new wave
    HandleWindowMessage(*rig.engine, release);
    EXPECT_TRUE(rig.voice(kWavePlayerVoice).playing) << clear;
  }
}

TEST(SystemSounds, GoThroughTheWavePlayerUntilTheChannelsStart) {
  SoundRig rig;
  PlaySystemSound(*rig.engine, "a.wav");
  EXPECT_TRUE(rig.voice(kWavePlayerVoice).playing);
  EXPECT_FALSE(rig.voice(10).hasSound);
  // Loading is enough to start the channels; nothing has to play on them.
  rig.run("dwaveload 20,\"a.wav\"\n"); // the channels start
  // This keeps the wave player busy, so the next system sound would visibly replace the loop if it
  // still went there.
  rig.run("waveloop \"a.wav\"\n");
  PlaySystemSound(*rig.engine, "a.wav");
  EXPECT_TRUE(rig.voice(10).playing);
  EXPECT_TRUE(rig.voice(kWavePlayerVoice).playing) << "the wave player is left alone";
  EXPECT_FALSE(rig.engine->sound.wavePlayer.clickStopsVoice);
}

TEST(AutoModeVoice, ChannelZeroPlaysUntilItEndsThenIsReleased) {
  SoundRig rig;
  EXPECT_FALSE(VoicePlaying(*rig.engine));
  // Without this the missing voice file would end the script in an error before the state could be
  // checked.
  rig.engine->pictureLoadSettings.noLoadError = true;
  rig.run("dv001\n");
  EXPECT_FALSE(rig.channel(0).loaded || VoicePlaying(*rig.engine)) << "no voice file: nothing";
  rig.engine->pictureLoadSettings.noLoadError = false;
  rig.game.write("voice/001.wav", TestSoundWav(4410)); // 100 ms
  rig.run("dv001\n");
  ASSERT_TRUE(rig.channel(0).loaded);
  EXPECT_TRUE(VoicePlaying(*rig.engine));
  // The platform's clock moves 50 ms past the end of the 100 ms voice.
  rig.platform.sleep(150);
  EXPECT_FALSE(VoicePlaying(*rig.engine));
  EXPECT_FALSE(rig.channel(0).loaded || rig.channel(0).playing) << "released";
  // A looping voice is not waited for; a wave played once is.
  rig.run("dwaveloop 0,\"a.wav\"\n");
  EXPECT_FALSE(VoicePlaying(*rig.engine));
  // Channel 0 is still looping here, so the answer can only turn true because of the wave player.
  rig.run("wave \"voice/001.wav\"\n");
  EXPECT_TRUE(VoicePlaying(*rig.engine));
}

TEST(DefineBlock, DsoundStartsTheChannelsAndDefaultVolumesApply) {
  SoundRig rig;
  // The rig starts in Run mode, while these commands belong to the define block.
  rig.engine->interp.mode = RunMode::Define;
  rig.run("dsound\ndefsevol 50\ndefvoicevol 100\n");
  EXPECT_TRUE(rig.engine->sound.channelTable.started);
  EXPECT_EQ(rig.engine->volumes.se, 50);
  // defsevol comes after dsound, so the default must also reach channels that have already
  // started. Channel 0 gets the voice default instead, 100 - 100 = 0.
  EXPECT_EQ(rig.channel(5).attenuation, 50);
  EXPECT_EQ(rig.channel(0).attenuation, 0);
  // With the channels started, interface sounds go to channel 10.
  PlaySystemSound(*rig.engine, "a.wav");
  EXPECT_TRUE(rig.voice(10).playing);
}

TEST(SoundFiles, ArchiveMembersPlayAndTheirExtractedFilesAreDeleted) {
  SoundRig rig;
  rig.engine->archives.mode = true;
  // The two members differ in length, 300 and 200 frames, so the sample counts below tell which
  // one each channel holds.
  rig.game.write("arc.orv", BuildArchiveBytes({{"se\\door.wav", 0, TestSoundWav(300)},
                                               {"voice\\007.wav", 0, TestSoundWav(200)}}));
  // Member names match whatever their case and slash direction: SE/DOOR.WAV finds se\door.wav, and
  // dv007 leads to voice\007.wav.
  rig.run("dwave 4,\"se\\door.wav\"\nwave \"SE/DOOR.WAV\"\ndv007\n");
  EXPECT_TRUE(rig.voice(4).playing);
  EXPECT_EQ(rig.engine->sound.mixer.voices[4].samples.size(), 300u * 2);
  EXPECT_TRUE(rig.voice(kWavePlayerVoice).playing);
  EXPECT_EQ(rig.engine->sound.mixer.voices[0].samples.size(), 200u * 2);
  EXPECT_TRUE(fs::is_empty(rig.engine->life.tempFolder)) << "extracted files are deleted once decoded";
}
