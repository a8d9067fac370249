// The text display on the virtual clock: which waits a line makes (markers,
// click strings, page mode, linepage, textgosub), what ends a click wait and
// when, the character delay, the lookback history, text links, the click
// cursor and the display commands.
#include <gtest/gtest.h>

#include "graphics/bmp.h"
#include "tests/text/text_display_fixture.h"

namespace {

std::string History(const LookbackBuffer& b) {
  return Cp932ToUtf8(std::string(b.bytes.begin(), b.bytes.begin() + b.position));
}

// Enough clicks for every wait of a case, one per wait.
std::string Clicks(int n) {
  std::string input;
  for (int i = 0; i < n; ++i)
    input += "wait click 1 1\n";
  return input;
}

TEST(TextWaits, WhichWaitsALineMakes) {
  struct Case {
    const char* what;
    const char* define;
    const char* script; // after the 5 x 4 grid
    const char* transcript;
    int col, row; // the cursor afterwards
  };
  const Case cases[] = {
      {"written waits", "", "puttext \"あ@い\\う/\"", "あ@い\\", 1, 0},
      {"a click wait keeps the row", "", "puttext \"あ@い@/\"", "あ@い@", 2, 0},
      {"the click string waits after its character", "clickstr \"。\",0", "puttext \"あ。い。/\"",
       "あ。@い。@", 4, 0},
      {"after the last of a run of click-string characters", "clickstr \"。\",0", "puttext \"。。」@/\"",
       "。。@」@", 3, 0},
      {"a run through every click-string character", "clickstr \"。」\",0", "puttext \"。。」い@/\"",
       "。。」@い@", 4, 0},
      {"a written wait after it makes the only wait", "clickstr \"。\",0", "puttext \"あ。@い/\"", "あ。@", 3,
       0},
      {"'_' keeps the next character from waiting", "clickstr \"。\",0", "puttext \"_。い。/\"", "。い。@", 3,
       0},
      // Four rows, two click-string lines: rows 0-1 click waits, rows 2-3 page waits.
      {"on the last click-string lines a page wait", "clickstr \"。\",2",
       "puttext \"あ。いうえおかいうえ。あいうえお。/\"", "あ。@いうえおかいうえ。\\あいうえお。@", 2, 1},
      {"a page wait at the end of the line adds no row", "clickstr \"。\",2", "locate 0,3\nputtext \"あ。\"",
       "あ。\\", 0, 0},
      {"a click wait at the end of the line does", "clickstr \"。\",0", "puttext \"あ。\"", "あ。@", 0, 1},
      {"linepage ends every script line with a page wait", "linepage", "あ\nい", "あ\\い\\", 0, 0},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kTextGrid) + c.script, Clicks(8), 160, 120, "", c.define);
    s.run();
    EXPECT_EQ(s.platform.transcript, c.transcript) << c.what;
    EXPECT_EQ(s.e().textWindow.curCol, c.col) << c.what;
    EXPECT_EQ(s.e().textWindow.curRow, c.row) << c.what;
    EXPECT_EQ(s.e().window.endReason, EndReason::End) << c.what << ": it did not wait for more clicks";
  }
}

TEST(TextWaits, PageModeIgnoresClickWaitsButNotPageWaits) {
  TextScreen s(std::string(kTextGrid) + "puttext \"あ@い\\う@/\"", Clicks(3));
  s.e().textSettings.pageMode = true;
  s.run();
  EXPECT_EQ(s.platform.transcript, "あい\\");
  // autoclick selects the normal format again.
  TextScreen normal(std::string(kTextGrid) + "autoclick 0\nputtext \"あ@い/\"", Clicks(1));
  normal.e().textSettings.pageMode = true;
  normal.run();
  EXPECT_EQ(normal.platform.transcript, "あ@");
}

TEST(TextWaits, TextGosubCallsTheRoutineAtEachWait) {
  // The routine counts its calls, notes ispage for each and finishes the wait with texec.
  const std::string script = std::string(kTextGrid) +
                             "あ@い\\\nmov %20,1\ngoto *done\n"
                             "*tg\nadd %0,1\nispage %5\nif %0==1 mov %10,%5\nif %0==2 mov %11,%5\n"
                             "mov %12,%0\ntexec\nreturn\n*done";
  TextScreen s(script, "", 160, 120, "", "textgosub *tg");
  s.run();
  const auto& n = s.e().vars.numbers;
  EXPECT_EQ(n[12], 2);
  EXPECT_EQ(n[10], 0); // a click wait
  EXPECT_EQ(n[11], 1); // a page wait
  EXPECT_EQ(n[20], 1);
  EXPECT_EQ(s.platform.transcript, ""); // nobody waited for the player
  // texec cleared the page: the cursor is home and the history has a new page.
  EXPECT_EQ(s.e().textWindow.curCol, 0);
  EXPECT_EQ(s.e().textWindow.curRow, 0);
  const LookbackBuffer& b = s.e().textDisplay.lookback;
  EXPECT_EQ(std::string(b.bytes.begin(), b.bytes.begin() + b.position), Sjis("\x01あい\x01"));
}

TEST(TextWaits, TexecEndsTheRowOfAClickWaitThatEndedItsScriptLine) {
  struct Case {
    const char* text;
    int col, row;
  } cases[] = {
      {"あ@\nい/", 1, 1}, // the wait ended its line: the next line starts a row
      {"あ@い/", 2, 0},   // the text goes on after the wait on the same row
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kTextGrid) + c.text + "\ngoto *done\n*tg\ntexec\nreturn\n*done", "", 160, 120,
                 "", "textgosub *tg");
    s.run();
    EXPECT_EQ(s.e().textWindow.curCol, c.col) << c.text;
    EXPECT_EQ(s.e().textWindow.curRow, c.row) << c.text;
  }
}

TEST(TextWaits, AGameResetRestoresTheDisplayDefaults) {
  GameFolder game;
  Surface picture;
  CreateSurface(picture, 4, 4);
  ASSERT_TRUE(SaveBmpFile(picture.bitmap, game.path() + "c.bmp"));
  // %200 is global: it survives the reset and ends the second pass.
  TextScreen s(std::string(kTextGrid) +
                   "if %200==1 goto *after\nmov %200,1\nautoclick 300\nabssetcursor 0,\"c.bmp\",5,6\n"
                   "lookbackoff\nlookbackon\nputtext \"<1あ>い/\"\nreset\n*after",
               "", 160, 120, game.path());
  s.run();
  const TextDisplay& d = s.e().textDisplay;
  EXPECT_EQ(d.autoClickMs, 0);
  EXPECT_EQ(d.links.count, 0);
  EXPECT_TRUE(d.lookback.recording);
  EXPECT_EQ(History(d.lookback), "\x01");
  const ClickCursors& c = s.e().clickCursors;
  EXPECT_TRUE(c.relative[0]);
  EXPECT_EQ(c.offsetX[0], 0);
  EXPECT_EQ(c.offsetY[0], 0);
  EXPECT_EQ(c.cursors[0].tag.view(), ":l/3,160,2;cursor0.bmp");
}

// When each part of a line is over on the virtual clock.
TEST(TextTiming, TheCharacterDelay) {
  struct Case {
    const char* what;
    const char* script; // after a grid with text speed 20
    uint32_t atLeast, atMost;
  } cases[] = {
      {"20 ms after each character", "puttext \"あいうえ/\"", 80, 92},
      {"the menu's speed (normal: 10 ms)", "textspeed -1\nputtext \"あいうえ/\"", 40, 56},
      {"!s0 shows without delay", "puttext \"!s0あいうえ/\"", 0, 12},
      {"!sd returns to the menu speed", "puttext \"!s0あい!sdうえ/\"", 20, 32},
      {"!s sets a speed", "puttext \"!s50あいうえ/\"", 200, 212},
  };
  for (const Case& c : cases) {
    TextScreen s("setwindow 4,4,5,4,12,12,2,2,20,1,1,#999999,0,0,159,119\n" + std::string(c.script));
    s.run();
    EXPECT_GE(s.now(), c.atLeast) << c.what;
    EXPECT_LE(s.now(), c.atMost) << c.what;
  }
}

TEST(TextTiming, AClickShowsTheRestAtOnceAndDoesNotAlsoEndTheNextWait) {
  // A button release, or Space or Enter (the keyboard's click), during the delay.
  for (const char* click : {"250 click 1 1", "250 key space", "250 key enter"}) {
    TextScreen s("setwindow 4,4,5,4,12,12,2,2,100,1,1,#999999,0,0,159,119\n"
                 "puttext \"あいうえお@かい/\"",
                 std::string(click) + "\nwait click 1 1\n");
    s.run();
    ASSERT_EQ(s.platform.waitTimes.size(), 1u) << click;
    // The rest of the first part appeared at the click (seen within one idle
    // sleep of at most 10 ms, not after the 100 ms of each character left);
    // the wait still needed its own click.
    EXPECT_GE(s.platform.waitTimes[0], 250u) << click;
    EXPECT_LE(s.platform.waitTimes[0], 265u) << click;
    // After the wait the delay applies again.
    EXPECT_GE(s.now() - s.platform.waitEndTimes[0], 200u) << click;
    EXPECT_EQ(s.platform.transcript, "あいうえお@") << click;
  }
}

TEST(TextTiming, CtrlHeldRunsThroughTextAndWaits) {
  TextScreen s("setwindow 4,4,5,4,12,12,2,2,100,1,1,#999999,0,0,159,119\n"
               "puttext \"あいうえお@かい\\き/\"",
               "250 ctrl on\n");
  s.run();
  EXPECT_EQ(s.platform.transcript, "あいうえお@かい\\");
  EXPECT_GE(s.now(), 250u);
  EXPECT_LE(s.now(), 270u);
  EXPECT_EQ(s.e().window.endReason, EndReason::End);
}

TEST(TextTiming, DelaysAndWaitsInTheText) {
  struct Case {
    const char* what;
    const char* text;
    const char* input;
    uint32_t atLeast, atMost;
  } cases[] = {
      {"!d ends at a click", "!d1000あ/", "300 click 1 1", 300, 312},
      {"!d ends at Ctrl", "!d1000あ/", "300 ctrl on", 300, 312},
      {"!d lasts without input", "!d1000あ/", "", 1000, 1012},
      {"!w does not end at a click", "!w1000あ/", "300 click 1 1", 1000, 1012},
      {"missing digits are no delay", "!dあ!w/", "", 0, 12},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kTextGrid) + "puttext \"" + c.text + "\"", c.input);
    s.run();
    EXPECT_GE(s.now(), c.atLeast) << c.what;
    EXPECT_LE(s.now(), c.atMost) << c.what;
  }
  // In skip mode neither the text nor a delay waits.
  TextScreen skip("setwindow 4,4,5,4,12,12,2,2,100,1,1,#999999,0,0,159,119\nputtext \"!d1000あいう@え/\"");
  skip.e().modes.skipMode = true;
  skip.run();
  EXPECT_LE(skip.now(), 20u);
}

TEST(ClickWaitTiming, WhatEndsItAndWhen) {
  struct Case {
    const char* what;
    const char* input;
    bool autoMode;
    int32_t autoModeTime;
    const char* before; // commands before the text
    uint32_t lasts, slack;
  } cases[] = {
      {"a click", "wait move 1 1\n+300 click 1 1", false, 0, "", 300, 16},
      {"Space", "wait move 1 1\n+300 key space", false, 0, "", 300, 16},
      {"Enter", "wait move 1 1\n+300 key enter", false, 0, "", 300, 16},
      {"Ctrl", "wait move 1 1\n+300 ctrl on", false, 0, "", 300, 16},
      {"a right click does nothing by default", "wait move 1 1\n+300 rclick 1 1\n+300 click 1 1", false, 0,
       "", 600, 16},
      {"auto mode with a time", "", true, 500, "", 500, 12},
      // 20 characters before the wait, 50 ms each.
      {"auto mode with a time per character", "", true, -50, "", 1000, 12},
      {"a click in auto mode only stops auto mode", "wait move 1 1\n+100 click 1 1\n+400 click 1 1", true,
       2000, "", 500, 12},
      {"autoclick ends it by time", "", false, 0, "autoclick 400\n", 400, 12},
      {"under autoclick clicks and Ctrl do not", "wait move 1 1\n+100 click 1 1\n+10 ctrl on", false, 0,
       "autoclick 400\n", 400, 12},
  };
  for (const Case& c : cases) {
    // Ten columns, so that the twenty characters take two rows.
    TextScreen s("setwindow 4,4,10,4,12,12,2,2,0,1,1,#999999,0,0,159,119\n" + std::string(c.before) +
                     "puttext \"あいうえおかきくけこあいうえおかきくけこ@\"",
                 c.input);
    s.e().modes.autoMode = c.autoMode;
    s.e().textSettings.autoModeTime = c.autoModeTime;
    s.run();
    ASSERT_EQ(s.platform.waitEndTimes.size(), 1u) << c.what;
    const uint32_t lasted = s.platform.waitEndTimes[0] - s.platform.waitTimes[0];
    EXPECT_GE(lasted, c.lasts) << c.what;
    EXPECT_LE(lasted, c.lasts + c.slack) << c.what;
    EXPECT_EQ(s.e().window.endReason, EndReason::End) << c.what;
  }
}

TEST(ClickWaitTiming, WithoutInputTheIdleLimitEndsTheRun) {
  TextScreen s(std::string(kTextGrid) + "puttext \"あ@/\"\nmov %1,1");
  s.run();
  EXPECT_EQ(s.e().window.endReason, EndReason::Idle);
  EXPECT_EQ(s.e().vars.numbers[1], 0);
}

TEST(ClickCommands, ClickAndClickPos) {
  TextScreen s("clickpos %1,%2\nclick\nmov %3,1", "wait click 30 40\nwait rclick 5 5\n+100 click 7 8\n", 160,
               120, "", "rgosub *rc");
  s.platform.transcript.clear();
  s.run();
  const auto& n = s.e().vars.numbers;
  EXPECT_EQ(n[1], 30);
  EXPECT_EQ(n[2], 40);
  EXPECT_EQ(n[3], 1);
  // The right click during click did not call the right-click routine, and its mode is back.
  EXPECT_EQ(s.e().callStack.depth, 0);
  EXPECT_EQ(s.e().systemMenuSettings.rightClickMode, kRightClickSubroutine);
  EXPECT_EQ(s.platform.transcript, "**");
}

TEST(ClickCommands, ARightClickCallsTheRightClickRoutineWhichRepeatsTheWait) {
  TextScreen s(std::string(kTextGrid) +
                   "puttext \"あ@/\"\nmov %2,1\ngoto *done\n*rc\nmov %1,1\nreturn\n*done",
               "wait rclick 5 5\nwait click 1 1\n", 160, 120, "", "rgosub *rc");
  s.run();
  EXPECT_EQ(s.e().vars.numbers[1], 1);
  EXPECT_EQ(s.e().vars.numbers[2], 1);
  EXPECT_EQ(s.platform.transcript, "あ@@");
  EXPECT_EQ(s.e().window.endReason, EndReason::End);
}

TEST(TextDisplayErrors, CaptionsAndMessages) {
  struct Case {
    std::string script;
    const char* caption;
    const char* message;
  } cases[] = {
      {"setcursor 2,\"c.bmp\",0,0", "エラー", "カーソルは０（通常）と１（クリック消去用）です。"},
      {"abssetcursor -1,\"c.bmp\",0,0", "エラー", "カーソルは０（通常）と１（クリック消去用）です。"},
      {"ispage 5", "構文エラー", "ispageの引数は数字変数です。"},
      {"clickpos 1,%2", "構文エラー", "clickposの第一引数は数字変数です。"},
      {"clickpos %1,$2", "構文エラー", "clickposの第ニ引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    TextScreen s(c.script);
    const ScriptError error = s.runToError();
    EXPECT_EQ(error.caption, Sjis(c.caption)) << c.script;
    EXPECT_EQ(ErrorText(error), Sjis(c.message)) << c.script;
  }
}

TEST(Lookback, WhatTheTextRecords) {
  struct Case {
    const char* what;
    const char* script;
    const char* history;
  } cases[] = {
      {"characters, and a marker per page", "puttext \"あい\\う@え\\\"", "\x01あい\x01うえ\x01"},
      {"a new row is a line feed", "puttext \"あ\"\nputtext \"い/\"\nbr", "\x01あ\nい\n"},
      {"a wrapped row too", "puttext \"あいうえおか/\"", "\x01あいうえお\nか"},
      {"textclear and textcommit mark a page once", "puttext \"あ/\"\ntextcommit\ntextclear\nputtext \"い/\"",
       "\x01あ\x01い"},
      {"lookbackoff records nothing", "lookbackoff\nputtext \"あ\\\"\nlookbackon\nputtext \"い/\"", "\x01い"},
      {"lookbackflush starts over", "puttext \"あい/\"\nlookbackflush\nputtext \"う/\"", "\x01う"},
      {"one-byte characters are stored in pairs", "puttext \"ABC\"",
       "\x01"
       "ABC \n"},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kTextGrid) + c.script, Clicks(4));
    s.run();
    EXPECT_EQ(History(s.e().textDisplay.lookback), c.history) << c.what;
  }
}

// Pages of the given number of characters, each committed.
void WritePages(LookbackBuffer& b, int pages, int characters) {
  const uint8_t a[2] = {0x82, 0xA0};
  for (int p = 0; p < pages; ++p) {
    for (int k = 0; k < characters; ++k)
      AppendLookbackBytes(b, a, 2);
    CommitLookbackPage(b);
  }
}

TEST(Lookback, TheHistoryRestartsAtItsLimit) {
  LookbackBuffer b;
  ClearLookback(b);
  WritePages(b, 42, 100); // 1 + 42 * 201 = 8443
  EXPECT_EQ(b.position, 8443);
  WritePages(b, 1, 28); // 8443 + 56 + 1 = 8500: at the limit the history restarts
  EXPECT_EQ(b.position, 1);
  EXPECT_EQ(b.bytes[0], 0x01);
  EXPECT_TRUE(b.marked);
  EXPECT_TRUE(std::all_of(b.bytes.begin() + 1, b.bytes.end() - 1, [](uint8_t v) { return v == ' '; }));
  EXPECT_EQ(b.bytes[kLookbackBytes], 0);
  // A second marker without text between is not written.
  CommitLookbackPage(b);
  EXPECT_EQ(b.position, 1);
}

TEST(Lookback, ALongPageNeverRunsPastTheBuffer) {
  struct Case {
    const char* what;
    int pagesBefore; // pages of 100 characters committed first
    int characters;  // then one page this long, not committed
    int32_t position;
  } cases[] = {
      // 1 + 40 * 201 = 8041 bytes; 2000 more: the oldest page (201 bytes) goes.
      {"the oldest pages make room", 40, 1000, 8041 + 2000 - 201},
      // A page of 6000 characters is longer than the buffer: it keeps its newest ones.
      {"a page longer than the buffer keeps its end", 2, 6000, 9999},
  };
  for (const Case& c : cases) {
    LookbackBuffer b;
    ClearLookback(b);
    WritePages(b, c.pagesBefore, 100);
    const uint8_t character[2] = {0x82, 0xA2}; // い
    for (int k = 0; k < c.characters; ++k) {
      AppendLookbackBytes(b, character, 2);
      ASSERT_LE(b.position, kLookbackBytes) << c.what;
    }
    EXPECT_EQ(b.bytes[kLookbackBytes], 0) << c.what;
    EXPECT_EQ(b.position, c.position) << c.what;
    // The newest page's characters are all there and whole: the page after its marker is all い.
    int32_t last = b.position - 1;
    while (last >= 0 && b.bytes[size_t(last)] != 0x01)
      --last;
    ASSERT_GE(last, 0) << c.what;
    const int32_t pageBytes = b.position - last - 1;
    EXPECT_EQ(pageBytes % 2, 0) << c.what;
    for (int32_t k = last + 1; k < b.position; k += 2) {
      ASSERT_EQ(b.bytes[size_t(k)], 0x82) << c.what << " at " << k;
      ASSERT_EQ(b.bytes[size_t(k) + 1], 0xA2) << c.what << " at " << k;
    }
    if (c.characters * 2 < kLookbackBytes) {
      EXPECT_EQ(pageBytes, c.characters * 2) << c.what;
    }
    // Whatever stays before it starts with a page marker.
    EXPECT_EQ(b.bytes[0], 0x01) << c.what;
  }
}

TEST(TextLinks, TheTableRecordsEachLinkAndHoldsNoMoreThan256) {
  TextScreen s(std::string(kTextGrid) + "puttext \"<3あい>う<4え>/\"");
  s.run();
  const TextLinkTable& t = s.e().textDisplay.links;
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ((std::array{t.links[0].number, t.links[0].startX, t.links[0].y, t.links[0].endX}),
            (std::array{3, 4, 4, 4 + 2 * 14}));
  EXPECT_EQ((std::array{t.links[1].number, t.links[1].startX, t.links[1].y, t.links[1].endX}),
            (std::array{4, 4 + 3 * 14, 4, 4 + 4 * 14}));

  std::string many;
  for (int i = 0; i < 300; ++i)
    many += "<" + std::to_string(i) + ">";
  TextScreen full(std::string(kTextGrid) + many + "/"); // a script line: strings are shorter
  full.run();
  EXPECT_EQ(full.e().textDisplay.links.count, kLinkTableSize);
  EXPECT_EQ(full.e().textDisplay.links.links[255].number, 255);
}

TEST(TextLinks, LinkTextIsDrawnInTheLinkColour) {
  TextScreen s(std::string(kTextGrid) + "puttext \"<1あ>い/\"", "", 160, 120, "", "linkcolor 255,0,0");
  s.run();
  const Surface& layer = s.e().screen.textLayer;
  // The layer holds colour times coverage: the link's cell has red only, the next one white.
  bool linkRed = false, plainGrey = false;
  for (int y = 4; y < 16; ++y)
    for (int x = 0; x < 12; ++x) {
      const uint32_t link = PixelAt(layer, 4 + x, y), plain = PixelAt(layer, 18 + x, y);
      EXPECT_EQ(link & 0x00FFFF, 0u);
      EXPECT_EQ(plain & 0xFF, (plain >> 16) & 0xFF);
      linkRed |= link > 0;
      plainGrey |= plain > 0;
    }
  EXPECT_TRUE(linkRed);
  EXPECT_TRUE(plainGrey);
}

TEST(ClickCursor, AnimatesBesideTheTextAndLeavesNoTrace) {
  GameFolder game;
  // Two 4 x 4 cells: red, then green.
  Surface picture;
  CreateSurface(picture, 8, 4);
  FillRect(picture, 0, 0, 3, 3, 0xFF0000);
  FillRect(picture, 4, 0, 7, 3, 0x00FF00);
  ASSERT_TRUE(SaveBmpFile(picture.bitmap, game.path() + "cur.bmp"));
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBefore = 1; // kBefore: the screen under it
  struct Case {
    const char* command;
    int x, y;                      // where the cursor shows
    std::vector<uint32_t> colours; // in the 350 ms of the wait
  } cases[] = {
      // A step every 100 ms.
      {"setcursor 0,\":c/2,100,0;cur.bmp\",2,3",
       4 + 2 * 14 + 2,
       4 + 3,
       {kRed, kGreen, kRed, kGreen, kBefore}},
      {"abssetcursor 0,\":c/2,100,0;cur.bmp\",100,80", 100, 80, {kRed, kGreen, kRed, kGreen, kBefore}},
      // A time per cell: red for 100 ms, green for 200.
      {"setcursor 0,\":c/2,<100,200>,0;cur.bmp\",0,0", 4 + 2 * 14, 4, {kRed, kGreen, kRed, kBefore}},
      // Stopping at the last cell.
      {"setcursor 0,\":c/2,100,1;cur.bmp\",0,0", 4 + 2 * 14, 4, {kRed, kGreen, kBefore}},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kTextGrid) + c.command + "\nputtext \"あい@/\"",
                 "wait move 1 1\n+350 click 1 1\n", 160, 120, game.path());
    s.platform.recording = true;
    const uint32_t before = [&] {
      TextScreen plain(std::string(kTextGrid) + "puttext \"あい/\"", "", 160, 120, game.path());
      plain.run();
      return PixelAt(plain.platform.window(), c.x + 1, c.y + 1);
    }();
    s.run();
    ASSERT_EQ(s.platform.waitTimes.size(), 1u);
    std::vector<uint32_t> seen; // the cursor's colour, frame by frame from the wait on, while it changes
    for (const FramePlatform::Frame& f : s.platform.frames) {
      if (f.time < s.platform.waitTimes[0]) continue;
      const uint32_t p = PixelAt(f.window, c.x + 1, c.y + 1);
      if (seen.empty() || seen.back() != p) seen.push_back(p);
    }
    // Shown from the start of the wait, gone at its end.
    std::vector<uint32_t> expected = c.colours;
    std::replace(expected.begin(), expected.end(), kBefore, before);
    EXPECT_EQ(seen, expected) << c.command;
    EXPECT_EQ(PixelAt(s.platform.window(), c.x + 1, c.y + 1), before) << c.command;
    EXPECT_EQ(PixelAt(s.e().screen.display, c.x + 1, c.y + 1), before) << c.command;
  }
}

TEST(ClickCursor, SpritesAnimateWhileTheTextWaits) {
  GameFolder game;
  Surface picture; // two 4 x 4 cells: blue, then yellow
  CreateSurface(picture, 8, 4);
  FillRect(picture, 0, 0, 3, 3, 0x0000FF);
  FillRect(picture, 4, 0, 7, 3, 0xFFFF00);
  ASSERT_TRUE(SaveBmpFile(picture.bitmap, game.path() + "anim.bmp"));
  TextScreen s("lsp 1,\":c/2,100,0;anim.bmp\",150,110\nprint 1\n" + std::string(kTextGrid) +
                   "puttext \"あ@/\"",
               "wait move 1 1\n+450 click 1 1\n", 160, 120, game.path());
  s.platform.recording = true;
  s.run();
  ASSERT_EQ(s.platform.waitTimes.size(), 1u);
  int changes = 0;
  uint32_t last = 0;
  for (const FramePlatform::Frame& f : s.platform.frames) {
    if (f.time < s.platform.waitTimes[0] || f.time > s.platform.waitEndTimes[0]) continue;
    const uint32_t p = PixelAt(f.window, 151, 111);
    if (last != 0 && p != last) ++changes;
    last = p;
  }
  EXPECT_GE(changes, 3); // a step every 100 ms of the 450 ms wait
}

} // namespace
