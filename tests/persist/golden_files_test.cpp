// Golden files: the engine's state with every field set to a value of its
// own, saved, and compared byte for byte with a file built here row by row
// from the documented field order, not from the engine's walk (write and read
// share one walk, so a round trip cannot see two fields swapped); then the
// golden file read into a fresh engine must give every field back. The same
// for "envdata" and "gloval.sav".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/persistence.h"
#include "persist/save_state.h"
#include "tests/persist/save_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

// A value of its own for item k of row r.
int32_t V(int row, int k = 0) { return row * 10000 + k + 1; }
// The text window's geometry (rows 14-27) is held to what a screen can have:
// a value of its own there, from 518 to 999.
int32_t G(int row) { return row * 37; }
// A string of its own for item k of row r.
std::string S(int row, int k = 0) { return "r" + std::to_string(row) + "k" + std::to_string(k); }

// Ten one-bit fields cannot all differ: in case `bit` a flag is bit `bit` of
// its number, so that any two flags differ in at least one of four cases.
enum Flag {
  Relative0,
  Relative1,
  Monochrome,
  MidiLoop,
  WaveLoop,
  CdLoop,
  Mp3Loop,
  Mp3Saved,
  AllHidden,
  Recording
};
bool F(Flag flag, int bit) { return (int(flag) >> bit) & 1; }

// The script under the save point: the point is the third statement of line 4
// (counted from 0), so the file says line 4, statement 2.
const char kScript[] = "*define\ngame\n*start\nbg black,1\nwait 1:wait 2:mov %0,1\nend\n";
const int32_t kSavePointOffset = int32_t(std::string_view(kScript).find("mov"));
const int32_t kArrayElements[2] = {3, 2};
const char kLookbackText[] = "\x82\xa0\x82\xa2 text";

void SetEveryField(Engine& e, int bit) {
  SetScriptText(e.script, kScript);
  TextWindow& w = e.textWindow;
  w.bold = V(2);
  w.shadow = V(3);
  e.textDisplay.lookback.position = 4321;
  e.systemMenu.rightClickEnabled = V(5);
  w.colourR = 0x12;
  w.colourB = 0x34;
  w.colourG = 0x56;
  ClickCursors& cursors = e.clickCursors;
  cursors.cursors[0].tag.assign(S(9));
  cursors.cursors[1].tag.assign(S(10));
  e.effects.window = EffectEntry{V(11), V(12), S(13)};
  int32_t* geometry[] = {&w.textX, &w.textY, &w.columns, &w.rows, &w.glyphW, &w.glyphH, &w.pitchX, &w.pitchY};
  for (int k = 0; k < 8; ++k)
    *geometry[k] = G(14 + k);
  w.windowColour = V(22);
  w.speed = V(23);
  w.winX1 = G(24);
  w.winY1 = G(25);
  w.winX2 = G(26);
  w.winY2 = G(27);
  w.windowPicture.tag.assign(S(28));
  cursors.relative = {F(Relative0, bit), F(Relative1, bit)};
  cursors.offsetX = {V(31), V(32)};
  cursors.offsetY = {V(33), V(34)};
  Scene& scene = e.scene;
  scene.backgroundName = S(35);
  for (int k = 0; k < 3; ++k) {
    StandingPicture& p = scene.standing[size_t(k)];
    p.tag.assign(S(36 + k));
    p.x = V(39 + k);
    p.y = V(42 + k);
    p.surface.cell = V(45 + k);
  }
  for (int n = 0; n < kSpriteCount; ++n) {
    SpriteSlot& sprite = scene.sprites[size_t(n)];
    sprite.tag.assign(S(48, 5 * n));
    sprite.x = V(48, 5 * n + 1);
    sprite.y = V(48, 5 * n + 2);
    sprite.visible = V(48, 5 * n + 3);
    sprite.surface.cell = V(48, 5 * n + 4);
  }
  for (int n = 0; n < kLocalVariableCount; ++n) {
    e.vars.numbers[size_t(n)] = V(49, n);
    e.vars.strings[size_t(n)] = S(49, n);
  }
  e.callStack.depth = 3;
  for (int k = 0; k < 3; ++k)
    e.callStack.entries[size_t(k)] = V(50, k);
  scene.monochrome = F(Monochrome, bit);
  scene.monochromeBlue = 0x21;
  scene.monochromeGreen = 0x43;
  scene.monochromeRed = 0x65;
  scene.negative = V(52);
  MusicState& music = e.music;
  music.midiName = S(53);
  music.waveName = S(54);
  music.cdTrack = V(55);
  music.midiRepeat = F(MidiLoop, bit);
  music.waveRepeat = F(WaveLoop, bit);
  music.cdRepeat = F(CdLoop, bit);
  music.streamedRepeat = F(Mp3Loop, bit);
  e.sound.streamedPlayer.saved = F(Mp3Saved, bit);
  music.streamedName = S(61);
  w.eraseOnEffect = V(62);
  w.textMode = V(63);
  for (int n = 0; n < kBarCount; ++n) {
    Bar& bar = e.barsAndNumbers.bars[size_t(n)];
    bar.value = V(64, 7 * n);
    bar.x = V(64, 7 * n + 1);
    bar.y = V(64, 7 * n + 2);
    bar.width = V(64, 7 * n + 3);
    bar.height = V(64, 7 * n + 4);
    bar.maximum = V(64, 7 * n + 5);
    bar.colour = uint32_t(V(64, 7 * n + 6));
    PrintedNumber& number = e.barsAndNumbers.numbers[size_t(n)];
    number.value = V(65, 6 * n);
    number.x = V(65, 6 * n + 1);
    number.y = V(65, 6 * n + 2);
    number.width = V(65, 6 * n + 3);
    number.height = V(65, 6 * n + 4);
    number.colour = uint32_t(V(65, 6 * n + 5));
  }
  e.textSettings.menuSpeed = 2;
  scene.allSpritesHidden = F(AllHidden, bit);
  e.textDisplay.lookback.recording = F(Recording, bit);
  e.buttons.sheet.tag.assign(S(69));
  int element = 0;
  for (int32_t count : kArrayElements) {
    ArrayRecord array;
    array.number = int32_t(e.vars.arrays.size());
    array.bounds = {count - 1};
    for (int k = 0; k < count; ++k)
      array.elements.push_back(V(70, element++));
    e.vars.arrays.push_back(array);
  }
  std::memcpy(e.textDisplay.lookback.bytes.data(), kLookbackText, sizeof kLookbackText);
  e.script.cursor = kSavePointOffset;
}

// The file as the field table lays it out, row by row.
std::string GoldenSaveFile(int bit) {
  SaveFileBuilder f;
  f.i(1);                              // 1 format marker
  f.i(V(2)).i(V(3));                   // 2-3 bold, shadow
  f.i(4321);                           // 4 lookback position
  f.i(V(5));                           // 5 right-click mode
  f.i(0x12).i(0x34).i(0x56);           // 6-8 text colour red, blue, green
  f.s(S(9)).s(S(10));                  // 9-10 click cursor tags
  f.i(V(11)).i(V(12)).s(S(13));        // 11-13 window effect number, duration, picture
  for (int row = 14; row <= 21; ++row) // 14-21 textX … pitchY
    f.i(G(row));
  f.i(V(22)).i(V(23));                 // 22 windowColour, 23 text speed
  for (int row = 24; row <= 27; ++row) // 24-27 window rectangle
    f.i(G(row));
  f.s(S(28));                                  // 28 window picture
  f.i(F(Relative0, bit)).i(F(Relative1, bit)); // 29-30 cursors relative
  f.i(V(31)).i(V(32)).i(V(33)).i(V(34));       // 31-34 cursor 0 x, 1 x, 0 y, 1 y
  f.s(S(35));                                  // 35 background
  for (int row = 36; row <= 38; ++row)         // 36-38 standing picture tags
    f.s(S(row));
  for (int row = 39; row <= 47; ++row) // 39-47 standing x, y, cells
    f.i(V(row));
  for (int n = 0; n < 256; ++n) // 48 sprites: tag, x, y, visible, cell
    f.s(S(48, 5 * n)).i(V(48, 5 * n + 1)).i(V(48, 5 * n + 2)).i(V(48, 5 * n + 3)).i(V(48, 5 * n + 4));
  for (int n = 0; n < 200; ++n) // 49 local variables: number, string
    f.i(V(49, n)).s(S(49, n));
  f.i(3).i(V(50, 0)).i(V(50, 1)).i(V(50, 2));      // 50 call stack depth and words
  f.i(F(Monochrome, bit)).i(0x21).i(0x43).i(0x65); // 51 monochrome on, blue, green, red
  f.i(V(52));                                      // 52 negative
  f.s(S(53)).s(S(54));                             // 53 midiName, 54 waveName
  f.i(V(55));                                      // 55 cdTrack
  f.i(F(MidiLoop, bit)).i(F(WaveLoop, bit)).i(F(CdLoop, bit)).i(F(Mp3Loop, bit)); // 56-59 loops
  f.i(F(Mp3Saved, bit));                                                          // 60 Mp3Saved
  f.s(F(Mp3Saved, bit) ? S(61) : ""); // 61 mp3Name only when saved
  f.i(V(62)).i(V(63));                // 62 eraseOnEffect, 63 textMode
  for (int n = 0; n < 100; ++n)       // 64 bars: value, x, y, width, height, maximum, colour
    for (int k = 0; k < 7; ++k)
      f.i(V(64, 7 * n + k));
  for (int n = 0; n < 100; ++n) // 65 printed numbers: value, x, y, width, height, colour
    for (int k = 0; k < 6; ++k)
      f.i(V(65, 6 * n + k));
  f.i(2);                                      // 66 menu speed
  f.i(F(AllHidden, bit)).i(F(Recording, bit)); // 67 all sprites hidden, 68 lookback recording
  f.s(S(69));                                  // 69 button picture
  for (int k = 0; k < kArrayElements[0] + kArrayElements[1]; ++k) // 70 array elements
    f.i(V(70, k));
  f.s(kLookbackText); // 71 lookback text
  f.i(4).i(2);        // 72-73 line index, statement index
  return f.bytes;
}

// Where two files first differ, named by the row the layout model gives it.
std::string FirstDifference(const std::string& got, const std::string& want) {
  const std::vector<SaveRow> gotRows = SplitSaveRows(got, 5), wantRows = SplitSaveRows(want, 5);
  for (size_t k = 0; k < std::min(gotRows.size(), wantRows.size()); ++k)
    if (gotRows[k].bytes != wantRows[k].bytes) return "first difference in row \"" + wantRows[k].name + "\"";
  return got.size() == want.size() ? "" : "the files differ in length";
}

class SaveFileGolden : public ::testing::TestWithParam<int> {};

TEST_P(SaveFileGolden, EveryFieldLandsInItsRowAndComesBackFromIt) {
  const int bit = GetParam();
  GameFolder game;
  FolderEngine saved(game);
  SetEveryField(*saved.engine, bit);
  TakeSnapshotNow(*saved.engine);
  ASSERT_TRUE(SaveGame(*saved.engine, 7));
  const std::string file = game.read("save7.dat");
  const std::string golden = GoldenSaveFile(bit);
  EXPECT_TRUE(file == golden) << FirstDifference(file, golden);

  // Read back into an engine that declared the same arrays, nothing else set.
  FolderEngine fresh(game);
  Engine& e = *fresh.engine;
  SetScriptText(e.script, kScript);
  for (int32_t count : kArrayElements)
    e.vars.arrays.push_back(
        ArrayRecord{int32_t(e.vars.arrays.size()), {count - 1}, std::vector<int32_t>(size_t(count))});
  ByteReader reader{golden};
  StateStream in = ReadingStream(reader);
  SerializeState(e, in);
  const TextWindow& w = e.textWindow;
  EXPECT_EQ(w.bold, V(2));
  EXPECT_EQ(w.shadow, V(3));
  EXPECT_EQ(e.textDisplay.lookback.position, 4321);
  EXPECT_EQ(e.systemMenu.rightClickEnabled, V(5));
  EXPECT_EQ((std::vector<int32_t>{w.colourR, w.colourB, w.colourG}),
            (std::vector<int32_t>{0x12, 0x34, 0x56}));
  EXPECT_EQ(e.saves.loaded.cursorTags[0].view(), S(9));
  EXPECT_EQ(e.saves.loaded.cursorTags[1].view(), S(10));
  EXPECT_EQ(e.effects.window.type, V(11));
  EXPECT_EQ(e.effects.window.duration, V(12));
  EXPECT_EQ(e.effects.window.mask, S(13));
  const int32_t geometry[] = {w.textX, w.textY, w.columns, w.rows, w.glyphW, w.glyphH, w.pitchX, w.pitchY};
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(geometry[k], G(14 + k)) << "row " << 14 + k;
  EXPECT_EQ(w.windowColour, V(22));
  EXPECT_EQ(w.speed, V(23));
  EXPECT_EQ((std::vector<int32_t>{w.winX1, w.winY1, w.winX2, w.winY2}),
            (std::vector<int32_t>{G(24), G(25), G(26), G(27)}));
  EXPECT_EQ(e.saves.loaded.windowPictureTag.view(), S(28));
  const ClickCursors& cursors = e.clickCursors;
  EXPECT_EQ(cursors.relative[0], F(Relative0, bit));
  EXPECT_EQ(cursors.relative[1], F(Relative1, bit));
  EXPECT_EQ(
      (std::vector<int32_t>{cursors.offsetX[0], cursors.offsetX[1], cursors.offsetY[0], cursors.offsetY[1]}),
      (std::vector<int32_t>{V(31), V(32), V(33), V(34)}));
  const Scene& scene = e.scene;
  EXPECT_EQ(scene.backgroundName, S(35));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(scene.standing[size_t(k)].tag.view(), S(36 + k));
    EXPECT_EQ(scene.standing[size_t(k)].x, V(39 + k));
    EXPECT_EQ(scene.standing[size_t(k)].y, V(42 + k));
    EXPECT_EQ(e.saves.loaded.standingCells[size_t(k)], V(45 + k));
  }
  for (int n = 0; n < kSpriteCount; ++n) {
    const SpriteSlot& sprite = scene.sprites[size_t(n)];
    ASSERT_EQ(sprite.tag.view(), S(48, 5 * n)) << "sprite " << n;
    ASSERT_EQ(
        (std::vector<int32_t>{sprite.x, sprite.y, sprite.visible, e.saves.loaded.spriteCells[size_t(n)]}),
        (std::vector<int32_t>{V(48, 5 * n + 1), V(48, 5 * n + 2), V(48, 5 * n + 3), V(48, 5 * n + 4)}))
        << "sprite " << n;
  }
  for (int n = 0; n < kLocalVariableCount; ++n) {
    ASSERT_EQ(e.vars.numbers[size_t(n)], V(49, n)) << n;
    ASSERT_EQ(e.vars.strings[size_t(n)], S(49, n)) << n;
  }
  ASSERT_EQ(e.callStack.depth, 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(e.callStack.entries[size_t(k)], V(50, k));
  EXPECT_EQ(scene.monochrome, F(Monochrome, bit));
  EXPECT_EQ((std::vector<int>{scene.monochromeBlue, scene.monochromeGreen, scene.monochromeRed}),
            (std::vector<int>{0x21, 0x43, 0x65}));
  EXPECT_EQ(scene.negative, V(52));
  const MusicState& music = e.music;
  EXPECT_EQ(music.midiName, S(53));
  EXPECT_EQ(music.waveName, S(54));
  EXPECT_EQ(music.cdTrack, V(55));
  EXPECT_EQ((std::vector<bool>{music.midiRepeat, music.waveRepeat, music.cdRepeat, music.streamedRepeat,
                               e.sound.streamedPlayer.saved}),
            (std::vector<bool>{F(MidiLoop, bit), F(WaveLoop, bit), F(CdLoop, bit), F(Mp3Loop, bit),
                               F(Mp3Saved, bit)}));
  EXPECT_EQ(music.streamedName, F(Mp3Saved, bit) ? S(61) : "");
  EXPECT_EQ(w.eraseOnEffect, V(62));
  EXPECT_EQ(w.textMode, V(63));
  for (int n = 0; n < kBarCount; ++n) {
    const Bar& bar = e.barsAndNumbers.bars[size_t(n)];
    ASSERT_EQ((std::vector<int32_t>{bar.value, bar.x, bar.y, bar.width, bar.height, bar.maximum,
                                    int32_t(bar.colour)}),
              (std::vector<int32_t>{V(64, 7 * n), V(64, 7 * n + 1), V(64, 7 * n + 2), V(64, 7 * n + 3),
                                    V(64, 7 * n + 4), V(64, 7 * n + 5), V(64, 7 * n + 6)}))
        << "bar " << n;
    const PrintedNumber& number = e.barsAndNumbers.numbers[size_t(n)];
    ASSERT_EQ((std::vector<int32_t>{number.value, number.x, number.y, number.width, number.height,
                                    int32_t(number.colour)}),
              (std::vector<int32_t>{V(65, 6 * n), V(65, 6 * n + 1), V(65, 6 * n + 2), V(65, 6 * n + 3),
                                    V(65, 6 * n + 4), V(65, 6 * n + 5)}))
        << "number " << n;
  }
  EXPECT_EQ(e.textSettings.menuSpeed, 2);
  EXPECT_EQ(scene.allSpritesHidden, F(AllHidden, bit));
  EXPECT_EQ(e.textDisplay.lookback.recording, F(Recording, bit));
  EXPECT_EQ(e.saves.loaded.buttonPictureTag.view(), S(69));
  EXPECT_EQ(e.vars.arrays[0].elements, (std::vector<int32_t>{V(70, 0), V(70, 1), V(70, 2)}));
  EXPECT_EQ(e.vars.arrays[1].elements, (std::vector<int32_t>{V(70, 3), V(70, 4)}));
  // The trailer follows the state block where the walk stopped reading.
  EXPECT_EQ(golden.substr(reader.at), std::string(kLookbackText) + '\0' + std::string("\4\0\0\0\2\0\0\0", 8));
}

INSTANTIATE_TEST_SUITE_P(FlagBit, SaveFileGolden, ::testing::Values(0, 1, 2, 3));

// "envdata": fields 1-11 in their order. Five of them are flags, set by bit
// `bit` of their number as above; the numbers stay in the ranges the menu has.
enum EnvFlag { FullScreen, SoundOn, PageMode, CdOn, SkipStops };
bool EF(EnvFlag flag, int bit) { return (int(flag) >> bit) & 1; }

std::string GoldenEnvData(int bit) {
  SaveFileBuilder f;
  f.i(EF(FullScreen, bit)); // 1 full screen
  f.i(EF(SoundOn, bit));    // 2 sound on
  f.i(2);                   // 3 menu speed
  f.i(EF(PageMode, bit));   // 4 page mode
  f.s(Sjis("ＭＳ 明朝"));   // 5 font
  f.i(EF(CdOn, bit));       // 6 CD on
  f.s("e:");                // 7 CD drive
  f.i(17).i(38).i(59);      // 8-10 voice, effect and music volumes
  f.i(EF(SkipStops, bit));  // 11 skipping stops at unread text
  return f.bytes;
}

class EnvDataGolden : public ::testing::TestWithParam<int> {};

TEST_P(EnvDataGolden, EverySettingLandsInItsFieldAndComesBackFromIt) {
  const int bit = GetParam();
  GameFolder game;
  {
    FolderEngine saved(game);
    Engine& e = *saved.engine;
    e.window.displayMode = EF(FullScreen, bit);
    e.soundSettings.soundOn = EF(SoundOn, bit);
    e.textSettings.menuSpeed = 2;
    e.textSettings.pageMode = EF(PageMode, bit);
    e.fonts.userFont = Sjis("ＭＳ 明朝");
    e.soundSettings.cdOn = EF(CdOn, bit);
    e.soundSettings.cdDrive = "e:";
    e.volumes = Volumes{17, 38, 59};
    e.readMarks.skipStopsAtUnread = EF(SkipStops, bit);
    e.persistenceSettings.logsAndSettingsLoaded = true;
    FlushPersistentData(e);
  }
  EXPECT_EQ(game.read("envdata"), GoldenEnvData(bit));

  // Brought back at start-up, partly through the menu's commands.
  game.write("envdata", GoldenEnvData(bit));
  FolderEngine loaded(game);
  Engine& e = *loaded.engine;
  // What a start-up has before the file is read: the defaults, the other way round.
  e.window.displayMode = 0;
  e.soundSettings.soundOn = e.soundSettings.cdOn = e.readMarks.skipStopsAtUnread = true;
  e.textSettings.pageMode = false;
  e.textSettings.menuSpeed = 1;
  LoadEnvData(e);
  EXPECT_EQ(e.window.displayMode, int32_t(EF(FullScreen, bit)));
  EXPECT_EQ(e.soundSettings.soundOn, EF(SoundOn, bit));
  EXPECT_EQ(e.textSettings.menuSpeed, 2);
  EXPECT_EQ(e.textSettings.pageMode, EF(PageMode, bit));
  EXPECT_EQ(e.fonts.userFont, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(e.soundSettings.cdOn, EF(CdOn, bit));
  EXPECT_EQ(e.soundSettings.cdDrive, "e:");
  EXPECT_EQ((std::vector<int32_t>{e.volumes.voice, e.volumes.se, e.volumes.bgm}),
            (std::vector<int32_t>{17, 38, 59}));
  EXPECT_EQ(e.readMarks.skipStopsAtUnread, EF(SkipStops, bit));
}

INSTANTIATE_TEST_SUITE_P(FlagBit, EnvDataGolden, ::testing::Values(0, 1, 2));

// "gloval.sav": every global variable 200-4095 with a number and a string of its own.
int32_t GlobalNumber(int n) { return (n % 2 ? -1 : 1) * (n * 65537 + 3); }
std::string GlobalString(int n) { return n % 3 ? "g" + std::to_string(n) : Sjis("大域") + std::to_string(n); }

TEST(GlobalVariablesGolden, EveryGlobalVariableLandsInItsRecordAndComesBackFromIt) {
  GameFolder game;
  std::string golden;
  for (int n = 200; n <= 4095; ++n) {
    const uint32_t bits = uint32_t(GlobalNumber(n));
    for (int k = 0; k < 4; ++k)
      golden.push_back(char((bits >> (8 * k)) & 0xFF));
    golden += GlobalString(n);
    golden.push_back('\0');
  }
  {
    FolderEngine saved(game);
    Engine& e = *saved.engine;
    for (int n = 0; n < kVariableCount; ++n) {
      e.vars.numbers[size_t(n)] = n < 200 ? 7 : GlobalNumber(n); // locals are not in the file
      e.vars.strings[size_t(n)] = n < 200 ? "local" : GlobalString(n);
    }
    e.persistenceSettings.globalsEnabled = true;
    FlushPersistentData(e);
  }
  const std::string file = game.read("gloval.sav");
  ASSERT_EQ(file.size(), golden.size());
  EXPECT_TRUE(file == golden) << "first difference at byte "
                              << std::mismatch(file.begin(), file.end(), golden.begin()).first - file.begin();

  FolderEngine loaded(game);
  Engine& e = *loaded.engine;
  LoadGlobalVariables(e);
  for (int n = 200; n <= 4095; ++n) {
    ASSERT_EQ(e.vars.numbers[size_t(n)], GlobalNumber(n)) << n;
    ASSERT_EQ(e.vars.strings[size_t(n)], GlobalString(n)) << n;
  }
}

} // namespace
