// Choices driven by the headless input: where an item is hit, what is drawn
// while one is highlighted, how select, selgosub and selnum use the chosen
// item, the custom choice, the table limits and the right click.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "graphics/compose.h"
#include "platform/headless/input_script.h"
#include "tests/graphics/screen_script.h"
#include "text/choices.h"
#include "text/text_window.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// A 160 x 120 screen; 16 x 16 glyphs from (10, 10) with a pitch of 20 x 20,
// six columns and rows, no shadow; the window covers the whole screen.
const char* kWindow = "setwindow 10,10,6,6,16,16,4,4,0,0,0,#808080,0,0,159,119\n";

struct ChoiceScreen : ScreenScript {
  explicit ChoiceScreen(const std::string& body, const std::string& input = "")
      : ScreenScript(std::string("*start\nbg #000040,1\n") + kWindow + body + "\nend\n", 160, 120) {
    engine->fonts.userFont = engine->fonts.currentFont = Sjis("ＭＳ ゴシック");
    ResetTextDefaults(*engine);
    engine->choiceSettings.highlightColour = kRed;
    engine->choiceSettings.normalColour = kBlue;
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(input, events, error)) << error;
    platform.setInput(std::move(events));
  }
  int32_t var(int i) { return engine->vars.numbers[size_t(i)]; }
  uint8_t coverage(int x, int y) { return engine->screen.textCoverage[size_t(119 - y) * 160 + size_t(x)]; }
  bool inked(int col, int row) {
    for (int y = 10 + 20 * row; y < 26 + 20 * row; ++y)
      for (int x = 10 + 20 * col; x < 26 + 20 * col; ++x)
        if (coverage(x, y)) return true;
    return false;
  }
  // What the window shows in the cell (col, row): whether some pixel has the colour exactly, and
  // whether any pixel has red (or blue beyond the background's) in it.
  bool shows(int col, int row, uint32_t colour) {
    for (int y = 10 + 20 * row; y < 30 + 20 * row; ++y)
      for (int x = 10 + 20 * col; x < 30 + 20 * col; ++x)
        if (PixelAt(platform.window(), x, y) == colour) return true;
    return false;
  }
  bool anyRed(int x1, int y1, int x2, int y2) {
    const Surface shown = platform.window();
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (PixelAt(shown, x, y) & 0xFF0000) return true;
    return false;
  }
};

// Each label stores its number in %0.
const char* kLabels = "\nend\n*a\nmov %0,1\nend\n*b\nmov %0,2\nend\n*c\nmov %0,3\nend\n*d\nmov %0,4";

// Items at rows 0-3: "あい", "うえお" (the widest, three cells), "か", "きく"; x hits in (10, 70].
// A click that hits nothing is followed by a click on "きく".
TEST(ChoiceHitTest, ItemBordersInTheTextWindow) {
  struct Case {
    const char* before; // script before the select
    int x, y;
    int chosen; // 1-4; 4 also when nothing was hit
  } cases[] = {
      {"", 11, 10, 1},
      {"", 10, 15, 4},
      {"", 70, 15, 1},
      {"", 71, 15, 4},
      {"", 60, 15, 1}, // beyond the item's own text, within the widest
      {"", 11, 29, 1},
      {"", 11, 30, 2},
      {"", 40, 49, 2},
      {"", 40, 50, 3},
      {"", 40, 89, 4},
      {"", 40, 90, 4},
      {"", 40, 9, 4}, // below the last item and above the first
      // A select in the middle of a row puts every item at the cursor's column.
      {"puttext \"あい/\"\n", 50, 15, 4},
      {"puttext \"あい/\"\n", 51, 15, 1},
      {"puttext \"あい/\"\n", 110, 35, 2},
      {"puttext \"あい/\"\n", 111, 35, 4},
  };
  for (const Case& c : cases) {
    ChoiceScreen s(std::string(c.before) + "select \"あい\",*a,\"うえお\",*b,\n   \"か\",*c,\n\t\"きく\",*d" +
                       kLabels,
                   "wait click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n+100 click 60 75\n");
    s.run();
    EXPECT_EQ(s.var(0), c.chosen) << c.before << c.x << "," << c.y;
  }
}

TEST(ChoiceHitTest, KeysChooseTheHighlightedItemOnly) {
  struct Case {
    const char* input;
    int chosen;
  } cases[] = {
      {"wait move 40 35\n+10 key space\n", 2},
      {"wait move 40 35\n+10 key enter\n", 2},
      {"wait move 40 35\n+10 key a\n+10 click 40 15\n", 1},
      // Enter with nothing highlighted does nothing.
      {"wait move 150 110\n+10 key enter\n+10 click 40 55\n", 3},
      // A press and release away from the item: the release chooses what is highlighted there.
      {"wait down 40 15\n+10 up 40 55\n", 3},
  };
  for (const Case& c : cases) {
    ChoiceScreen s(std::string("select \"あい\",*a,\"うえお\",*b,\"か\",*c,\"きく\",*d") + kLabels, c.input);
    s.run();
    EXPECT_EQ(s.var(0), c.chosen) << c.input;
  }
}

// While the pointer rests on an item it shows in the highlight colour, the
// others in the normal one; the text layer holds the same, so a later
// composition shows the same picture. Leaving the item leaves no trace of it.
TEST(ChoiceHighlight, DrawnInTheHighlightColourAndRemovedAgain) {
  {
    // Nothing clicks: the idle limit ends the wait with the highlight shown.
    ChoiceScreen s("select \"あい\",*a,\"うえお\",*b,\"か\",*c", "wait move 40 35\n");
    s.run();
    EXPECT_EQ(s.e().choices.wait.highlighted, 1);
    for (int col = 0; col < 3; ++col) {
      EXPECT_TRUE(s.shows(col, 1, kRed)) << col;
      EXPECT_FALSE(s.shows(col, 1, kBlue)) << col;
    }
    EXPECT_TRUE(s.shows(0, 0, kBlue));
    EXPECT_TRUE(s.shows(0, 2, kBlue));
    EXPECT_FALSE(s.anyRed(0, 0, 159, 29));
    EXPECT_FALSE(s.anyRed(0, 50, 159, 119));
    Engine& e = s.e();
    Compose(e, nullptr);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x)
        ASSERT_EQ(PixelAt(e.screen.work, x, y), PixelAt(s.platform.window(), x, y)) << x << "," << y;
  }
  {
    ChoiceScreen s("select \"あい\",*a,\"うえお\",*b,\"か\",*c", "wait move 40 35\n+20 move 150 110\n");
    s.run();
    EXPECT_EQ(s.e().choices.wait.highlighted, -1);
    EXPECT_TRUE(s.shows(1, 1, kBlue));
    EXPECT_FALSE(s.anyRed(0, 0, 159, 119));
  }
}

TEST(ChoiceCommands, SelectLeavesOutEmptyTextsAndClearsThePage) {
  ChoiceScreen s(std::string("mov $1,\"\"\nselect \"あ\",*a,$1,*b,\"う\",*c") + kLabels,
                 "wait click 20 35\n");
  s.run();
  EXPECT_EQ(s.var(0), 3); // the second row is the third item
  EXPECT_EQ(s.e().choices.list.count, 2);
  EXPECT_FALSE(s.inked(0, 0));
  EXPECT_EQ(s.e().textWindow.curRow, 0);
}

TEST(ChoiceCommands, SelnumNumbersTheItemsShown) {
  struct Case {
    const char* items;
    const char* input;
    int stored;
  } cases[] = {
      {"\"あ\",\"い\",\"う\"", "wait click 20 55\n", 2},
      {"\"あ\",$1,\"う\"", "wait click 20 35\n", 1},
      {"$1,\"あ\",$1,\n  \"い\",$1", "wait click 20 35\n", 1},
      {"$1,\"あ\",\"い\"", "wait click 20 15\n", 0},
  };
  for (const Case& c : cases) {
    ChoiceScreen s(std::string("mov %7,99\nmov $1,\"\"\nselnum %7,") + c.items, c.input);
    s.run();
    EXPECT_EQ(s.var(7), c.stored) << c.items;
  }
}

TEST(ChoiceCommands, SelgosubReturnsAfterTheCommand) {
  ChoiceScreen s(
      "selgosub \"あ\",*r1,\"い\",*r2\nmov %1,5\nend\n*r1\nmov %0,1\nreturn\n*r2\nmov %0,2\nreturn",
      "wait click 20 35\n");
  s.run();
  EXPECT_EQ(s.var(0), 2);
  EXPECT_EQ(s.var(1), 5);
  EXPECT_EQ(s.e().callStack.depth, 0);

  ChoiceScreen full("selgosub \"あ\",*r1\nend\n*r1\nreturn", "wait click 20 15\n");
  full.e().callStack.depth = kCallStackSize;
  const ScriptError error = full.runToError();
  EXPECT_EQ(error.caption, Sjis("スタックエラー"));
  EXPECT_EQ(ErrorText(error), Sjis("gosub文のせいでスタックが溢れました。"));
}

TEST(ChoiceCommands, SkipModeStopsAtAChoice) {
  ChoiceScreen s(std::string("select \"あ\",*a,\"い\",*b") + kLabels, "wait click 20 35\n");
  s.e().modes.skipMode = true;
  s.run();
  // In skip mode the click would only have stopped skipping.
  EXPECT_EQ(s.var(0), 2);
  EXPECT_FALSE(s.e().modes.skipMode);
}

std::string Items(int count, const char* withLabel) {
  std::string items;
  for (int i = 0; i < count; ++i)
    items += std::string(i ? "," : "") + "\"あ\"" + withLabel;
  return items;
}

// 50 choice items (20 custom entries) fit; one more is a script error,
// unless an empty text leaves one out.
TEST(ChoiceLimits, TablesHoldTheirItemsAndRefuseMore) {
  struct Case {
    std::string script;
    bool fails;
  } cases[] = {
      {"select " + Items(50, ",*a") + kLabels, false},
      {"select " + Items(51, ",*a") + kLabels, true},
      {"mov $1,\"\"\nselect $1,*b," + Items(50, ",*a") + kLabels, false},
      {"selgosub " + Items(51, ",*a") + kLabels, true},
      {"selnum %0," + Items(50, ""), false},
      {"selnum %0," + Items(51, ""), true},
      {"csel " + Items(20, ",*a") + "\n*customsel\ncselgoto 0" + kLabels, false},
      {"csel " + Items(21, ",*a") + "\n*customsel\ncselgoto 0" + kLabels, true},
  };
  for (const Case& c : cases) {
    ChoiceScreen s(c.script, "wait click 20 15\n");
    const ScriptError error = s.runToError();
    if (c.fails) {
      EXPECT_EQ(error.caption, Sjis("エラー")) << c.script.substr(0, 20);
      EXPECT_EQ(ErrorText(error), Sjis("選択肢が多すぎます。")) << c.script.substr(0, 20);
    } else {
      EXPECT_EQ(error.caption, "<no error>") << Utf8(error.message);
    }
  }
}

TEST(CustomChoice, CselStoresTheEntriesForTheScriptsOwnScreen) {
  ChoiceScreen s("mov $1,\"\"\ncsel \"あ\",*a,$1,*d,\"い\",*b,\"う\",*c\nend\n*customsel\ngetcselnum %5\n"
                 "cselbtn 2,10,30,40\ncselgoto 1" +
                 std::string(kLabels));
  Engine& e = s.e();
  e.modes.skipMode = e.modes.autoMode = true;
  s.run();
  EXPECT_EQ(s.var(5), 3);
  EXPECT_EQ(s.var(0), 2);
  EXPECT_FALSE(e.modes.skipMode);
  EXPECT_FALSE(e.modes.autoMode);
  EXPECT_FALSE(e.saves.saveEnabled);
  EXPECT_EQ(e.choices.list.customTexts[2], Sjis("う"));

  // A select made inside the custom screen replaces the labels, not the texts.
  ChoiceScreen later(
      "csel \"あ\",*a,\"い\",*b\nend\n*customsel\nselnum %9,\"x\"\nselect \"え\",*c\ncselgoto 0" +
          std::string(kLabels),
      "wait click 20 15\nwait click 20 15\n");
  later.run();
  EXPECT_EQ(later.var(0), 3);
  EXPECT_EQ(later.e().choices.list.customTexts[1], Sjis("い"));
}

TEST(CustomChoice, EntryNumbersOutsideTheCustomChoiceAreRefused) {
  const std::string csel = "csel \"あ\",*a,\"い\",*b\nend\n*customsel\n";
  ExpectScriptErrors(
      {
          {"*start\n" + csel + "cselgoto 2\n*a\n*b\nend\n", "エラー",
           "cselgotoの番号がcselの選択肢の範囲外です。"},
          {"*start\n" + csel + "cselgoto -1\n*a\n*b\nend\n", "エラー",
           "cselgotoの番号がcselの選択肢の範囲外です。"},
          {"*start\ncselgoto 0\nend\n", "エラー", "cselgotoの番号がcselの選択肢の範囲外です。"},
          {"*start\n" + csel + "cselbtn 20,1,0,0\n*a\n*b\nend\n", "エラー",
           "cselbtnの番号がcselの選択肢の範囲外です。"},
          {"*start\ngetcselnum 5\nend\n", "構文エラー", "getcselnumの第一引数は数字変数です。"},
          {"*start\nselnum 5,\"a\"\nend\n", "構文エラー", "selnumの第一引数は数値変数です。"},
          {"*start\nmov $1,\"\"\nselect $1,*a\n*a\nend\n", "エラー", "選択肢がありません。"},
          {"*start\ncsel \"a\",*a\n*a\nend\n", "ラベルエラー", "ラベル*customselは存在しません"},
      },
      true, [](ScriptHarness& h) {
        h.engine->interp.mode = RunMode::Run;
        while (InterpreterStep(*h.engine)) {
        }
      });
}

// A right click on a choice is the right-click action. With the right-click
// routine, the routine runs and its return continues after the select with
// no choice made; otherwise the choice goes on, its highlight found again
// where the pointer is.
TEST(ChoiceRightClick, RoutineOrBackToTheChoice) {
  struct Case {
    int32_t mode;
    const char* input;
    int chosen, routineRuns;
  } cases[] = {
      {kRightClickSubroutine, "wait rclick 20 15\n", 0, 1},
      {kRightClickNothing, "wait rclick 20 15\n+10 click 20 35\n", 2, 0},
      {kRightClickOff, "wait rclick 20 15\n+10 click 20 35\n", 2, 0},
      // The item under the pointer is highlighted again after the right click.
      {kRightClickNothing, "wait move 20 15\n+10 rclick 20 15\n+10 key enter\n", 1, 0},
      // The pointer left the items during the right click: Enter chooses nothing.
      {kRightClickNothing, "wait move 20 15\n+10 rclick 150 110\n+10 key enter\n+10 click 20 35\n", 2, 0},
  };
  for (const Case& c : cases) {
    ChoiceScreen s(std::string("select \"あ\",*a,\"い\",*b\nmov %3,7") + kLabels +
                       "\nend\n*rc\nadd %1,1\nreturn",
                   c.input);
    s.e().systemMenuSettings.rightClickMode = c.mode;
    s.e().control.rightGosubLabel = "rc";
    s.run();
    EXPECT_EQ(s.var(0), c.chosen) << c.input;
    EXPECT_EQ(s.var(1), c.routineRuns) << c.input;
    EXPECT_EQ(s.var(3), c.routineRuns ? 7 : 0) << c.input;
    EXPECT_EQ(s.e().callStack.depth, 0) << c.input;
  }
}

// The menu's reset request ends the choice at once: no label is jumped to,
// and the game starts again from *start.
TEST(ChoiceRightClick, MenuResetEndsTheChoiceWithoutAJump) {
  ChoiceScreen s("add %200,1\nif %200==2 end\nselect \"あ\",*a,\"い\",*b\nmov %201,9\nend\n"
                 "*a\nmov %202,1\nend\n*b\nmov %202,2",
                 "wait move 20 15\n+10 menu 40027\n+10 answer yes\n");
  s.run();
  EXPECT_EQ(s.var(200), 2);
  EXPECT_EQ(s.var(201), 0);
  EXPECT_EQ(s.var(202), 0);
  EXPECT_EQ(s.e().life.menuResetRequest, 0);
}

// Where DrawChoiceItem leaves the position, the cells it counts and the cells it inks.
TEST(ChoiceItemLayout, PositionsRowBreaksAndClipping) {
  struct Case {
    const char* text;
    int32_t col, row;       // start
    int32_t endCol, endRow; // afterwards
    int32_t cells;
    std::vector<std::pair<int, int>> inked, empty; // grid cells
    const char* window = kWindow;
  } cases[] = {
      {"あい", 0, 0, 0, 1, 2, {{0, 0}, {1, 0}}, {{2, 0}}},
      {"", 0, 0, 0, 0, 0, {}, {}},
      {"", 2, 0, 0, 1, 0, {}, {}},
      {"あ い\tう", 1, 2, 0, 3, 3, {{1, 2}, {3, 2}}, {{4, 2}}},
      {"AB", 0, 0, 0, 1, 1, {{0, 0}}, {{1, 0}}},
      {"ABC", 0, 0, 0, 1, 2, {{0, 0}, {1, 0}}, {{2, 0}}}, // a lone last letter takes a cell
      // the count stops at the six columns; the seventh cell starts row 1
      {"あいうえおかき", 0, 0, 0, 2, 6, {{5, 0}, {0, 1}}, {{1, 1}}},
      // 。 may not start a row: か goes down with it
      {"あいうえおか。", 0, 0, 0, 2, 6, {{4, 0}, {0, 1}, {1, 1}}, {{5, 0}}},
      // an opening bracket and the closing character after it go down together
      {"あいうえ「」お", 0, 0, 0, 2, 6, {{3, 0}, {0, 1}, {1, 1}, {2, 1}}, {{4, 0}, {5, 0}}},
      // cells outside the window are left out, the layout goes on
      {"あいうえ",
       0,
       0,
       0,
       1,
       4,
       {{0, 0}, {2, 0}},
       {{3, 0}},
       "setwindow 10,10,6,6,16,16,4,4,0,0,0,#808080,0,0,80,119\n"},
  };
  for (const Case& c : cases) {
    ChoiceScreen s(std::string(c.window) + "texton");
    s.runTo("end");
    int32_t col = c.col, row = c.row;
    EXPECT_EQ(DrawChoiceItem(s.e(), Sjis(c.text), col, row, 0xFFFFFF, ChoiceMode::Text), c.cells) << c.text;
    EXPECT_EQ(col, c.endCol) << c.text;
    EXPECT_EQ(row, c.endRow) << c.text;
    for (auto [x, y] : c.inked)
      EXPECT_TRUE(s.inked(x, y)) << c.text << " " << x << "," << y;
    for (auto [x, y] : c.empty)
      EXPECT_FALSE(s.inked(x, y)) << c.text << " " << x << "," << y;
  }
  // Pixel positions: no row breaks, the column moves on by the pitch.
  ChoiceScreen s(std::string(kWindow) + "texton");
  s.runTo("end");
  int32_t col = -40, row = -70;
  EXPECT_EQ(DrawChoiceItem(s.e(), Sjis("あいうえおかきく"), col, row, 0xFFFFFF, ChoiceMode::Text), 6);
  EXPECT_EQ(col, -200);
  EXPECT_EQ(row, -70);
  EXPECT_GT(s.coverage(48, 78) + s.coverage(68, 78) + s.coverage(88, 78), 0);
}

// The menu mode: items centred on the dimmed screen, hit in the menu's rows;
// a right click cancels.
TEST(ChoiceMenuMode, CentredItemsAndCancel) {
  // Menu pitch 26 x 28; the longest text 6 bytes: x in [41, 119); rows from 32, 28 high.
  struct Case {
    const char* input;
    int result;
  } cases[] = {
      {"wait click 41 32\n", 0},
      {"wait click 118 59\n", 0},
      {"wait click 60 60\n", 1},
      {"wait click 60 87\n", 1},
      {"wait click 40 40\n+10 rclick 0 0\n", -1},
      {"wait click 119 40\n+10 rclick 0 0\n", -1},
      {"wait click 60 88\n+10 rclick 0 0\n", -1},
      {"wait click 60 31\n+10 rclick 0 0\n", -1},
      {"wait move 60 40\n+10 rclick 60 40\n", -1},
  };
  for (const Case& c : cases) {
    ChoiceScreen s("texton", c.input);
    s.runTo("end");
    s.e().systemMenuSettings.highlightColour = kRed;
    s.e().systemMenuSettings.normalColour = kBlue;
    const std::vector<std::string> items{Sjis("あいう"), Sjis("え")};
    EXPECT_EQ(ChoiceWait(s.e(), items, 0, 0, ChoiceMode::Menu), c.result) << c.input;
    // The screen behind the menu: the background dimmed by #999999, without the window.
    EXPECT_EQ(PixelAt(s.platform.window(), 5, 5), 0x000026u) << c.input;
    EXPECT_FALSE(s.anyRed(0, 0, 159, 119)) << c.input;
  }
}

} // namespace
