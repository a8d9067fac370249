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
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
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
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI soundfont installed";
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
