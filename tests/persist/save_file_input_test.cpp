// Save files made by hand: the layout pinned row by row, the rows a file
// without bars skips, and damaged files (cut short, garbage, absurd stack
// depths and positions), which load with safe values or are refused, and
// never crash or read past what the file holds.
#include <gtest/gtest.h>

#include <random>

#include "core/engine.h"
#include "persist/save_state.h"
#include "tests/persist/save_fixture.h"
#include "text/text_display.h"

namespace {

// Loads save1.dat from line 3, where the script observes the loaded game and ends.
const char* kLoadingScript = "*define\ngame\n*start\nif %4000 == 1 goto *seen\nmov "
                             "%4000,1:testhook1:loadgame 1\nend\n*seen\ntesthook2\nend\n";
constexpr int32_t kSeenLine = 7;

// A file in the table's layout with chosen values in some rows; formatMarker 0
// leaves out the bars and numbers.
// absurd, when not 0, is every field of bar 0 and number 0.
std::string HandMadeFile(int32_t formatMarker, int32_t depth, int32_t line, int32_t statement,
                         int32_t absurd = 0) {
  SaveFileBuilder b;
  b.i(formatMarker).i(0).i(1).i(3).i(0);          // format, bold, shadow, lookback position, rmode
  b.i(10).i(20).i(30);                            // red, blue, green
  b.s("").s("");                                  // cursors: the defaults
  b.i(10).i(250).s("mask.bmp");                   // window effect
  b.i(7).i(8).i(20).i(3).i(16).i(18).i(17).i(19); // geometry
  b.i(0x112233).i(15).i(1).i(2).i(300).i(200);    // windowColour, speed, window rectangle
  b.s("");                                        // window picture
  b.i(0).i(1).i(4).i(5).i(6).i(7);                // cursor placement
  b.s("white").empties(3).zeros(9);               // background, standing pictures
  for (int n = 0; n < 256; ++n)
    b.s("").i(n == 5 ? 11 : 0).i(n == 5 ? 12 : 0).i(0).i(0);
  for (int n = 0; n < 200; ++n)
    b.i(n == 3 ? 42 : 0).s(n == 3 ? "hi" : "");
  b.i(depth);
  for (int k = 0; k < depth && k < 2000; ++k)
    b.i(100 + k);
  b.i(1).i(0x10).i(0x20).i(0x30).i(2);              // monochrome, negative
  b.s("").s("").i(-1).zeros(4).i(1).s("theme.ogg"); // music: only the streamed name
  b.i(0).i(1);                                      // eraseOnEffect, textMode
  if (formatMarker == 1) {
    if (absurd != 0)
      b.i(absurd).i(absurd).i(absurd).i(absurd).i(absurd).i(absurd).i(absurd);
    else
      b.i(5).i(10).i(20).i(30).i(40).i(100).i(0xFF0000);
    for (int n = 1; n < 100; ++n)
      b.i(0).i(-1).zeros(5);
    if (absurd != 0)
      b.i(absurd).i(absurd).i(absurd).i(absurd).i(absurd).i(absurd);
    else
      b.i(9).i(1).i(2).i(3).i(4).i(0x00FF00);
    for (int n = 1; n < 100; ++n)
      b.i(0).i(-1).zeros(4);
  }
  b.i(2).i(0).i(1).s("btn.bmp"); // menu speed, all hidden, recording, button
  b.i(-77);                      // the one array element
  b.s("LB");                     // lookback text
  b.i(line).i(statement);
  return b.bytes;
}

struct Loaded {
  bool seen = false;
  int32_t colourR = 0, colourB = 0, colourG = 0, textX = 0, windowColour = 0, effectType = 0, effectMs = 0;
  std::string effectMask;
  int32_t sprite5x = 0, sprite5y = 0, var3 = 0;
  std::string str3, button, streamed, lookbackStart;
  int32_t depth = 0, firstWord = 0, monoRed = 0, negative = 0;
  int32_t bar0Value = 0, bar0Max = 0, number0Value = 0, menuSpeed = 0, array0 = 0, lookbackPosition = 0;
  uint32_t bar0Colour = 0;
  bool cursorRelative0 = true;
  int32_t cursorY1 = 0;
};
Loaded gLoaded;

void Observe(Engine& e) {
  Loaded& l = gLoaded;
  l.seen = true;
  l.colourR = e.textWindow.colourR;
  l.colourB = e.textWindow.colourB;
  l.colourG = e.textWindow.colourG;
  l.textX = e.textWindow.textX;
  l.windowColour = e.textWindow.windowColour;
  l.effectType = e.effects.window.type;
  l.effectMs = e.effects.window.duration;
  l.effectMask = e.effects.window.mask;
  l.sprite5x = e.scene.sprites[5].x;
  l.sprite5y = e.scene.sprites[5].y;
  l.var3 = e.vars.numbers[3];
  l.str3 = e.vars.strings[3];
  l.depth = e.callStack.depth;
  l.firstWord = e.callStack.entries[0];
  l.monoRed = e.scene.monochromeRed;
  l.negative = e.scene.negative;
  l.bar0Value = e.barsAndNumbers.bars[0].value;
  l.bar0Max = e.barsAndNumbers.bars[0].maximum;
  l.bar0Colour = e.barsAndNumbers.bars[0].colour;
  l.number0Value = e.barsAndNumbers.numbers[0].value;
  l.menuSpeed = e.textSettings.menuSpeed;
  l.array0 = e.vars.arrays.empty() ? 0 : e.vars.arrays[0].elements[0];
  l.button = std::string(e.buttons.sheet.tag.view());
  l.streamed = e.music.streamedName;
  l.lookbackStart.assign(reinterpret_cast<const char*>(e.textDisplay.lookback.bytes.data()), 3);
  l.lookbackPosition = e.textDisplay.lookback.position;
  l.cursorRelative0 = e.clickCursors.relative[0];
  l.cursorY1 = e.clickCursors.offsetY[1];
}

// Bars set before the load, to see whether the file replaced them.
void SetBarsBeforeLoad(Engine& e) {
  e.barsAndNumbers.bars[0].value = 1234;
  e.barsAndNumbers.numbers[0].value = 4321;
}

InProcessRun LoadFile(GameFolder& game, const std::string& file, bool withArray = true) {
  game.write("save1.dat", file);
  game.script(std::string(withArray ? "*define\ndim ?0[0]\n" : "*define\n\n") + (kLoadingScript + 8));
  gLoaded = {};
  return RunWithHooks(game, {SetBarsBeforeLoad, Observe});
}

TEST(SaveFileLayout, HandMadeFileLandsInEveryOwner) {
  GameFolder game;
  const InProcessRun run = LoadFile(game, HandMadeFile(1, 2, kSeenLine, 0));
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  const Loaded& l = gLoaded;
  ASSERT_TRUE(l.seen);
  EXPECT_EQ(l.colourR, 10);
  EXPECT_EQ(l.colourB, 20); // stored red, blue, green
  EXPECT_EQ(l.colourG, 30);
  EXPECT_EQ(l.effectType, 10);
  EXPECT_EQ(l.effectMs, 250);
  EXPECT_EQ(l.effectMask, "mask.bmp");
  EXPECT_EQ(l.textX, 7);
  EXPECT_EQ(l.windowColour, 0x112233);
  EXPECT_FALSE(l.cursorRelative0);
  EXPECT_EQ(l.cursorY1, 7);
  EXPECT_EQ(l.sprite5x, 11);
  EXPECT_EQ(l.sprite5y, 12);
  EXPECT_EQ(l.var3, 42);
  EXPECT_EQ(l.str3, "hi");
  EXPECT_EQ(l.depth, 2);
  EXPECT_EQ(l.firstWord, 100);
  EXPECT_EQ(l.monoRed, 0x30);
  EXPECT_EQ(l.negative, 2);
  EXPECT_EQ(l.streamed, "theme.ogg");
  EXPECT_EQ(l.bar0Value, 5);
  EXPECT_EQ(l.bar0Max, 100);
  EXPECT_EQ(l.bar0Colour, 0xFF0000u);
  EXPECT_EQ(l.number0Value, 9);
  EXPECT_EQ(l.menuSpeed, 2);
  EXPECT_EQ(l.button, "btn.bmp");
  EXPECT_EQ(l.array0, -77);
  EXPECT_EQ(l.lookbackStart, "LB ");
  EXPECT_EQ(l.lookbackPosition, 3);
}

// A first word other than 1 means the file has no bars and numbers: they stay
// as they were, and the rows after them are read from where they are.
TEST(SaveFileLayout, FileWithoutBarsLeavesThemAndReadsTheRest) {
  GameFolder game;
  const InProcessRun run = LoadFile(game, HandMadeFile(0, 0, kSeenLine, 0));
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  ASSERT_TRUE(gLoaded.seen);
  EXPECT_EQ(gLoaded.bar0Value, 1234);
  EXPECT_EQ(gLoaded.number0Value, 4321);
  EXPECT_EQ(gLoaded.menuSpeed, 2);
  EXPECT_EQ(gLoaded.button, "btn.bmp");
  EXPECT_EQ(gLoaded.array0, -77);
}

// Files the load must refuse: a stack deeper than the call stack, or a place
// the script does not have.
TEST(DamagedSaveFile, RefusedWithTheCorruptDataError) {
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"stack deeper than the call stack", HandMadeFile(1, 1001, kSeenLine, 0)},
      {"negative stack depth", HandMadeFile(1, -1, kSeenLine, 0)},
      {"line after the end", HandMadeFile(1, 0, 500, 0)},
      {"negative line", HandMadeFile(1, 0, -3, 0)},
      {"statement after the end of its line", HandMadeFile(1, 0, kSeenLine, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    const InProcessRun run = LoadFile(game, c.file);
    EXPECT_FALSE(gLoaded.seen);
    const auto boxes = run.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "エラー");
    EXPECT_EQ(ErrorText(boxes[0].second), "セーブデータが壊れています。");
  }
}

// A file cut anywhere loads what it holds; the rest reads as 0 and empty, so
// a file cut before its trailer goes back to the script's start.
TEST(DamagedSaveFile, CutShortLoadsAsFarAsItGoes) {
  const std::string whole = HandMadeFile(1, 2, kSeenLine, 0);
  for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(60), whole.size() / 2, whole.size() - 9,
                     whole.size() - 4, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    GameFolder game;
    const InProcessRun run = LoadFile(game, whole.substr(0, cut));
    // Cut before the line index, the load resumes at the script's start, where
    // the define block's dim is an error in run mode; cut after it, at line 7.
    if (cut >= whole.size() - 4) {
      EXPECT_EQ(run.reason, EndReason::End);
      EXPECT_TRUE(gLoaded.seen);
      EXPECT_EQ(gLoaded.var3, 42);
    } else {
      EXPECT_EQ(run.reason, EndReason::Error);
      EXPECT_FALSE(gLoaded.seen);
      ASSERT_EQ(run.boxes().size(), 1u);
      EXPECT_NE(run.boxes()[0].second.find("dim"), std::string::npos) << run.boxes()[0].second;
    }
  }
}

// Strings longer than their fields and random bytes: the load keeps what fits
// and either goes on or refuses the file; it never crashes.
TEST(DamagedSaveFile, GarbageNeverCrashes) {
  GameFolder game;
  std::string longTag = HandMadeFile(1, 0, kSeenLine, 0);
  // The effect mask, made 100000 bytes long: the engine keeps 255 of them.
  const size_t mask = longTag.find("mask.bmp");
  longTag.replace(mask, 8, std::string(100000, 'x'));
  {
    const InProcessRun run = LoadFile(game, longTag);
    ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
    EXPECT_EQ(gLoaded.effectMask, std::string(255, 'x'));
  }
  // Bars and numbers of absurd places and sizes are composed by the load.
  for (int32_t absurd : {INT32_MIN, INT32_MAX, -2, 1 << 30}) {
    GameFolder each;
    const InProcessRun run = LoadFile(each, HandMadeFile(1, 0, kSeenLine, 0, absurd));
    EXPECT_EQ(run.reason, EndReason::End) << absurd;
    EXPECT_TRUE(gLoaded.seen) << absurd;
  }
  std::mt19937 random(7);
  const std::string real = HandMadeFile(1, 3, kSeenLine, 0);
  for (int round = 0; round < 40; ++round) {
    std::string file = real;
    // Flip a few bytes of a real file, or make one of random bytes.
    if (round % 2 == 0) {
      for (int k = 0; k < 8; ++k)
        file[random() % file.size()] = char(random());
    } else {
      file.resize(random() % 20000);
      for (char& c : file)
        c = char(random());
    }
    GameFolder each;
    const InProcessRun run = LoadFile(each, file);
    EXPECT_TRUE(run.reason == EndReason::End || run.reason == EndReason::Error) << round;
  }
}

} // namespace
