// A save holds every row of the game's state: a game saved, changed in every
// row and loaded again is, row by row, the game that was saved, and the
// pictures its rows name are on the screen again.
#include <gtest/gtest.h>

#include <map>

#include "core/engine.h"
#include "graphics/picture_loader.h"
#include "graphics/scene_layers.h"
#include "persist/save_state.h"
#include "tests/persist/save_fixture.h"
#include "tests/support/archive_fixture.h"
#include "text/click_cursors.h"
#include "text/text_display.h"

namespace {

// The bound 3 is the highest index, so the elements are 0 to 3.
constexpr size_t kArrayElements = 4; // dim ?0[3]

// Every row of the table gets a value of its own; offset tells the two
// states apart in every row.
void SetEveryRow(Engine& e, int32_t offset, bool first) {
  TextWindow& w = e.textWindow;
  w.bold = offset + 1;
  w.shadow = offset + 2;
  // Appending adds to what is there, so the lookback is emptied first and each state holds only
  // its own text.
  ClearLookback(e.textDisplay.lookback);
  const std::string shown = first ? "\x82\xa0\x82\xa2" : "\x82\xa4";
  AppendLookbackBytes(e.textDisplay.lookback, reinterpret_cast<const uint8_t*>(shown.data()),
                      int32_t(shown.size()));
  e.systemMenu.rightClickEnabled = first ? 0 : 1;
  w.colourR = offset + 3;
  w.colourG = offset + 4;
  w.colourB = offset + 5;
  const OptionalPictures optional(e);
  // The last argument is opposite for the two cursors and flips between the states, so swapped or
  // stuck "relative" rows would show.
  SetClickCursor(e, 0, first ? "c0.bmp" : "c0b.bmp", offset + 6, offset + 7, first);
  SetClickCursor(e, 1, first ? "c1.bmp" : "c1b.bmp", offset + 8, offset + 9, !first);
  e.effects.window =
      EffectEntry{.type = first ? 10 : 1, .duration = offset + 10, .mask = first ? "m.bmp" : ""};
  // Eight consecutive values, 120 to 127 in the first state, so a load that swaps two of these
  // fields gives different rows.
  int32_t* geometry[] = {&w.textX, &w.textY, &w.columns, &w.rows, &w.glyphW, &w.glyphH, &w.pitchX, &w.pitchY};
  for (int k = 0; k < 8; ++k)
    *geometry[k] = offset + 20 + k;
  w.windowColour = first ? -1 : 0x123456;
  w.speed = offset + 30;
  w.winX1 = offset + 31;
  w.winY1 = offset + 32;
  w.winX2 = offset + 300;
  w.winY2 = offset + 200;
  if (first)
    LoadPictureJpegRetry(e, w.windowPicture, "win.bmp");
  else
    FreeSurface(w.windowPicture);
  SetBackground(e, first ? "bg.bmp" : "#102030");
  for (int k = 0; k < 3; ++k) {
    StandingPicture& p = e.scene.standing[size_t(k)];
    if (first) {
      LoadStandingPicture(e, k, k == 1 ? ":c/2,0,3;two.bmp" : "st.bmp");
    } else {
      p.tag.clear();
    }
    p.x = offset + 40 + k;
    p.y = offset + 50 + k;
    // Only the picture from two.bmp gets cell 1; the second state's 9 differs from both 0 and 1,
    // so each cell row changes.
    p.surface.cell = first ? (k == 1 ? 1 : 0) : 9;
  }
  for (int n = 0; n < kSpriteCount; ++n) {
    SpriteSlot& sprite = e.scene.sprites[size_t(n)];
    if (first) {
      sprite.tag.assign(n == 7 ? ":c/2,0,3;two.bmp" : "sp.bmp");
      LoadPictureJpegRetry(e, sprite.surface, sprite.tag.view());
    } else {
      sprite.tag.clear();
    }
    // Sprite 7 stands at 107, 93 in the first state and at 5007, 4993 in the second. From sprite
    // 101 on, the first state's y is negative, which tests the sign too.
    sprite.x = offset + n;
    sprite.y = offset - n;
    sprite.visible = first ? n % 2 : 1 - n % 2;
    sprite.surface.cell = first ? (n == 7 ? 1 : 0) : 9;
  }
  for (int n = 0; n < kLocalVariableCount; ++n) {
    // Numbers start at 100,000 in the first state and at 5,000,000 in the second, far apart. The
    // strings differ in length as well ("a7", "bb7"), which moves the later rows to other file
    // positions.
    e.vars.numbers[size_t(n)] = offset * 1000 + n;
    e.vars.strings[size_t(n)] = (first ? "a" : "bb") + std::to_string(n);
  }
  e.callStack.depth = first ? 5 : 1;
  for (int k = 0; k < e.callStack.depth; ++k)
    e.callStack.entries[size_t(k)] = offset + 60 + k;
  e.scene.monochrome = first;
  // The cast keeps the low byte: 161 in the first state, while 5061 becomes 197 in the second, so
  // the rows still differ.
  e.scene.monochromeBlue = uint8_t(offset + 61);
  e.scene.monochromeGreen = uint8_t(offset + 62);
  e.scene.monochromeRed = uint8_t(offset + 63);
  e.scene.negative = first ? 2 : 0;
  MusicState& m = e.music;
  m.midiName = first ? "song.mid" : "";
  m.waveName = first ? "rain.wav" : "other.wav";
  m.cdTrack = first ? 5 : -1;
  m.midiRepeat = m.waveRepeat = m.cdRepeat = m.streamedRepeat = first;
  e.sound.streamedPlayer.saved = first;
  // The name is the same in both states, although the test wants a different "mp3" row; that
  // difference has to come from the saved flag above.
  m.streamedName = "theme.ogg";
  w.eraseOnEffect = first ? 0 : 1;
  w.textMode = first ? 1 : 0;
  for (int n = 0; n < kBarCount; ++n) {
    Bar& bar = e.barsAndNumbers.bars[size_t(n)];
    bar = Bar{.x = offset + n,
              .y = offset + 1,
              .width = offset + 2,
              .height = offset + 3,
              .value = offset + 4,
              .maximum = offset + 5,
              .colour = uint32_t(offset + 6)};
    PrintedNumber& number = e.barsAndNumbers.numbers[size_t(n)];
    number.x = offset + n;
    number.y = offset + 1;
    number.width = offset + 2;
    number.height = offset + 3;
    number.value = offset + 4;
    number.colour = uint32_t(offset + 5);
  }
  e.textSettings.menuSpeed = first ? 2 : 0;
  e.scene.allSpritesHidden = first;
  e.textDisplay.lookback.recording = !first;
  e.buttons.sheet.tag.assign(first ? "btn.bmp" : "");
  // at(0) throws unless the array has been declared, so the script must have run its dim before
  // the first hook.
  for (int32_t& element : e.vars.arrays.at(0).elements)
    element = offset + 70;
}

// What the loaded game showed, seen from inside the run.
struct Seen {
  bool windowPicture = false, sprite7 = false, cursor0 = false;
  uint32_t cursor0Width = 0;
  int32_t backgroundPixel = -1;
  bool justLoaded = false;
  std::string firstSave; // save1.dat as the first save left it (the load saves it again)
};
Seen gSeen;

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  ReadFileHead(path, 1 << 24, bytes);
  return bytes;
}

// Slot 1 holds the first state, slot 3 the changed one and slot 2 what the load brought back. Slot
// 2 must match slot 1 row by row, while slot 3 proves that there was something to restore.
TEST(SaveRoundTrip, EveryRowComesBackAndThePicturesAreLoadedAgain) {
  GameFolder game;
  const auto bmp = [](int w, int h, uint32_t c) { return MakeBmp24(w, h, [c](int, int) { return c; }); };
  for (const char* name : {"win.bmp", "st.bmp", "sp.bmp"})
    game.write(name, bmp(8, 8, 0x808080));
  game.write("bg.bmp", bmp(640, 480, 0x00FF00));
  game.write("two.bmp", bmp(8, 4, 0x0000FF));
  game.write("c0.bmp", bmp(6, 6, 0xFFFFFF));
  game.write("c1.bmp", bmp(4, 4, 0xFFFFFF));
  // The load resumes at "savegame 1", so that statement and the if run twice. %4000 is not among
  // the saved rows, which stop at %199, so it is still 1 after the load and the jump to *after
  // prevents an endless loop.
  game.script("*define\ndim ?0[3]\ngame\n*start\ntesthook1\nsavegame 1\nif %4000 == 1 goto *after\n"
              "mov %4000,1\ntesthook2\nsavegame 3\nloadgame 1\n*after\ntesthook3\nsavegame 2\nend\n");
  gSeen = {};
  const InProcessRun run =
      RunWithHooks(game, {[](Engine& e) { SetEveryRow(e, 100, true); },
                          [](Engine& e) {
                            gSeen.firstSave = ReadWhole(e.life.gameFolder + "save1.dat");
                            SetEveryRow(e, 5000, false);
                          },
                          [](Engine& e) {
                            gSeen.windowPicture = HasPicture(e.textWindow.windowPicture);
                            gSeen.sprite7 = HasPicture(e.scene.sprites[7].surface);
                            gSeen.cursor0 = HasPicture(e.clickCursors.cursors[0]);
                            gSeen.cursor0Width = uint32_t(e.clickCursors.cursors[0].bitmap.width);
                            const Surface& bg = e.screen.background;
                            // -1 stands for no picture. bg.bmp gives 0xFF in the second byte,
                            // whereas the second state's #102030 would give 0x20, so a background
                            // that was not restored fails.
                            gSeen.backgroundPixel = HasPicture(bg) ? int32_t(RowOf(bg.bitmap, 0)[1]) : -1;
                            gSeen.justLoaded = e.saves.justLoaded;
                          }});
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  const std::vector<SaveRow> saved = SplitSaveRows(gSeen.firstSave, kArrayElements);
  const std::vector<SaveRow> changed = SplitSaveRows(game.read("save3.dat"), kArrayElements);
  const std::vector<SaveRow> loaded = SplitSaveRows(game.read("save2.dat"), kArrayElements);
  ASSERT_EQ(saved.size(), loaded.size());
  // Rows are looked up by name because the changed state has a stack depth of 1, not 5. Stack
  // words 1 to 4 are missing there and read as empty strings, which differ from the 4 saved bytes.
  std::map<std::string, std::string> changedRows;
  for (const SaveRow& row : changed)
    changedRows[row.name] = row.bytes;
  EXPECT_EQ(saved.back().name, "statement index"); // the whole file is rows of the table
  for (size_t k = 0; k < saved.size(); ++k) {
    const std::string& name = saved[k].name;
    ASSERT_EQ(name, loaded[k].name);
    if (name == "line index") continue; // the two saves stand at different statements
    EXPECT_EQ(saved[k].bytes, loaded[k].bytes) << name;
    // Equality alone would also hold for a row that SetEveryRow forgot, so each row must differ
    // from slot 3 too. The format is fixed, and each savegame here opens its line, so the
    // statement index is 0 in all three files.
    if (name != "format" && name != "statement index") {
      EXPECT_NE(saved[k].bytes, changedRows[name]) << name << " was not changed by the test";
    }
  }
  // The save point was the savegame statement on line 5; the load went on from there.
  EXPECT_EQ(saved[saved.size() - 2].bytes, std::string("\5\0\0\0", 4));
  EXPECT_TRUE(gSeen.windowPicture);
  EXPECT_TRUE(gSeen.sprite7);
  EXPECT_EQ(gSeen.cursor0Width, 6u);
  EXPECT_EQ(gSeen.backgroundPixel, 0xFF); // green, in blue-green-red order
  EXPECT_TRUE(gSeen.justLoaded);
}

} // namespace
