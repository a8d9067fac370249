// Buttons: the table and its hit test, every result of the button waits in
// their three modes driven by scripted input, what the highlights draw on the
// window, the text-link wait, and the errors of the button commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bmp.h"
#include "platform/png_file.h"
#include "tests/core/script_run.h"
#include "tests/graphics/graphics_helpers.h"
#include "text/button_sheet.h"
#include "text/buttons.h"

namespace {

ButtonEntry Rect(int32_t number, int32_t x, int32_t y, int32_t w, int32_t h) {
  ButtonEntry e;
  e.number = number;
  e.x = x;
  e.y = y;
  e.width = w;
  e.height = h;
  return e;
}

// A picture of two cells side by side, each w x h.
Surface TwoCells(int32_t w, int32_t h, uint32_t first, uint32_t second) {
  // The whole surface takes the first colour, then the right half is painted over. FillRect takes
  // inclusive corners, so w 20 covers columns 20 to 39.
  Surface s = Filled(2 * w, h, first);
  FillRect(s, w, 0, 2 * w - 1, h - 1, second);
  return s;
}

// ASSERT_TRUE returns from this helper alone: after a failed save the calling test is marked
// failed but still runs on.
void WritePicture(GameFolder& game, const std::string& name, const Surface& s) {
  ASSERT_TRUE(SaveBmpFile(s.bitmap, game.path() + name)) << name;
}

// A game whose start block is the given lines, run with the input given (the lines of an input file).
std::unique_ptr<ScriptRun> RunGame(const std::string& define, const std::string& start,
                                   const std::string& input,
                                   const std::function<void(GameFolder&)>& files = {}) {
  // Wraps define in the *define block, closed by game, and start in the *start block, closed by
  // end, and runs the script in this process. The returned object keeps the folder and the engine,
  // so tests can look at variables, buttons and screenshots afterwards.
  auto result = std::make_unique<ScriptRun>();
  result->game.script("*define\n" + define + "\ngame\n*start\n" + start + "\nend\n");
  if (files) files(result->game);
  // "@/" in the input stands for the game folder (where screenshots go).
  std::string events = input;
  // path() ends with '/', which replaces the one in "@/": "@/on.png" becomes the folder's path and
  // then on.png.
  for (size_t at = events.find("@/"); at != std::string::npos; at = events.find("@/", at))
    events.replace(at, 2, result->game.path());
  result->run = RunInProcess(result->game, events);
  return result;
}

TEST(ButtonTable, HitTestAtBordersOverlapsMaskAndDeletedButtons) {
  ButtonTable table;
  ASSERT_TRUE(AddButton(table, Rect(1, 100, 100, 50, 50))); // 100-149
  ASSERT_TRUE(AddButton(table, Rect(2, 130, 130, 50, 50))); // 130-179, over button 1
  EXPECT_EQ(table.entries[0].right, 149);
  EXPECT_EQ(table.entries[0].bottom, 149);
  // index is the place in the table, not the button's number, and -1 means no hit. Where both
  // buttons cover a point, as from 130 to 149, the one added later wins, so (130, 130) gives 1.
  struct Case {
    int32_t x, y, mask, index;
  } cases[] = {
      {100, 100, -1, 0},
      {149, 100, -1, 0},
      {100, 149, -1, 0},
      {99, 100, -1, -1},
      {100, 99, -1, -1},
      {129, 129, -1, 0},
      {130, 130, -1, 1},
      {149, 149, -1, 1},
      {179, 179, -1, 1},
      {180, 179, -1, -1},
      {179, 180, -1, -1},
      {0, 0, -1, -1},
      // The mask hides buttons numbered up to it; the one below shows through.
      {140, 140, 2, -1},
      {140, 140, 1, 1},
      {110, 110, 1, -1},
      {110, 110, 0, 0},
  };
  for (const Case& c : cases) {
    table.settings.mask = c.mask;
    EXPECT_EQ(ButtonAt(table, c.x, c.y), c.index) << c.x << "," << c.y << " mask " << c.mask;
  }
  table.settings.mask = -1;
  // Deletion keeps the entry in its slot and moves its x to 999, so the indexes of other buttons
  // hold. Button 1 then answers at (140, 140), which button 2 covered before.
  DeleteButtons(table, 2);
  EXPECT_EQ(table.entries[1].x, 999);
  EXPECT_EQ(ButtonAt(table, 140, 140), 0) << "a deleted button is never hit";
  // On a wide screen its old right edge would still reach past 999.
  ASSERT_TRUE(AddButton(table, Rect(3, 900, 0, 200, 10)));
  // The button spans 900-1099. With nothing but x moved to 999, a point at 1000 would still lie
  // between the edges, so a miss is expected there.
  DeleteButtons(table, 3);
  EXPECT_EQ(ButtonAt(table, 1000, 5), -1);
}

TEST(ButtonTable, FullTableCancelAndReplace) {
  ButtonTable table;
  for (int i = 0; i < kButtonTableSize; ++i)
    ASSERT_TRUE(AddButton(table, Rect(i + 1, i, 0, 1, 1)));
  // The extra button covers the whole screen. Had it been added, it would win over button 1 at (0,
  // 0), since a later entry goes before an earlier one.
  EXPECT_FALSE(AddButton(table, Rect(999, 0, 0, 640, 480))) << "a 257th button is dropped";
  EXPECT_EQ(table.count, kButtonTableSize);
  EXPECT_EQ(ButtonAt(table, 0, 0), 0);
  // Replacing works in a full table; adding a new number does not.
  EXPECT_TRUE(AddOrReplaceButton(table, Rect(5, 300, 300, 10, 10)));
  EXPECT_EQ(table.entries[4].x, 300);
  EXPECT_EQ(table.entries[4].right, 309);
  EXPECT_FALSE(AddOrReplaceButton(table, Rect(1000, 0, 0, 1, 1)));

  struct Case {
    // The count stops at 0 when n is larger, and a zero or negative n cancels nothing, so 10 with
    // n -5 stays 10.
    int32_t count, n, left;
  } cases[] = {{10, 3, 7}, {10, 10, 0}, {10, 11, 0}, {10, 0, 10}, {10, -5, 10}, {0, 1, 0}};
  for (const Case& c : cases) {
    table.count = c.count;
    CancelButtons(table, c.n);
    EXPECT_EQ(table.count, c.left) << c.count << " - " << c.n;
  }
}

// A positive line is crossed by a y above it (y < line), a negative one by a y below its absolute
// value, and 0 turns the line off. INT32_MIN has no positive int32_t counterpart, so its case
// checks that this value gives no crossing either.
TEST(ButtonTable, AreaLineBothSigns) {
  struct Case {
    int32_t line, y;
    bool crosses;
  } cases[] = {{0, 0, false},      {0, 479, false},   {400, 399, true},
               {400, 400, false},  {400, 450, false}, {-400, 401, true},
               {-400, 400, false}, {-400, 0, false},  {INT32_MIN, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CrossesAreaLine(c.line, c.y), c.crosses) << c.line << " at " << c.y;
}

// Two overlapping picture buttons: 1 at 100-149, 2 at 130-179.
constexpr const char* kTwoButtons = "btndef \"\"\nbtn 1,100,100,50,50,0,0\nbtn 2,130,130,50,50,0,0\n";

// One input with the result expected from each of the three wait commands; the last three fields
// follow the order of the commands array in the test below.
struct ResultCase {
  const char* what;
  const char* define;
  const char* setup; // after the two buttons
  const char* input;
  int32_t normal, text, choice; // btnwait2, textbtnwait, selectbtnwait
};

// A number above 0 is the button hit and 0 an end without one. Right click gives -1, a timeout -2
// and the area line -4; under usewheel the wheel takes -2 and -3 and the timeout gives -5. Where
// btntime stands next to an input, a -2 shows that the input did not end the wait: Ctrl leaves
// btnwait2 to its 1000 ms, while the other two end with 0.
const ResultCase kResults[] = {
    {"click on a button", "", "", "wait click 110 110", 1, 1, 1},
    {"click on the overlap: the later button", "", "", "wait click 140 140", 2, 2, 2},
    {"click on the top-left corner", "", "", "wait click 100 100", 1, 1, 1},
    {"click on the bottom-right corner", "", "", "wait click 179 179", 2, 2, 2},
    {"click just past the bottom-right corner", "", "", "wait click 180 180", 0, 0, 0},
    {"click outside every button", "", "", "wait click 99 110", 0, 0, 0},
    {"masked button", "", "maskbtn 1", "wait click 110 110", 0, 0, 0},
    {"mask leaves the higher button", "", "maskbtn 1", "wait click 140 140", 2, 2, 2},
    {"right click", "", "", "wait rclick 110 110", -1, -1, -1},
    {"Space over a button", "", "", "wait move 110 110\n+20 key space", 1, 1, 1},
    {"Enter with no button under the pointer", "", "", "wait move 10 10\n+20 key enter", 0, 0, 0},
    {"timeout", "", "btntime 500", "", -2, -2, -2},
    {"timeout with usewheel", "usewheel", "btntimer 500", "", -5, -5, -5},
    {"wheel up with usewheel", "usewheel", "", "wait wheel 120", -2, -2, -2},
    {"wheel down with usewheel", "usewheel", "", "wait wheel -120", -3, -3, -3},
    {"the wheel alone ends nothing", "", "btntime 500", "wait wheel -120", -2, -2, -2},
    {"above a positive area line", "", "btnarea 100", "0 move 50 450\nwait move 50 99", -4, -4, -4},
    {"on a positive area line", "", "btnarea 100", "0 move 50 450\nwait move 50 100\n+20 click 110 110", 1, 1,
     1},
    {"below a negative area line", "", "btnarea -400", "wait move 50 450", -4, -4, -4},
    {"above a negative area line", "", "btnarea -400", "wait move 50 350\n+20 click 110 110", 1, 1, 1},
    {"press mode ends at the press", "", "btndown 1\nbtntime 3000", "wait down 110 110\n+4000 up 110 110", 1,
     1, 1},
    {"without press mode a press alone ends nothing", "", "btntime 1000",
     "wait down 110 110\n+3000 up 110 110", -2, -2, -2},
    {"Ctrl ends text and choice waits", "", "btntime 1000", "wait ctrl on\n+3000 ctrl off", -2, 0, 0},
    {"auto mode ends only text waits", "automode", "btntime 3000", "wait menu 40019", -2, 0, -2},
    {"skip mode ends only text waits", "", "btntime 3000", "wait menu 40006", -2, 0, -2},
    {"autoclick ends only text waits", "", "autoclick 500\nbtntime 3000", "", -2, 0, -2},
    {"under autoclick skip mode does not end a text wait", "", "autoclick 2000\nbtntime 1000",
     "wait menu 40006", -2, -2, -2},
};

// Each case runs three times in a new game, so no table, setting or input carries over between
// modes.
TEST(ButtonWait, EveryResultInEveryMode) {
  const char* commands[] = {"btnwait2", "textbtnwait", "selectbtnwait"};
  for (const ResultCase& c : kResults) {
    // Must stay in the order of commands, since mode indexes both.
    const int32_t expected[] = {c.normal, c.text, c.choice};
    for (int mode = 0; mode < 3; ++mode) {
      auto r = RunGame(c.define, std::string(kTwoButtons) + c.setup + "\n" + commands[mode] + " %0\nmov %1,1",
                       c.input);
      ASSERT_EQ(r->run.reason, EndReason::End) << c.what << " (" << commands[mode] << "): " << r->message();
      // %1 is set right after the wait, so 1 shows that the script went on from there instead of
      // ending inside the wait.
      EXPECT_EQ(r->num(1), 1) << c.what;
      EXPECT_EQ(r->num(0), expected[mode]) << c.what << " (" << commands[mode] << ")";
    }
  }
}

TEST(ButtonWait, MenuResetEndsTheWait) {
  // Globals survive the game reset: %201 counts the starts, %203 would mark a wait that ended otherwise.
  for (const char* command : {"btnwait", "textbtnwait", "selectbtnwait"}) {
    // The first start counts 1 and waits; the reset starts the script again, the count becomes 2
    // and the if ends the game before a second wait, for which there is no input. %203 stays 0
    // because the line after the wait is not reached.
    auto r =
        RunGame("globalon",
                std::string("add %201,1\nif %201 >= 2 end\n") + kTwoButtons + command + " %202\nmov %203,1",
                "wait menu 40027");
    ASSERT_EQ(r->run.reason, EndReason::End) << command << ": " << r->message();
    EXPECT_EQ(r->num(201), 2) << command;
    EXPECT_EQ(r->num(203), 0) << command;
  }
}

TEST(ButtonWait, BtnwaitEmptiesTheTableOnlyAfterAButton) {
  struct Case {
    const char* command;
    // Result of the third wait, which repeats the click of the second: 0 when the hit has emptied
    // the table, 1 when the buttons are still there.
    int32_t third;
  } cases[] = {{"btnwait", 0}, {"btnwait2", 1}};
  for (const Case& c : cases) {
    const std::string w = c.command;
    auto r = RunGame("", std::string(kTwoButtons) + w + " %0\n" + w + " %1\n" + w + " %2\ngetbtntimer %3",
                     "wait click 10 10\nwait click 110 110\nwait click 110 110");
    ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
    EXPECT_EQ(r->num(0), 0) << w << ": outside every button";
    EXPECT_EQ(r->num(1), 1) << w << ": the table was kept after the miss";
    EXPECT_EQ(r->num(2), c.third) << w;
  }
}

TEST(ButtonWait, LastWaitTimeAndTheMouseButton) {
  // The first wait gets no click and times out after 700 ms; the second, with btntime -1, ends at
  // the click 300 ms in. The press comes 100 ms after that click and the release 300 ms later, at
  // 400 ms, so isdown sees the button held at 200 ms and up at 600 ms.
  auto r = RunGame("",
                   std::string(kTwoButtons) +
                       "btntime 700\nbtnwait2 %0\ngetbtntimer %1\nbtntime -1\nbtnwait2 %2\ngetbtntimer "
                       "%3\nwait 200\nisdown %4\nwait 400\nisdown %5\nbtnwait2 %6",
                   "wait move 1 1\nwait move 2 2\n+300 click 110 110\n+100 down 120 120\n+300 up 120 120\n"
                   "+500 click 5 5");
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  EXPECT_EQ(r->num(0), -2);
  EXPECT_EQ(r->num(1), 700);
  EXPECT_EQ(r->num(2), 1);
  EXPECT_GE(r->num(3), 300);
  EXPECT_LT(r->num(3), 400);
  EXPECT_EQ(r->num(4), 1) << "held down";
  EXPECT_EQ(r->num(5), 0) << "released";
}

TEST(ButtonWait, ResultsAreStoredUnderTheIntLimits) {
  // The limits on %0, %1 and %2 clamp 50 to 10, -1 to 0 and 500 to 100. The third result goes to
  // the unlimited %3, so its -2 proves the timeout whose length getbtntimer then puts into %2.
  auto r = RunGame(
      "intlimit 0,0,10\nintlimit 1,0,10\nintlimit 2,0,100",
      std::string(kTwoButtons) +
          "btn 50,300,300,10,10,0,0\nbtnwait2 %0\nbtnwait2 %1\nbtntime 500\nbtnwait2 %3\ngetbtntimer %2",
      "wait click 305 305\nwait rclick 5 5");
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  EXPECT_EQ(r->num(0), 10) << "button 50 under a maximum of 10";
  EXPECT_EQ(r->num(1), 0) << "a right click under a minimum of 0";
  EXPECT_EQ(r->num(2), 100) << "500 ms under a maximum of 100";
  EXPECT_EQ(r->num(3), -2) << "no limit";
}

// A game loaded while a wait runs ends the wait with 0 and consumes the flag.
TEST(ButtonWait, ALoadedGameEndsTheWait) {
  GameFolder game;
  FolderEngine f(game);
  Engine& e = *f.engine;
  AddButton(e.buttons, Rect(1, 0, 0, 640, 480));
  e.saves.justLoaded = true;
  EXPECT_EQ(ButtonWait(e, ButtonWaitMode::Normal), 0);
  EXPECT_FALSE(e.saves.justLoaded);
  e.saves.justLoaded = true;
  EXPECT_EQ(TextLinkWait(e), 0);
  EXPECT_FALSE(e.saves.justLoaded);
}

// Choice-text buttons leave an empty page behind when the wait ends outside
// choice mode, whichever way it ends; choice mode keeps the page.
TEST(ButtonWait, ChoiceTextButtonsClearThePage) {
  struct Case {
    ButtonWaitMode mode;
    const char* input;
    int32_t result;
    bool cleared;
  } cases[] = {
      {ButtonWaitMode::Normal, "wait click 10 10", 4, true},
      {ButtonWaitMode::Text, "wait rclick 10 10", -1, true},
      {ButtonWaitMode::Choice, "wait click 10 10", 4, false},
      {ButtonWaitMode::Choice, "wait rclick 10 10", -1, false},
  };
  for (const Case& c : cases) {
    GameFolder game;
    FolderEngine f(game);
    Engine& e = *f.engine;
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.input, events, error)) << error;
    f.platform.setInput(std::move(events));
    ButtonEntry entry = Rect(4, 0, 0, 100, 28);
    entry.kind = ButtonKind::ChoiceText;
    AddButton(e.buttons, entry);
    // Stands for text already on the page: clearing puts the column back to 0, and a kept page
    // leaves it at 5.
    e.textWindow.curCol = 5;
    EXPECT_EQ(ButtonWait(e, c.mode), c.result) << c.input;
    EXPECT_EQ(e.textWindow.curCol == 0, c.cleared) << c.input;
  }
}

// The buttons of cselbtn: the custom choice's text drawn at its pixel
// position in the normal choice colour, in the highlight colour under the
// pointer, and its number on a click.
TEST(ButtonWait, CustomChoiceButtons) {
  // csel goes on at the label *customsel, where cselbtn makes choice 0 button 10 and choice 1
  // button 11, both at x 100. The end after csel would stop the script before %1 is set if control
  // fell through.
  const std::string start = "csel \"あい\",*a,\"うえ\",*b\nend\n*customsel\ncselbtn 0,10,100,100\n"
                            "cselbtn 1,11,100,140\nselectbtnwait %0\nmov %1,1\nend\n*a\n*b";
  auto r = RunGame("selectcolor #ff0000,#0000ff", start,
                   "wait move 110 110\n+50 screenshot @/over.png\n+10 move 110 150\n+50 screenshot "
                   "@/next.png\n+10 click 110 150");
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  EXPECT_EQ(r->num(1), 1);
  EXPECT_EQ(r->num(0), 11);
  const ButtonEntry& first = r->engine().buttons.entries[0];
  // The two characters take 4 bytes in CP932 and a pitch of 26 each, so the text spans 4 * 13 = 52
  // pixels, from 100 to 151.
  EXPECT_EQ(first.right, 100 + 4 * 26 / 2 - 1) << "four bytes of half a pitch each";
  EXPECT_EQ(first.bottom, 100 + 28 - 1);
  // Pixels of one colour in the rectangle of a button.
  auto count = [](const RgbImage& image, int y, uint32_t colour) {
    int n = 0;
    for (int j = y; j < y + 28; ++j)
      for (int i = 100; i < 152; ++i)
        n += image.pixel(i, j) == colour;
    return n;
  };
  RgbImage over, next;
  ASSERT_TRUE(ReadPng(r->game.path() + "over.png", over));
  ASSERT_TRUE(ReadPng(r->game.path() + "next.png", next));
  EXPECT_GT(count(over, 100, 0xFF0000), 10) << "the first in the highlight colour";
  EXPECT_EQ(count(over, 100, 0x0000FF), 0);
  EXPECT_GT(count(over, 140, 0x0000FF), 10) << "the second in the normal colour";
  EXPECT_EQ(count(next, 100, 0xFF0000), 0);
  EXPECT_GT(count(next, 100, 0x0000FF), 10) << "the first back in the normal colour";
  EXPECT_GT(count(next, 140, 0xFF0000), 10);
}

// The window after a hover over each kind of button and after the pointer left.
TEST(ButtonWait, HighlightsAreDrawnAndRemoved) {
  auto files = [](GameFolder& game) {
    Surface sheet = Filled(64, 64, 0xFF0000);
    // Only this part of the sheet is green; the btn below takes its highlight from (20, 20), so a
    // wrong source offset would show red.
    FillRect(sheet, 20, 20, 39, 39, 0x00FF00);
    WritePicture(game, "sheet.bmp", sheet);
    WritePicture(game, "cells.bmp", TwoCells(20, 20, 0x0000FF, 0xFFFF00));
    WritePicture(game, "white.bmp", Filled(10, 10, 0xFFFFFF));
  };
  // Three kinds of button on one screen: btn shows its sheet rectangle, spbtn the second cell of
  // sprite 5, and exbtn applies "P6" on top of the cell change. Sprite 6 is loaded hidden; "P6"
  // shows it while the pointer is over button 3, and the default "C6" takes it away again.
  const std::string setup = "btndef \"sheet.bmp\"\nbtn 1,100,100,20,20,20,20\n"
                            "lsp 5,\":c/2,0,3;cells.bmp\",200,200\nspbtn 5,2\n"
                            "lsph 6,\":c;white.bmp\",300,300\nlsp 7,\":c/2,0,3;cells.bmp\",400,200\n"
                            "exbtn_d \"C6\"\nexbtn 7,3,\"P6\"\nprint 1\nbtnwait %0";
  auto shot = [](const GameFolder& game, const char* name) {
    RgbImage image;
    // EXPECT, as gtest's ASSERT macros work only in functions returning void; a file that could
    // not be read is caught by the width checks in the loop.
    EXPECT_TRUE(ReadPng(game.path() + name, image)) << name;
    return image;
  };
  struct Hover {
    const char* what;
    int x, y;
    std::vector<std::pair<std::pair<int, int>, uint32_t>> on,
        off; // pixel -> colour while over, after leaving
  } hovers[] = {
      {"picture button: the sheet's rectangle",
       110,
       110,
       {{{100, 100}, 0x00FF00}, {{119, 119}, 0x00FF00}, {{120, 120}, 0x000000}},
       {{{110, 110}, 0x000000}}},
      {"sprite button: cell 1",
       210,
       210,
       {{{200, 200}, 0xFFFF00}, {{219, 219}, 0xFFFF00}},
       {{{210, 210}, 0x0000FF}}},
      {"specification button: cell 1 and its specification",
       410,
       210,
       {{{410, 210}, 0xFFFF00}, {{305, 305}, 0xFFFFFF}},
       {{{410, 210}, 0x0000FF}, {{305, 305}, 0x000000}}},
  };
  for (const Hover& h : hovers) {
    const std::string at = std::to_string(h.x) + " " + std::to_string(h.y);
    // The pointer rests 50 ms on the button, then moves to (600, 20), where there is none, and the
    // click there ends the wait with 0.
    auto r = RunGame("", setup,
                     "wait move " + at +
                         "\n+50 screenshot @/on.png\n+10 move 600 20\n+50 screenshot @/off.png\n+10 "
                         "click 600 20",
                     files);
    ASSERT_EQ(r->run.reason, EndReason::End) << h.what << ": " << r->message();
    EXPECT_EQ(r->num(0), 0) << h.what;
    const RgbImage on = shot(r->game, "on.png"), off = shot(r->game, "off.png");
    ASSERT_EQ(on.width, 640);
    ASSERT_EQ(off.width, 640);
    for (const auto& [p, colour] : h.on)
      EXPECT_EQ(on.pixel(p.first, p.second), colour) << h.what << " over, at " << p.first << "," << p.second;
    for (const auto& [p, colour] : h.off)
      EXPECT_EQ(off.pixel(p.first, p.second), colour) << h.what << " left, at " << p.first << "," << p.second;
  }
}

TEST(ButtonWait, SpriteButtonsTakeTheSpriteCell) {
  auto files = [](GameFolder& game) {
    WritePicture(game, "cells.bmp", TwoCells(20, 30, 0x0000FF, 0xFFFF00));
    WritePicture(game, "one.bmp", Filled(20, 30, 0x0000FF));
  };
  // Only three of the six button commands add an entry: spbtn 1,11, cellcheckspbtn 1,13 and exbtn
  // 1,15. Sprite 2 has one cell, 999 lies outside the sprite table, and spbtn2 finds number 11
  // present and replaces it.
  auto r = RunGame("",
                   "lsp 1,\":c/2,0,3;cells.bmp\",50,60\nlsp 2,\":c;one.bmp\",100,60\n"
                   "spbtn 1,11\ncellcheckspbtn 2,12\ncellcheckspbtn 1,13\nspbtn 999,14\nspbtn2 1,11\n"
                   "exbtn 1,15,\"P2\"",
                   "", files);
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  const ButtonTable& t = r->engine().buttons;
  ASSERT_EQ(t.count, 3) << "a one-cell sprite and a sprite outside the table make no button; spbtn2 replaces";
  const int32_t numbers[] = {11, 13, 15};
  for (int i = 0; i < 3; ++i) {
    const ButtonEntry& e = t.entries[size_t(i)];
    EXPECT_EQ(e.number, numbers[i]);
    EXPECT_EQ(e.x, 50);
    EXPECT_EQ(e.y, 60);
    EXPECT_EQ(e.right, 69) << "one cell wide";
    EXPECT_EQ(e.bottom, 89);
  }
  EXPECT_EQ(t.entries[2].kind, ButtonKind::Specification);
  EXPECT_EQ(t.entries[2].specification, "P2");
}

TEST(ButtonWait, BtndefResetsTheSettingsAndKeepsOrReleasesTheSheet) {
  auto files = [](GameFolder& game) { WritePicture(game, "sheet.bmp", Filled(8, 8, 0x123456)); };
  // An empty after leaves the script at its settings, which proves that they were in force before
  // btndef reset them in the other two cases.
  struct Case {
    const char* after;
    bool sheet;
  } cases[] = {{"btndef clear", true}, {"btndef \"\"", false}, {"", true}};
  for (const Case& c : cases) {
    auto r = RunGame("",
                     std::string("btndef \"sheet.bmp\"\nbtn 1,0,0,5,5,0,0\nmaskbtn 3\nbtnarea 20\nbtndown 1\n"
                                 "btntime 50\nexbtn_d \"C1\"\n") +
                         c.after,
                     "", files);
    ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
    ButtonTable& t = r->engine().buttons;
    // btndef clear drops the buttons and settings but keeps the loaded sheet; btndef "" also gives
    // up the sheet.
    EXPECT_EQ(ButtonSheet(r->engine()) != nullptr, c.sheet) << c.after;
    if (*c.after == 0) {
      EXPECT_EQ(t.count, 1);
      EXPECT_EQ(t.settings.mask, 3);
      continue;
    }
    EXPECT_EQ(t.count, 0) << c.after;
    EXPECT_EQ(t.settings.mask, -1);
    EXPECT_EQ(t.settings.areaLine, 0);
    EXPECT_FALSE(t.settings.pressMode);
    EXPECT_EQ(t.settings.timeoutMs, -1);
    EXPECT_TRUE(t.settings.defaultSpecification.empty());
  }
}

TEST(ButtonWait, MoreButtonsThanTheTableHolds) {
  // Button n is the single pixel (n, 0), so the x of the click names the button. 256 is the last
  // that fits, and buttons 257 to 300 are dropped without an error.
  std::string start = "for %1 = 1 to 300\nbtn %1,%1,0,1,1,0,0\nnext\nbtnwait2 %0";
  auto r = RunGame("", start, "wait click 256 0");
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  EXPECT_EQ(r->engine().buttons.count, kButtonTableSize);
  EXPECT_EQ(r->num(0), 256);
  auto beyond = RunGame("", start, "wait click 257 0");
  EXPECT_EQ(beyond->num(0), 0) << "the 257th button was not made";
}

// The page has no links, so a left click gives 0 and a right click -1. Both ends must release the
// sheet: the button made afterwards answers its click, but where a green highlight would be the
// screen stays black.
TEST(TextLinkWait, ReleasesTheButtonSheet) {
  auto files = [](GameFolder& game) { WritePicture(game, "sheet.bmp", Filled(64, 64, 0x00FF00)); };
  struct Case {
    const char* input;
    int32_t link;
  } cases[] = {{"wait click 10 10", 0}, {"wait rclick 10 10", -1}};
  for (const Case& c : cases) {
    auto r = RunGame("", "btndef \"sheet.bmp\"\ntbtnwait %0\nbtn 1,100,100,20,20,0,0\nbtnwait2 %1",
                     std::string(c.input) + "\nwait move 110 110\n+50 screenshot @/on.png\n+10 click 110 110",
                     files);
    ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
    EXPECT_EQ(r->num(0), c.link);
    EXPECT_EQ(r->num(1), 1) << "the button still works";
    RgbImage on;
    ASSERT_TRUE(ReadPng(r->game.path() + "on.png", on));
    EXPECT_EQ(on.pixel(110, 110), 0x000000u) << "no sheet left to highlight from";
    EXPECT_EQ(ButtonSheet(r->engine()), nullptr) << "neither the sheet nor the snapshot stays";
  }
}

// tbtnwait on the links the text display recorded: the hit test, the
// underline in the link colour while a link is under the pointer (taken away
// when it leaves), the results, and an empty link table afterwards.
TEST(TextLinkWait, LinksOfThePage) {
  // Cells of 12 pixels every 14: link 3 spans x 4-31, link 4 x 46-59, both on the row y 4-17.
  const std::string page =
      "setwindow 4,4,5,4,12,12,2,2,0,1,1,#999999,0,0,159,119\n<3あい>う<4え>/\ntbtnwait %0\n";
  // The third character, from 32 to 45, belongs to no link, which makes (38, 10) a miss. (31, 17)
  // is the last pixel of link 3, and (10, 18) lies one row below it.
  struct Case {
    const char* input;
    int32_t result;
  } cases[] = {{"wait click 10 10", 3}, {"wait click 31 17", 3}, {"wait click 50 10", 4},
               {"wait click 38 10", 0}, {"wait click 10 18", 0}, {"wait rclick 10 10", -1}};
  for (const Case& c : cases) {
    auto r = RunGame("", page + "mov %1,1", c.input);
    ASSERT_EQ(r->run.reason, EndReason::End) << c.input << ": " << r->message();
    EXPECT_EQ(r->num(1), 1);
    EXPECT_EQ(r->num(0), c.result) << c.input;
    EXPECT_EQ(r->engine().textDisplay.links.count, 0) << c.input;
  }

  auto r =
      RunGame("", page,
              "wait move 10 10\n+50 screenshot @/first.png\n+10 move 50 10\n+50 screenshot @/second.png\n"
              "+10 click 50 10");
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  EXPECT_EQ(r->num(0), 4);
  RgbImage first, second;
  ASSERT_TRUE(ReadPng(r->game.path() + "first.png", first));
  ASSERT_TRUE(ReadPng(r->game.path() + "second.png", second));
  const uint32_t link = 0xFFFF40;
  // The line lies at 4 + 14 - 2 = 16, the last row but one of the 14-pixel pitch, and stops one
  // pixel short of the link's last column: x 4 to 30 for link 3, which ends at 31.
  for (int x : {4, 17, 30})
    EXPECT_EQ(first.pixel(x, 16), link) << x;
  EXPECT_NE(first.pixel(31, 16), link);
  EXPECT_NE(first.pixel(10, 15), link);
  EXPECT_NE(first.pixel(50, 16), link);
  EXPECT_NE(second.pixel(10, 16), link) << "the first underline was taken away";
  for (int x : {46, 58})
    EXPECT_EQ(second.pixel(x, 16), link) << x;
}

TEST(TextLinkWait, HitTestAndUnderline) {
  // Each link holds its number, left, top and the column after its last one, so link 1 covers x
  // 10-59. Its row is pitchY high: 20-47. Link 3 overlaps links 1 and 2 and wins as the later
  // entry, so x 39 gives index 0 and x 40 index 2.
  const std::vector<TextLink> links = {{1, 10, 20, 60}, {2, 60, 20, 100}, {3, 40, 20, 80}, {4, 10, 48, 60}};
  const int32_t pitchY = 28;
  struct Case {
    int32_t x, y, index;
  } cases[] = {{10, 20, 0},   {39, 20, 0}, {40, 20, 2},  {79, 47, 2}, {80, 20, 1}, {99, 20, 1},
               {100, 20, -1}, {9, 20, -1}, {10, 19, -1}, {10, 48, 3}, {59, 75, 3}, {59, 76, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(LinkAt(links, pitchY, c.x, c.y), c.index) << c.x << "," << c.y;
  EXPECT_EQ(LinkAt({}, pitchY, 10, 20), -1);

  Surface s = Filled(120, 80, 0x000000);
  DrawLinkUnderline(s, links[0], pitchY, 0xFFFF40);
  // Compares each pixel, so a line too long, too thick or in the wrong row fails: it must cover
  // only x 10-58 on y 20 + 28 - 2 = 46.
  for (int32_t x = 0; x < 120; ++x)
    for (int32_t y = 0; y < 80; ++y) {
      const bool line = y == 20 + pitchY - 2 && x >= 10 && x <= 58;
      ASSERT_EQ(PixelAt(s, x, y), line ? 0xFFFF40u : 0u) << x << "," << y;
    }
}

TEST(Buttons, CommandErrors) {
  // btnwait2 reports its error under the name btnwait, and selectbtnwait under textbtnwait, so the
  // expected text differs from the command in the script.
  const std::vector<ScriptErrorCase> cases = {
      {"btnwait 0", "構文エラー", "btnwaitの第一引数は数字変数です。"},
      {"btnwait2 x", "構文エラー", "btnwaitの第一引数は数字変数です。"},
      {"textbtnwait 1", "構文エラー", "textbtnwaitの第一引数は数字変数です。"},
      {"selectbtnwait 1", "構文エラー", "textbtnwaitの第一引数は数字変数です。"},
      {"tbtnwait 1", "構文エラー", "tbtnwaitの第一引数は数字変数です。"},
      {"getbtntimer $1", "構文エラー", "getbtntimerの第一引数は数字変数です。"},
      {"isdown 1", "構文エラー", "isdownの引数は数字変数です。"},
  };
  for (const ScriptErrorCase& c : cases) {
    auto r = RunGame("", c.script, "");
    ASSERT_TRUE(r->failed()) << c.script;
    EXPECT_EQ(r->caption(), c.caption) << c.script;
    EXPECT_EQ(r->message(), c.message) << c.script;
  }
  // The first script has no exbtn_d, the second a wrong letter in the default specification, the
  // third one in the button's own.
  struct WaitError {
    const char* start;
    const char* caption;
    const char* message;
  } waitErrors[] = {
      {"exbtn 1,1,\"P2\"\nbtnwait %0", "エラー", "exbtn命令を使ったときには必ずexbtn_d命令も必要です。"},
      {"exbtn_d \"C2X\"\nexbtn 1,1,\"P2\"\nbtnwait %0", "エラー", "拡張ボタン指定が間違っています。"},
      {"exbtn_d \"C2\"\nexbtn 1,1,\"P2Q\"\nbtnwait %0", "エラー", "拡張ボタン指定が間違っています。"},
  };
  auto files = [](GameFolder& game) { WritePicture(game, "one.bmp", Filled(20, 20, 0x0000FF)); };
  for (const WaitError& c : waitErrors) {
    auto r = RunGame("", std::string("lsp 1,\":c;one.bmp\",0,0\n") + c.start, "wait click 5 5", files);
    ASSERT_TRUE(r->failed()) << c.start;
    EXPECT_EQ(r->caption(), c.caption) << c.start;
    EXPECT_EQ(r->message(), c.message) << c.start;
  }
}

// Leaving across the area line takes the highlight away with the whole
// composed screen, unless btnnowindowerase keeps the screen as it is.
TEST(ButtonWait, AreaLineRemovesTheHighlight) {
  auto files = [](GameFolder& game) { WritePicture(game, "sheet.bmp", Filled(20, 20, 0x00FF00)); };
  struct Case {
    const char* define;
    uint32_t after;
  } cases[] = {{"", 0x000000}, {"btnnowindowerase", 0x00FF00}};
  for (const Case& c : cases) {
    // The pointer starts at y 300, below the line, or the wait would end at once. Moving from the
    // button at y 110 up to 50 crosses it and gives -4. The wait 500 keeps the game running for
    // the second screenshot, taken 50 ms later.
    auto r =
        RunGame(c.define, "btndef \"sheet.bmp\"\nbtnarea 100\nbtn 1,100,100,20,20,0,0\nbtnwait2 %0\nwait 500",
                "0 move 300 300\nwait move 110 110\n+50 screenshot @/on.png\n+10 move 110 50\n+50 screenshot "
                "@/after.png",
                files);
    ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
    EXPECT_EQ(r->num(0), -4);
    RgbImage on, after;
    ASSERT_TRUE(ReadPng(r->game.path() + "on.png", on));
    ASSERT_TRUE(ReadPng(r->game.path() + "after.png", after));
    EXPECT_EQ(on.pixel(110, 110), 0x00FF00u) << c.define;
    EXPECT_EQ(after.pixel(110, 110), c.after) << c.define;
  }
}

// Normal-mode waits take the text window away first unless btnnowindowerase
// says otherwise; text and choice waits keep it.
TEST(ButtonWait, TextWindowBeforeTheWait) {
  struct Case {
    const char* define;
    const char* command;
    int32_t shown;
  } cases[] = {{"", "btnwait2", 0},
               {"btnnowindowerase", "btnwait2", 1},
               {"", "textbtnwait", 1},
               {"", "selectbtnwait", 1}};
  for (const Case& c : cases) {
    auto r = RunGame(c.define, std::string("あいう\n") + c.command + " %0", "wait click 5 5");
    ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
    EXPECT_EQ(r->engine().textWindow.shown, c.shown) << c.define << " " << c.command;
  }
}

// blt copies from the button sheet that btndef loaded.
TEST(Buttons, BltDrawsFromTheButtonSheet) {
  auto files = [](GameFolder& game) {
    Surface sheet = Filled(40, 40, 0xFF0000);
    FillRect(sheet, 20, 20, 39, 39, 0x00FF00);
    WritePicture(game, "sheet.bmp", sheet);
  };
  // Copies the green part of the sheet, 20 x 20 from (20, 20), to (50, 60), so its last pixel is
  // (69, 79). Red at either corner would mean a wrong source position.
  auto r = RunGame("", "btndef \"sheet.bmp\"\nblt 50,60,20,20,20,20\nbtnwait2 %0",
                   "wait screenshot @/blt.png\n+10 click 600 400", files);
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  RgbImage shot;
  ASSERT_TRUE(ReadPng(r->game.path() + "blt.png", shot));
  EXPECT_EQ(shot.pixel(50, 60), 0x00FF00u);
  EXPECT_EQ(shot.pixel(69, 79), 0x00FF00u);
  EXPECT_EQ(shot.pixel(70, 80), 0x000000u);
}

TEST(Buttons, StringVariableTargetStoresNothing) {
  // The wait ends with button 1, but a string variable takes no number: neither $0 nor the number
  // variable %0 of the same index may change, and the script goes on to set %1.
  auto r = RunGame("", std::string(kTwoButtons) + "mov $0,\"kept\"\nmov %0,7\nbtnwait2 $0\nmov %1,1",
                   "wait click 110 110");
  ASSERT_EQ(r->run.reason, EndReason::End) << r->message();
  EXPECT_EQ(r->num(1), 1);
  EXPECT_EQ(r->num(0), 7);
  EXPECT_EQ(r->str(0), "kept");
}

} // namespace
