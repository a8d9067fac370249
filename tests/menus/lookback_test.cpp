// The lookback: earlier pages of the text history shown in the text window,
// turned by the wheel, the page buttons and clicks, left by a click outside
// the buttons, a right click or the wheel on the newest page, with the
// current page back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bmp.h"
#include "menus/system_menu.h"
#include "platform/png_file.h"
#include "tests/core/script_run.h"
#include "tests/sound/wav_bytes.h"
#include "tests/text/text_display_fixture.h"
#include "text/lookback_buttons.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

// The button pictures, solid and drawn as copies: up on, up off, down on, down off.
constexpr uint32_t kUpOn = 0xFF0000, kUpOff = 0x00FF00, kDownOn = 0x0000FF, kDownOff = 0xFF00FF;
const char* kButtonDefine = "lookbackbutton \":c;uon.bmp\",\":c;uoff.bmp\",\":c;don.bmp\",\":c;doff.bmp\"\n";
// The highlighted pictures are 14 x 10, the others 10 x 8; with the window over
// the whole 160 x 120 screen they sit at its right edge, where these points
// lie in both.
constexpr int kButtonX = 153, kUpY = 3, kDownY = 115;

struct Seen {
  Surface screen;
  std::string voice; // the interface sound started since the previous wait
};

void WriteButton(GameFolder& game, const char* name, uint32_t colour, int width, int height) {
  Surface s;
  CreateSurface(s, width, height);
  FillSurface(s, colour);
  ASSERT_TRUE(SaveBmpFile(s.bitmap, game.path() + name));
}

// A script run on the 160 x 120 text screen of the text tests with the right
// click set to the lookback, a page-turn voice, and the screen and voice noted
// at every wait for the player.
struct LookbackRun {
  GameFolder game;
  GameFolder out;
  std::unique_ptr<TextScreen> screen;
  std::vector<Seen> waits;

  LookbackRun(const std::string& define, const std::string& script, const std::string& input) {
    const std::string wav = WavFile(1, 1, 8000, 16, std::string(200, '\0'), 200);
    game.write("turn.wav", wav);
    game.write("five.wav", wav);
    WriteButton(game, "uon.bmp", kUpOn, 14, 10);
    WriteButton(game, "uoff.bmp", kUpOff, 10, 8);
    WriteButton(game, "don.bmp", kDownOn, 14, 10);
    WriteButton(game, "doff.bmp", kDownOff, 10, 8);
    screen = std::make_unique<TextScreen>(
        std::string(kTextGrid) + script, input, kWidth, kHeight, game.path(),
        "rlookback\nlookbackcolor #ffffff\nlookbackvoice \"turn.wav\"\n" + define);
    Engine& e = screen->e();
    ChooseLookbackButtons(e.lookbackSettings);
    LoadLookbackButtons(e);
    screen->platform.atEachWait = [this] {
      Engine& engine = screen->e();
      waits.push_back(Seen{screen->platform.window(), engine.music.waveName});
      engine.music.waveName.clear();
    };
  }
  void run() { screen->run(); }
  Engine& e() { return screen->e(); }
  std::string shot(const std::string& name) { return out.path() + name; }
};

bool SameIn(const Surface& a, const Surface& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
  return true;
}
bool SameScreen(const Surface& a, const Surface& b) { return SameIn(a, b, 0, 0, kWidth - 1, kHeight - 1); }

Surface FromPng(const std::string& path) {
  RgbImage image;
  Surface s;
  if (!ReadPng(path, image)) return s;
  CreateSurface(s, image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      SetPixel(s, x, y, image.pixel(x, y));
  return s;
}

std::vector<InputEvent> Events(const std::string& input) {
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(input, events, error)) << error;
  return events;
}

// Three earlier pages (one character; two rows; three characters) and the
// current one, waiting at its click wait.
const char* kFourPages = "あ\\\nいい\nいいい\\\nううう\\\nえ@\n";

enum class Button { None, Off, On };

TEST(Lookback, PagesTurnByButtonsAndWheelWithTheirTextButtonsAndVoice) {
  LookbackRun r(kButtonDefine, kFourPages, "");
  const std::string up = r.shot("up.png"), back = r.shot("back.png");
  std::string input = "wait click 80 60\nwait click 80 60\nwait click 80 60\n"
                      "wait rclick 80 60\n" // opens the lookback at the current page's click wait
                      "+5 move 80 10\n+5 screenshot " +
                      up + "\n+5 move 80 60\n+5 screenshot " + back +
                      "\n"
                      "+5 click 80 10\n"    // the up zone: the older page
                      "wait click 80 100\n" // the down zone: the newer page
                      "wait wheel 120\nwait wheel 120\nwait wheel 120\n"
                      "wait click 80 10\n" // the top third of the oldest page has no zone: leaves
                      "+5 ctrl on\n";      // ends the click wait once the lookback is left
  r.screen->platform.setInput(Events(input));
  r.run();
  ASSERT_EQ(r.waits.size(), 10u);
  const Surface& pageA = r.waits[0].screen;
  const Surface& pageB = r.waits[1].screen;
  const Surface& pageC = r.waits[2].screen;
  const Surface& current = r.waits[3].screen;

  struct Step {
    const Surface* page;
    Button up, down;
    bool voice;
  };
  const Step steps[] = {
      {&pageC, Button::Off, Button::None, false}, // opened: page 1, the pointer in the middle third
      {&pageB, Button::On, Button::Off, true},    // up clicked: the pointer stays in the up zone
      {&pageC, Button::Off, Button::None, true},  // down clicked: page 1 has no down zone
      {&pageB, Button::Off, Button::On, true},    // wheel away: older
      {&pageA, Button::None, Button::On, true},   // the oldest page has no up button
      {&pageA, Button::None, Button::On, true},   // wheel away on the oldest: the same page again
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    const Seen& seen = r.waits[4 + i];
    // The page's text as it was shown, in the lookback colour (white here).
    EXPECT_TRUE(SameIn(seen.screen, *step.page, 0, 0, 140, kHeight - 1)) << i;
    EXPECT_EQ(seen.voice, step.voice ? "turn.wav" : "") << i;
    const uint32_t upColour[] = {PixelAt(pageA, kButtonX, kUpY), kUpOff, kUpOn};
    const uint32_t downColour[] = {PixelAt(pageA, kButtonX, kDownY), kDownOff, kDownOn};
    EXPECT_EQ(PixelAt(seen.screen, kButtonX, kUpY), upColour[int(step.up)]) << i;
    EXPECT_EQ(PixelAt(seen.screen, kButtonX, kDownY), downColour[int(step.down)]) << i;
    EXPECT_EQ(PixelAt(seen.screen, kButtonX, 60), PixelAt(pageA, kButtonX, 60)) << i;
  }
  // Moving into the up zone highlights its button; moving out restores
  // exactly what was under it.
  const Surface upShot = FromPng(up), backShot = FromPng(back);
  EXPECT_EQ(PixelAt(upShot, kButtonX, kUpY), kUpOn);
  EXPECT_TRUE(SameIn(upShot, r.waits[4].screen, 0, 10, kWidth - 1, kHeight - 1));
  EXPECT_TRUE(SameScreen(backShot, r.waits[4].screen));
  // Left: the current page is back from the text layer, no voice, and the click wait went on.
  EXPECT_EQ(r.e().window.endReason, EndReason::End);
  EXPECT_TRUE(SameScreen(r.screen->platform.window(), current));
  EXPECT_EQ(r.e().textWindow.inComposition, 1);
}

TEST(Lookback, LeavesByMiddleClickRightClickAndWheelOnTheNewestPage) {
  struct Case {
    const char* name;
    const char* open;
    const char* then;
    bool leaves;
  };
  const Case cases[] = {
      {"middle third", "wait rclick 80 60", "wait click 80 60", true},
      {"right click", "wait rclick 80 60", "wait rclick 80 10", true},
      {"wheel towards on page 1", "wait wheel 120", "wait wheel -120", true},
      {"left edge of the middle", "wait rclick 0 60", "wait click 0 60", true},
      // The same input that turns pages keeps it open: the run then waits until the idle limit.
      {"wheel away", "wait wheel 120", "wait wheel 120", false},
      {"up zone", "wait rclick 80 60", "wait click 80 10", false},
      // The oldest page has no up zone, though the pointer never left the top third.
      {"top third of the oldest page", "wait rclick 80 60", "wait click 80 10\n+5 key enter", true},
  };
  for (const Case& c : cases) {
    LookbackRun r("", "あ\\\nいい\\\nう@\n",
                  std::string("wait click 80 60\nwait click 80 60\n") + c.open + "\n" + c.then +
                      "\n+5 ctrl on\n");
    r.run();
    ASSERT_GE(r.waits.size(), 4u) << c.name;
    EXPECT_EQ(r.e().window.endReason, c.leaves ? EndReason::End : EndReason::Idle) << c.name;
    if (c.leaves) {
      EXPECT_TRUE(SameScreen(r.screen->platform.window(), r.waits[2].screen)) << c.name;
    }
  }
}

TEST(Lookback, WithOnlyTheCurrentPageItPlaysMenuVoiceFiveAndShowsNothing) {
  for (const char* open : {"wait rclick 80 60", "wait wheel 120"}) {
    LookbackRun r("menuselectvoice \"\",\"\",\"\",\"\",\"five.wav\",\"\",\"\"\n", "あい@\nう@\n", "");
    const std::string shot = r.shot("after.png");
    r.screen->platform.setInput(
        Events(std::string(open) + "\n+5 screenshot " + shot + "\n+5 click 80 60\nwait click 80 60\n"));
    r.run();
    EXPECT_EQ(r.e().window.endReason, EndReason::End) << open;
    // The next wait is the next click wait, not one of a lookback; the voice played before it.
    ASSERT_EQ(r.waits.size(), 2u) << open;
    EXPECT_EQ(r.waits[1].voice, "five.wav") << open;
    EXPECT_TRUE(SameScreen(FromPng(shot), r.waits[0].screen)) << open;
  }
}

// Lookback called directly on a history made by hand, on a window that shows
// the current page, with the player's input from an input file.
struct DirectLookback {
  TextScreen screen{"", "", kWidth, kHeight};
  int waits = 0;
  Engine& e() { return screen.e(); }
  DirectLookback() {
    // The text tests' grid over the whole screen, shown with the current page.
    TextWindow& w = e().textWindow;
    w.textX = w.textY = 4;
    w.glyphW = w.glyphH = 12;
    w.pitchX = w.pitchY = 14;
    w.winX2 = kWidth - 1;
    w.winY2 = kHeight - 1;
    w.inComposition = 1;
    w.shown = 1;
    screen.platform.atEachWait = [this] { ++waits; };
  }
  void page(const std::string& cp932) {
    AppendLookbackBytes(e().textDisplay.lookback, reinterpret_cast<const uint8_t*>(cp932.data()),
                        int32_t(cp932.size()));
    CommitLookbackPage(e());
  }
  void input(const std::string& text) { screen.platform.setInput(Events(text)); }
};

TEST(Lookback, TheResultTellsWhetherThePlayerLeftOrAResetEndedIt) {
  struct Case {
    const char* input;
    int32_t result;
    int32_t inComposition; // afterwards
  };
  const Case cases[] = {
      {"wait rclick 80 60", 1, 1},
      {"wait menu 40027", 0, 0}, // the reset menu item, confirmed
      {"wait wheel 120\nwait menu 40027", 0, 0},
      {"wait close", 0, 0},
  };
  for (const Case& c : cases) {
    DirectLookback d;
    d.page(Sjis("あ"));
    d.page(Sjis("い"));
    d.input(c.input);
    EXPECT_EQ(Lookback(d.e()), c.result) << c.input;
    EXPECT_EQ(d.e().textWindow.inComposition, c.inComposition) << c.input;
  }
  // A history of the current page alone: nothing is shown and nobody waited for.
  DirectLookback d;
  d.input("wait rclick 80 60");
  EXPECT_EQ(Lookback(d.e()), 0);
  EXPECT_EQ(d.waits, 0);
  EXPECT_EQ(d.e().textWindow.inComposition, 1);
}

// A cell that would cross the window's right edge starts the next row at the
// text origin; the first cell that would cross its bottom ends the drawing;
// nothing is drawn outside the window; half a character at the page's end is
// left out, a lone one-byte character drawn beside a space.
TEST(Lookback, APageLargerThanTheWindowWrapsAtItsEdgeAndStopsAtItsBottom) {
  // A 100 x 60 window: cells of 12 at a pitch of 14 from (4, 4) fit six to a row and four rows deep.
  DirectLookback d;
  Engine& e = d.e();
  TextWindow& w = e.textWindow;
  w.winX2 = 99;
  w.winY2 = 59;
  e.lookbackSettings.textColour = 0xFFFFFF;
  std::string longRow;
  for (int i = 0; i < 40; ++i)
    longRow += Sjis("田");
  d.page(longRow);
  d.page(Sjis("田") + "\nAB" + char(0x82)); // a lead byte without its trail byte ends it
  d.page("ABC");                            // the lone C
  // Bytes no text line makes (a damaged save): drawn as whatever they are, inside the window.
  d.page(std::string("\0\0\xFF\xFF\x80\x0A\x7F", 7));
  // A screen that no drawing has touched, composed from a background of the same colour.
  for (Surface* s : {&e.screen.display, &e.screen.work, &e.screen.background})
    FillSurface(*s, 0x123456);
  const Surface before = e.screen.display;
  std::vector<std::vector<std::string>> seen;
  d.screen.platform.atEachWait = [&] {
    std::vector<std::string> rows;
    for (int row = 0; row < 8; ++row) {
      std::string cells;
      for (int col = 0; col < 11; ++col) {
        bool ink = false;
        for (int y = 4 + 14 * row; y < 16 + 14 * row && !ink; ++y)
          for (int x = 4 + 14 * col; x < 16 + 14 * col && !ink; ++x) {
            const uint32_t p = PixelAt(e.screen.display, x, y);
            ink = (p >> 16) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) > 0x80;
          }
        cells += ink ? '#' : '.';
      }
      rows.push_back(cells);
    }
    seen.push_back(rows);
  };
  d.input("wait wheel 120\nwait wheel 120\nwait wheel 120\nwait menu 40027");
  EXPECT_EQ(Lookback(e), 0);
  ASSERT_EQ(seen.size(), 4u);
  seen.erase(seen.begin());
  const std::string empty = "...........";
  const std::vector<std::string> lone = {"##.........", empty, empty, empty, empty, empty, empty, empty};
  const std::vector<std::string> half = {"#..........", "#..........", empty, empty,
                                         empty,         empty,         empty, empty};
  const std::vector<std::string> full = {"######.....", "######.....", "######.....", "######.....",
                                         empty,         empty,         empty,         empty};
  EXPECT_EQ(seen[0], lone);
  EXPECT_EQ(seen[1], half);
  EXPECT_EQ(seen[2], full);
  // Nothing beyond the window and the two pixels at its edge.
  EXPECT_TRUE(SameIn(e.screen.display, before, 102, 0, kWidth - 1, kHeight - 1));
  EXPECT_TRUE(SameIn(e.screen.display, before, 0, 62, kWidth - 1, kHeight - 1));
}

// A page of half-width text (words, spaces, a full-width character on the
// half cell) shows in the lookback where the page showed it.
TEST(Lookback, HalfWidthTextShowsWhereThePageShowedIt) {
  LookbackRun r("", "`ab cd efgh ij klmnあopq`\\\nえ@\n",
                "wait click 1 1\nwait wheel 120\nwait menu 40027\n");
  r.run();
  ASSERT_GE(r.waits.size(), 3u);
  const Surface& page = r.waits[0].screen;
  const Surface& lookback = r.waits[2].screen;
  // The two rows of the page, left of the page-turn buttons and above the cursor.
  EXPECT_TRUE(SameIn(page, lookback, 4, 4, 69, 29));
  bool ink = false;
  for (int x = 4; x < 70 && !ink; ++x)
    ink = PixelAt(lookback, x, 22) != PixelAt(lookback, 2, 22);
  EXPECT_TRUE(ink); // the second row holds text
}

} // namespace
