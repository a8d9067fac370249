// The MIDI player: a piece sounds while it plays and ends by itself; `play`
// repeats it from the timer, `playonce` does not; its file errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "sound/media.h"
#include "tests/sound/sound_rig.h"

namespace {

// A standard MIDI file of one track: middle C on the piano for one beat
// (half a second at the default tempo), then the end of the track.
std::string OneNoteMidi() {
  std::string track;
  track += std::string("\x00\xC0\x00", 3);     // program change: piano
  track += std::string("\x00\x90\x3C\x64", 4); // note on
  track += std::string("\x60\x80\x3C\x00", 4); // 96 ticks later: note off
  track += std::string("\x00\xFF\x2F\x00", 4); // end of track
  std::string midi = "MThd";
  midi += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10); // format 0, 1 track, 96 per beat
  midi += "MTrk";
  midi += std::string("\x00\x00\x00", 3) + char(track.size());
  return midi + track;
}

bool HaveSoundFont() {
  for (const char* font : kGeneralMidiSoundFonts)
    if (std::filesystem::exists(font)) return true;
  return false;
}

// The loudest sample between two times of a capture.
int Loudest(const std::vector<int16_t>& mix, uint32_t fromMs, uint32_t toMs) {
  int loudest = 0;
  for (size_t i = size_t(fromMs) * 441 / 10 * 2; i < size_t(toMs) * 441 / 10 * 2 && i < mix.size(); ++i)
    loudest = std::max(loudest, std::abs(int(mix[i])));
  return loudest;
}

} // namespace

TEST(MidiPlayer, APieceSoundsWhileItPlaysAndTheSameOnEveryRun) {
  if (!HaveSoundFont()) ORVN_SKIP_WITHOUT("no General MIDI soundfont installed");
  std::vector<int16_t> mixes[2];
  for (std::vector<int16_t>& mix : mixes) {
    SoundRig rig;
    rig.game.write("A.MID", OneNoteMidi());
    mix = rig.capture("playonce \"a.mid\"\nwait 1500\n");
    EXPECT_EQ(rig.engine->music.midiName, "a.mid");
    EXPECT_TRUE(MixerStreamEnded(rig.engine->sound.mixer, kMidiSlot)) << "the piece ended by itself";
  }
  EXPECT_GT(Loudest(mixes[0], 0, 400), 1000) << "the note is heard";
  EXPECT_EQ(Loudest(mixes[0], 1000, 1500), 0) << "silence after the piece";
  EXPECT_EQ(mixes[0], mixes[1]) << "the synthesizer keeps time by its samples";
}

TEST(MidiPlayer, PlayRepeatsFromTheTimerAndPlayonceDoesNot) {
  if (!HaveSoundFont()) ORVN_SKIP_WITHOUT("no General MIDI soundfont installed");
  for (const bool repeat : {false, true}) {
    SoundRig rig;
    rig.game.write("a.mid", OneNoteMidi());
    rig.run(repeat ? "play \"a.mid\"\n" : "playonce \"a.mid\"\n");
    EXPECT_EQ(rig.engine->music.midiRepeat, repeat);
    rig.platform.sleep(1000);
    ASSERT_TRUE(MixerStreamEnded(rig.engine->sound.mixer, kMidiSlot));
    OnMusicTimer(*rig.engine);
    EXPECT_EQ(!MixerStreamEnded(rig.engine->sound.mixer, kMidiSlot), repeat) << repeat;
    // playstop and stop end it; the name goes.
    rig.run(repeat ? "playstop\n" : "stop\n");
    EXPECT_TRUE(rig.engine->music.midiName.empty());
    EXPECT_EQ(rig.engine->sound.mixer.streams[kMidiSlot].source, nullptr);
  }
}

TEST(MidiPlayer, MissingFilesAndExtensionsWithoutAPlugin) {
  for (const bool quiet : {false, true}) {
    for (const char* script : {"play \"none.mid\"\n", "playonce \"song.rmi\"\n"}) {
      SoundRig rig;
      rig.game.write("song.rmi", OneNoteMidi());
      rig.engine->pictureLoadSettings.noLoadError = quiet;
      const ScriptError e = rig.runError(script);
      if (quiet) {
        EXPECT_EQ(e.caption, "<no error>") << script;
      } else {
        EXPECT_EQ(e.caption, Sjis("ロードエラー")) << script;
        const std::string name =
            std::string(script).find("rmi") != std::string::npos ? "song.rmi" : "none.mid";
        EXPECT_EQ(ErrorText(e), Sjis("ファイル") + name + Sjis("を開けません。")) << script;
      }
      EXPECT_EQ(rig.engine->sound.mixer.streams[kMidiSlot].source, nullptr);
    }
  }
  // A file that is no MIDI piece: no music, no message.
  SoundRig rig;
  rig.game.write("bad.mid", "not a piece");
  EXPECT_EQ(rig.runError("play \"bad.mid\"\n").caption, "<no error>");
  EXPECT_EQ(rig.engine->sound.mixer.streams[kMidiSlot].source, nullptr);
  EXPECT_FALSE(rig.engine->music.midiRepeat);
}

TEST(MidiPlayer, WithoutASoundfontMusicIsSilentWithoutAMessage) {
  struct Case {
    const char* script;
    const char* error; // the caption, or "<no error>"
  };
  // Locating the file comes first: a missing file is still the load error.
  const Case cases[] = {{"play \"one.mid\"\nwait 300\n", "<no error>"},
                        {"playonce \"one.mid\"\nwait 300\n", "<no error>"},
                        {"play \"none.mid\"\n", "ロードエラー"}};
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("one.mid", OneNoteMidi());
    rig.game.write("fake.sf2", "not a soundfont");
    rig.engine->sound.midiPlayer.soundFonts = {rig.game.path() + "missing.sf2", rig.game.path() + "fake.sf2"};
    rig.engine->window.timerRunning = true;
    const bool fails = std::string(c.error) != "<no error>";
    ASSERT_TRUE(rig.platform.captureAudio(rig.game.path() + "capture.wav"));
    const ScriptError e = rig.runError(c.script);
    std::string error;
    ASSERT_TRUE(rig.platform.finishAudioCapture(error)) << error;
    const std::vector<int16_t> mix = CaptureSamples(rig.game.read("capture.wav"));
    EXPECT_EQ(e.caption, fails ? Sjis(c.error) : c.error) << c.script;
    EXPECT_EQ(Loudest(mix, 0, 400), 0) << c.script;
    EXPECT_EQ(rig.engine->sound.mixer.streams[kMidiSlot].source, nullptr) << c.script;
    EXPECT_FALSE(rig.engine->music.midiRepeat) << c.script << ": nothing plays, nothing repeats";
    if (!fails) {
      EXPECT_EQ(rig.engine->music.midiName, "one.mid") << c.script;
    }
    // The other players go on as usual.
    rig.run("stop\nmp3 \"a.wav\"\n");
    EXPECT_TRUE(rig.engine->sound.streamedPlayer.active) << c.script;
  }
}

TEST(SoundPlugins, ALibraryWithoutExpandConvertsNothingQuietly) {
  // The archive plug-in of the tests exports no "expand".
  for (const char* script : {"dwave 3,\"c.xyz\"\n", "wave \"c.xyz\"\n", "play \"c.xyz\"\n"}) {
    SoundRig rig;
    std::filesystem::copy_file(ORVN_TEST_ARCHIVE_PLUGIN, rig.game.path() + "noexp.so");
    rig.game.write("c.xyz", "sound in a format only a plug-in knows");
    rig.engine->soundSettings.plugins = {"noexp.dll|xyz"};
    EXPECT_EQ(rig.runError(script).caption, "<no error>") << script;
    EXPECT_FALSE(rig.channel(3).loaded) << script;
    EXPECT_FALSE(rig.voice(kWavePlayerVoice).hasSound) << script;
    EXPECT_EQ(rig.engine->sound.mixer.streams[kMidiSlot].source, nullptr) << script;
    EXPECT_FALSE(rig.game.exists("tmp/Orvntmp.wav")) << script;
    EXPECT_FALSE(rig.game.exists("tmp/Orvntmp.mid")) << script;
  }
}
