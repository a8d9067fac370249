// The volume and CD drive dialogs through the headless input file: what they
// show, what an answer changes, and what cancelling keeps; the drive list.
#include <gtest/gtest.h>

#include <cmath>

#include "menus/menu_bar.h"
#include "menus/menu_commands.h"
#include "platform/headless/input_script.h"
#include "platform/optical_drives.h"
#include "sound/audio_dialogs.h"
#include "sound/cd_player.h"
#include "tests/sound/sound_rig.h"

namespace fs = std::filesystem;

namespace {

void SetInput(SoundRig& rig, const std::string& text) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, events, error)) << error;
  rig.platform.setInput(std::move(events));
}

} // namespace

TEST(VolumeDialog, AnswersSetTheThreeVolumesAndClosingKeepsThem) {
  struct Case {
    const char* input;
    Volumes after; // attenuations: voice, effects, music
  };
  // The rig starts at voice 10, effects 20, music 30 (attenuations).
  const Case cases[] = {
      {"0 text \"100,50,0\"\n", {0, 50, 100}},
      {"0 text \"80\"\n", {20, 20, 30}},                 // the other sliders stay
      {"0 text \"150,-3,x\"\n", {0, 100, 30}},           // held to the scale; unreadable stays
      {"0 answer ok\n", {10, 20, 30}},                   // closed as it is
      {"0 answer no\n0 text \"0,0,0\"\n", {10, 20, 30}}, // the first answer closes it
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.run(
        "voicevol 90\nsevol 80\nmp3vol 70\ndwaveload 0,\"a.wav\"\ndwaveload 5,\"a.wav\"\nbgm \"a.wav\"\n");
    SetInput(rig, c.input);
    HandleMenuCommand(*rig.engine, kMenuVolumeDialog);
    const Volumes& v = rig.engine->volumes;
    EXPECT_EQ(v.voice, c.after.voice) << c.input;
    EXPECT_EQ(v.se, c.after.se) << c.input;
    EXPECT_EQ(v.bgm, c.after.bgm) << c.input;
    // The loaded channels and the music took the new volumes.
    const Mixer& mixer = rig.engine->sound.mixer;
    EXPECT_EQ(mixer.voices[0].gain, GainForAttenuation(c.after.voice)) << c.input;
    EXPECT_EQ(mixer.voices[5].gain, GainForAttenuation(c.after.se)) << c.input;
    EXPECT_EQ(rig.engine->sound.channelTable.channels[49].attenuation, c.after.se) << c.input;
    // The music's -25 hundredths of a decibel per step, -9999 at 100.
    const double hundredths = c.after.bgm >= 100 ? -9999.0 : -25.0 * c.after.bgm;
    EXPECT_EQ(mixer.streams[kStreamedMusicSlot].gain,
              std::lround(kUnityGain * std::pow(10.0, hundredths / 2000)))
        << c.input;
    ASSERT_EQ(rig.platform.dialogs().size(), 1u) << c.input;
    EXPECT_EQ(rig.platform.dialogs()[0].caption, Sjis("ボリュームの設定"));
  }
}

TEST(VolumeDialog, OpensFromTheScriptsMenuCommand) {
  // menu_dwavvol chooses the menu item, whose dialog takes the next answer.
  SoundRig rig;
  rig.engine->menuBar = BuiltInMenuBar();
  SetInput(rig, "700 text \"40,40,40\"\n");
  rig.run("menu_dwavvol\n");
  ASSERT_EQ(rig.platform.dialogs().size(), 1u);
  EXPECT_EQ(rig.engine->volumes.voice, 60);
  EXPECT_EQ(rig.engine->volumes.se, 60);
  EXPECT_EQ(rig.engine->volumes.bgm, 60);
}

TEST(CdDriveDialog, ListsTheDefaultAndTheOpticalDrives) {
  struct Case {
    std::vector<std::string> block, devices;
    std::vector<std::string> drives;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{"sda", "sr0", "loop0"}, {"sda", "sr0", "tty1"}, {"/dev/sr0"}},
      {{"sr10", "sr2"}, {"sr1", "sr2", "srx", "sr", "sr1a"}, {"/dev/sr1", "/dev/sr2", "/dev/sr10"}},
  };
  for (const Case& c : cases) {
    GameFolder root;
    fs::create_directories(root.path() + "block");
    fs::create_directories(root.path() + "dev");
    for (const std::string& b : c.block)
      fs::create_directories(root.path() + "block/" + b);
    for (const std::string& d : c.devices)
      root.write("dev/" + d, "");
    EXPECT_EQ(ListOpticalDrives(root.path() + "block", root.path() + "dev"), c.drives);
    const std::vector<std::string> items = CdDriveItems(c.drives);
    ASSERT_EQ(items.size(), c.drives.size() + 1);
    EXPECT_EQ(items[0], Sjis("デフォルト"));
  }
  EXPECT_TRUE(ListOpticalDrives("/nonexistent-block", "/nonexistent-dev").empty());
}

TEST(CdDriveDialog, OkTakesTheDriveAndRestartsTheTrackCancelChangesNothing) {
  struct Case {
    const char* input;
    bool withTrack;
    const char* driveAfter;
    bool restarted;
  };
  const Case cases[] = {
      {"0 text \"デフォルト\"\n", true, "", true},
      {"0 answer ok\n", true, "", true},             // "f:" is no drive here: the default is selected
      {"0 answer no\n", true, "f:", false},          // cancel
      {"0 text \"デフォルト\"\n", false, "", false}, // no track: only stopped and closed
  };
  for (const Case& c : cases) {
    SoundRig rig;
    rig.game.write("cd/track01.wav", TestSoundWav(44100 * 3));
    rig.engine->soundSettings.cdDrive = "f:";
    rig.engine->music.cdFadeTime = 1000;
    if (c.withTrack) rig.run("play \"*1\"\nwait 500\n");
    SetInput(rig, c.input);
    const uint32_t started = rig.platform.now();
    HandleMenuCommand(*rig.engine, kMenuCdDrive);
    EXPECT_LT(rig.platform.now() - started, 20u) << c.input << ": no fade";
    EXPECT_EQ(rig.engine->soundSettings.cdDrive, c.driveAfter) << c.input;
    ASSERT_EQ(rig.platform.dialogs().size(), 1u);
    EXPECT_EQ(rig.platform.dialogs()[0].caption, Sjis("ＣＤドライブ選択"));
    if (!c.withTrack) {
      EXPECT_FALSE(rig.engine->sound.cdPlayer.open) << c.input;
      EXPECT_EQ(rig.engine->music.cdTrack, -1);
      continue;
    }
    EXPECT_EQ(rig.engine->music.cdTrack, 1) << c.input;
    EXPECT_TRUE(rig.engine->music.cdRepeat) << c.input;
    ASSERT_TRUE(CdTrackPlaying(*rig.engine)) << c.input;
    // A track started again has not been played from yet (no frame of it was pulled).
    EXPECT_EQ(rig.engine->sound.mixer.streams[kCdSlot].taken.load() == 0, c.restarted) << c.input;
  }
}
