// monocro and nega as the script gives them, the bars and printed numbers
// drawn over the composed scene.
#include <gtest/gtest.h>

#include <cstdio>

#include "graphics/bars.h"
#include "graphics/compose.h"
#include "screen_script.h"
#include "text/glyph_renderer.h"

namespace {

// Reads the surface that Compose writes, not the window, so a test has to call Compose after
// running its script before the pixel means anything.
uint32_t Work(Engine& e, int x, int y) { return PixelAt(e.screen.work, x, y); }

// The edges must match exactly, so a command that marks one pixel too much or too little fails.
bool Same(const ScreenRect& a, const ScreenRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Nega 1 inverts before the grey is taken and tinted, nega 2 inverts the finished tint. White
// under #ff8040 shows the difference: nega 1 makes it black, and black stays black when tinted,
// while nega 2 turns the tinted FF8040 into 007FBF. Nega 3 and nega 0 leave the colours as they
// are.
TEST(ScreenFilters, MonocroAndNegaWorkInTheFilterOrder) {
  // A white pixel and one of blue 30, green 20, red 10 (grey 20), under each
  // script; the order of the commands does not matter, only the nega mode.
  const uint32_t grey20 = uint32_t(Mul(20, 255) << 16 | Mul(20, 128) << 8 | Mul(20, 64));
  // The same pixel inverted first: red 10, green 20, blue 30 become 245, 235, 225, whose grey is
  // 235. The tint then scales that grey by FF, 80 and 40 for the three channels.
  const uint32_t grey235 = uint32_t(Mul(235, 255) << 16 | Mul(235, 128) << 8 | Mul(235, 64));
  struct Case {
    const char* script;
    uint32_t white, other;
  } cases[] = {
      {"monocro #ffffff", 0xFFFFFF, 0x141414},
      {"monocro #FF8040", 0xFF8040, grey20},
      {"nega 1", 0x000000, 0xF5EBE1},
      {"nega 2", 0x000000, 0xF5EBE1},
      {"nega 3", 0xFFFFFF, 0x0A141E},
      {"nega 1:monocro #ff8040", 0x000000, grey235},
      {"monocro #ff8040:nega 1", 0x000000, grey235},
      {"nega 2:monocro #ff8040", 0xFFFFFF ^ 0xFF8040, 0xFFFFFF ^ grey20},
      {"monocro #ffffff:nega 2", 0x000000, 0xEBEBEB},
      {"monocro #ff8040:monocro off", 0xFFFFFF, 0x0A141E},
      {"monocro #ff8040:monocro   OFF  :nega 2:nega 0", 0xFFFFFF, 0x0A141E},
  };
  for (const Case& c : cases) {
    ScreenScript s(std::string(c.script) + "\nend\n", 4, 2);
    Engine& e = s.e();
    FillSurface(e.screen.background, 0xFFFFFF);
    SetPixel(e.screen.background, 1, 0, 0x0A141E);
    s.run();
    // Every command marks the whole screen.
    EXPECT_TRUE(Same(e.screen.dirtyRect, ScreenRect{0, 0, 3, 1})) << c.script;
    Compose(e, nullptr);
    EXPECT_EQ(Work(e, 0, 0), c.white) << c.script;
    EXPECT_EQ(Work(e, 1, 0), c.other) << c.script;
  }
}

// The leading # decides which message appears: "#ffff" is taken as a colour and fails for its
// digit count, while a word, a number, a quoted colour or a near miss such as "of" or "offf" gets
// the message about the command's form. The filter must still be off after the error.
TEST(ScreenFilters, MonocroTakesAColourOrOffAndNothingElse) {
  const char* form = "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。";
  const char* colour = "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"monocro red", form},  {"monocro", form},         {"monocro of", form},
      {"monocro offf", form}, {"monocro 255", form},     {"monocro \"#ffffff\"", form},
      {"monocro on", form},   {"monocro #ffff", colour},
  };
  for (const Case& c : cases) {
    ScreenScript s(std::string(c.script) + "\nend\n", 4, 2);
    const ScriptError error = s.runToError();
    EXPECT_EQ(Utf8(error.caption), "構文エラー") << c.script;
    EXPECT_EQ(Utf8(ErrorText(error)), c.message) << c.script;
    EXPECT_FALSE(s.e().scene.monochrome) << c.script;
  }
}

struct BarCase {
  const char* name;
  int value, width, maximum;
  int drawn; // expected width in pixels
};

// The width is not limited to the bar's full width: 40 * 150 / 100 gives 60. Fractions are
// dropped, so 200 * 1 / 3 gives 66, and two negatives cancel, so 200 * -50 / -100 gives 100. A
// negative result or a maximum of 0 draws nothing. The large case multiplies to 600000000000,
// which 32 bits cannot hold.
TEST(Bars, TheFilledWidthIsWidthTimesValueOverMaximum) {
  const BarCase cases[] = {
      {"half", 50, 200, 100, 100},
      {"empty", 0, 200, 100, 0},
      {"full", 100, 200, 100, 200},
      {"rounded down", 1, 200, 3, 66},
      {"over the maximum", 150, 40, 100, 60},
      {"negative value", -5, 200, 100, 0},
      {"maximum 0", 50, 200, 0, 0},
      {"width 0", 50, 0, 100, 0},
      {"negative maximum and value", -50, 200, -100, 100},
      // The product is taken in 64 bits.
      {"large product", 2000000000, 300, 2000000000, 300},
  };
  for (const BarCase& c : cases) {
    char script[200];
    // The arguments are number, value, x, y, width, height, maximum and colour. With y 5 and
    // height 3 the bar covers rows 5 to 7, which is why rows 4 and 8 are checked for the
    // background. The 400 pixel screen has room for the widest bar, which ends before x 310.
    std::snprintf(script, sizeof script, "bar 7,%d,10,5,%d,3,%d,#ff0000\nend\n", c.value, c.width, c.maximum);
    ScreenScript s(script, 400, 12);
    Engine& e = s.e();
    FillSurface(e.screen.background, 0x202020);
    s.run();
    Compose(e, nullptr);
    for (int x = 0; x < 400; ++x) {
      const bool in = x >= 10 && x < 10 + c.drawn;
      ASSERT_EQ(Work(e, x, 5), in ? 0xFF0000u : 0x202020u) << c.name << " x " << x;
      ASSERT_EQ(Work(e, x, 7), in ? 0xFF0000u : 0x202020u) << c.name << " x " << x;
      ASSERT_EQ(Work(e, x, 4), 0x202020u) << c.name;
      ASSERT_EQ(Work(e, x, 8), 0x202020u) << c.name;
    }
  }
}

// The first bar marks 10,5 to 30,9 and the second 2,30 to 8,32. Their union is 2,5 to 30,32, so
// the old place is redrawn along with the new one. The right and bottom edges marked are x + width
// and y + height.
TEST(Bars, RedefiningMarksTheOldAndNewAreaAndBarclearOnlyUndefines) {
  ScreenScript s("bar 3,1,10,5,20,4,1,#00ff00\nbar 3,1,2,30,6,2,1,#0000ff\nend\n", 64, 48);
  Engine& e = s.e();
  s.run();
  EXPECT_TRUE(Same(e.screen.dirtyRect, ScreenRect{2, 5, 30, 32}));
  const Bar& bar = e.barsAndNumbers.bars[3];
  EXPECT_EQ(bar.x, 2);
  EXPECT_EQ(bar.y, 30);
  EXPECT_EQ(bar.width, 6);
  EXPECT_EQ(bar.height, 2);
  EXPECT_EQ(bar.maximum, 1);
  EXPECT_EQ(bar.colour, 0x0000FFu);

  ScreenScript cleared(
      "bar 3,1,10,5,20,4,1,#00ff00\nprnum 4,12,10,20,6,8,#ffffff\nbarclear\nprnumclear\nend\n");
  Engine& c = cleared.e();
  // Stops with both records defined and barclear still to run. runTo looks for the text after a
  // line break, so it cannot find the first line of a script.
  cleared.runTo("barclear");
  EXPECT_TRUE(c.barsAndNumbers.bars[3].defined());
  EXPECT_TRUE(c.barsAndNumbers.numbers[4].defined());
  // Drops the areas that bar and prnum marked; otherwise they would hide whether the two clear
  // commands mark anything themselves.
  EmptyDirtyRect(c.screen.dirtyRect);
  cleared.run();
  EXPECT_TRUE(IsEmpty(c.screen.dirtyRect));
  EXPECT_FALSE(c.barsAndNumbers.bars[3].defined());
  EXPECT_FALSE(c.barsAndNumbers.numbers[4].defined());
}

// A number below 0 or from 100 up is passed over without a script error: run would let the error
// escape and fail the test. Nothing is marked for redrawing either.
TEST(Bars, NumbersOutsideTheTablesDefineNothing) {
  ScreenScript s("bar 100,1,0,0,8,8,1,#ff0000\nbar -1,1,0,0,8,8,1,#ff0000\nprnum 100,5,0,0,4,4,#ff0000\n"
                 "prnum -3,5,0,0,4,4,#ff0000\nend\n",
                 16, 12);
  Engine& e = s.e();
  s.run();
  for (const Bar& bar : e.barsAndNumbers.bars)
    EXPECT_FALSE(bar.defined());
  for (const PrintedNumber& number : e.barsAndNumbers.numbers)
    EXPECT_FALSE(number.defined());
  EXPECT_TRUE(IsEmpty(e.screen.dirtyRect));
}

// The three scripts fail for a colour name, for five digits instead of six, and for six digits
// without the #. The record must stay undefined, so a bad last argument may not leave a
// half-filled bar or number behind.
TEST(Bars, ColoursAreWrittenAsHashAndSixDigits) {
  for (const char* script :
       {"bar 0,1,2,3,4,5,6,red", "bar 0,1,2,3,4,5,6,#12345", "prnum 0,1,2,3,4,5,ffffff"}) {
    ScreenScript s(std::string(script) + "\nend\n", 16, 12);
    const ScriptError error = s.runToError();
    EXPECT_EQ(Utf8(error.caption), "構文エラー") << script;
    EXPECT_EQ(Utf8(ErrorText(error)),
              "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。")
        << script;
    EXPECT_FALSE(s.e().barsAndNumbers.bars[0].defined()) << script;
    EXPECT_FALSE(s.e().barsAndNumbers.numbers[0].defined()) << script;
  }
}

TEST(Bars, BarsAreDrawnOverTheFiltersAndCutToTheRectangle) {
  ScreenScript s("monocro #ffffff\nnega 2\nbar 0,1,2,2,10,4,1,#ff0000\nend\n", 16, 12);
  Engine& e = s.e();
  FillSurface(e.screen.background, 0x000000);
  s.run();
  // A colour that neither the scene nor the bar can produce, so a pixel that still has it was not
  // touched by Compose.
  const uint32_t stale = 0x123456;
  FillSurface(e.screen.work, stale);
  // Both corners belong to the rectangle: pixel 5,3 is drawn, while 6,3 and 2,4 keep the stale
  // colour although the bar, columns 2 to 11 and rows 2 to 5, covers them.
  const ScreenRect part{0, 0, 5, 3};
  Compose(e, &part);
  EXPECT_EQ(Work(e, 2, 2), 0xFF0000u); // the bar keeps its colour
  EXPECT_EQ(Work(e, 5, 3), 0xFF0000u);
  EXPECT_EQ(Work(e, 1, 2), 0xFFFFFFu); // inverted black beside it
  EXPECT_EQ(Work(e, 6, 3), stale);     // outside the rectangle nothing is drawn
  EXPECT_EQ(Work(e, 2, 4), stale);
  // mode_saya with the window erased leaves the bars out.
  e.scene.modeSaya = e.scene.windowErase = true;
  Compose(e, &part);
  // The inverted background replaces the red of the first Compose, which shows that the scene is
  // drawn again under the missing bar.
  EXPECT_EQ(Work(e, 2, 2), 0xFFFFFFu);
}

// The coverage of one character at the numbers' size, drawn by the glyph path on its own.
std::vector<uint8_t> CharacterCoverage(char c, int w, int h) {
  GlyphRenderer renderer;
  InitGlyphRenderer(renderer);
  // Each row is 2 * w wide because the font is selected with a full-width cell. A single-byte
  // character is compared only in the left w columns, and readers must step by 2 * w per row.
  std::vector<uint8_t> coverage(size_t(2) * w * h, 0);
  // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in a
  // function that returns a vector.
  EXPECT_TRUE(SelectGlyphFont(renderer, Sjis("ＭＳ ゴシック"), 2 * w, h, false));
  RenderGlyphCoverage(renderer, static_cast<uint8_t>(c), 0, coverage.data());
  FreeGlyphRenderer(renderer);
  return coverage;
}

// Sum of the coverage in columns [x0, x1) of a picture w wide.
int Columns(const std::vector<uint8_t>& c, int w, int x0, int x1) {
  // The remainder of the index gives the column, so w must be the real row width of the coverage
  // and the height is not needed.
  int sum = 0;
  for (size_t i = 0; i < c.size(); ++i)
    if (int(i % w) >= x0 && int(i % w) < x1) sum += c[i];
  return sum;
}

TEST(Numbers, ThreeRightAlignedCellsOfTheCharacterWidth) {
  const int w = 10, h = 20, cells = 3 * w;
  ScreenScript s(
      "prnum 0,5,0,0,10,20,#ffffff\nprnum 1,1234,0,0,10,20,#ffffff\nprnum 2,123,0,0,10,20,#ffffff\n"
      "prnum 3,-5,0,0,10,20,#ffffff\nprnum 4,42,0,0,10,20,#ffffff\nend\n",
      120, 60);
  Engine& e = s.e();
  s.run();
  std::array<PrintedNumber, kNumberCount>& numbers = e.barsAndNumbers.numbers;
  // The result is one picture of all three cells, 30 wide and 20 high, with its rows stored one
  // after another.
  const std::vector<uint8_t> five = NumberCoverage(e, numbers[0]);
  ASSERT_EQ(five.size(), size_t(cells) * h);
  // "  5": two blank cells, then the character as the glyph path draws it.
  EXPECT_EQ(Columns(five, cells, 0, 2 * w), 0);
  // The last cell begins at column 20 of a 30 wide row, while the lone character begins at column
  // 0 of a 20 wide row, hence the different steps and offsets in the comparison.
  const std::vector<uint8_t> alone = CharacterCoverage('5', w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(five[size_t(y) * cells + 2 * w + x], alone[size_t(y) * 2 * w + x]);
  // More than five fully covered pixels' worth must be there, otherwise two blank pictures would
  // pass the comparison above.
  EXPECT_GT(Columns(five, cells, 2 * w, 3 * w), 255 * 5);
  // A four-digit value shows what fits in the three cells.
  EXPECT_EQ(NumberCoverage(e, numbers[1]), NumberCoverage(e, numbers[2]));
  // " -5" and " 42": the first cell stays blank, the others are drawn.
  for (int n : {3, 4}) {
    const std::vector<uint8_t> c = NumberCoverage(e, numbers[n]);
    EXPECT_EQ(Columns(c, cells, 0, w), 0) << n;
    EXPECT_GT(Columns(c, cells, w, 2 * w), 255) << n;
    EXPECT_GT(Columns(c, cells, 2 * w, 3 * w), 255) << n;
  }
}

TEST(Numbers, BlendTheColourByCoverageOverTheScene) {
  ScreenScript s("prnum 9,7,5,6,8,16,#ff8000\nend\n", 64, 48);
  Engine& e = s.e();
  FillSurface(e.screen.background, 0x3060C0);
  s.run();
  // prnum marks (x, y, x + 3 w, y + h).
  EXPECT_TRUE(Same(e.screen.dirtyRect, ScreenRect{5, 6, 29, 22}));
  Compose(e, nullptr);
  // A copy of the coverage, kept so that the drawing for the changed value below can be compared
  // with it.
  const std::vector<uint8_t> coverage = NumberCoverage(e, e.barsAndNumbers.numbers[9]);
  ASSERT_EQ(coverage.size(), size_t(24) * 16);
  int drawn = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 5 && x < 29 && y >= 6 && y < 22;
      const int c = inside ? coverage[size_t(y - 6) * 24 + (x - 5)] : 0;
      // Scene and colour are scaled separately by 255 - c and c and then added. Blue has one term
      // because the blue of #ff8000 is 0. Outside the number c is 0, so the same formula demands
      // the unchanged background there.
      const uint32_t want = uint32_t(Mul(0x30, 255 - c) + Mul(0xFF, c)) << 16 |
                            uint32_t(Mul(0x60, 255 - c) + Mul(0x80, c)) << 8 | uint32_t(Mul(0xC0, 255 - c));
      ASSERT_EQ(Work(e, x, y), want) << x << "," << y;
      drawn += c > 0;
    }
  // Guards against a blank coverage, for which the loop above would find nothing but background
  // and still pass.
  EXPECT_GT(drawn, 10);
  // A value changed in the record (as loading a game does) is drawn anew.
  e.barsAndNumbers.numbers[9].value = 1;
  // Coverage kept from an earlier drawing may not be reused once the value differs, even if no
  // prnum command ran in between.
  EXPECT_NE(NumberCoverage(e, e.barsAndNumbers.numbers[9]), coverage);
}

// Besides zero and negative sizes, the cases take a character one pixel wider than the 64 of the
// screen and one a pixel taller than its 48. In the last two, three times the width overflows 32
// bits, and in the final one x + width comes to 0, so wrapped arithmetic could put the number on
// the screen.
TEST(Numbers, SizesThatCannotBeShownDrawNothing) {
  const char* scripts[] = {
      "prnum 0,5,2,2,0,10,#ffffff",
      "prnum 0,5,2,2,10,0,#ffffff",
      "prnum 0,5,2,2,-4,10,#ffffff",
      "prnum 0,5,2,2,65,10,#ffffff",
      "prnum 0,5,2,2,10,49,#ffffff",
      "prnum 0,5,2147483647,2147483647,2147483647,2147483647,#ffffff",
      "prnum 0,5,-2147483647,-2147483647,2147483647,2147483647,#ffffff",
  };
  for (const char* script : scripts) {
    ScreenScript s(std::string(script) + "\nend\n", 64, 48);
    Engine& e = s.e();
    FillSurface(e.screen.background, 0x102030);
    s.run();
    Compose(e, nullptr);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(Work(e, x, y), 0x102030u) << script;
  }
}

// Each number is 24 by 12. The first, at -10,-6, shows its last 14 columns and 6 rows, so screen
// pixel 0,0 is coverage column 10, row 6. The second, at 50,40, shows its first 14 columns and 8
// rows.
TEST(Numbers, ANumberPartlyOffTheScreenIsCut) {
  ScreenScript s("prnum 0,888,-10,-6,8,12,#ffffff\nprnum 1,888,50,40,8,12,#ffffff\nend\n", 64, 48);
  Engine& e = s.e();
  s.run();
  Compose(e, nullptr);
  // One coverage serves both numbers, as they share value and size. White over the black
  // background makes the blue channel equal to the coverage, so the two can be compared directly.
  const std::vector<uint8_t> c = NumberCoverage(e, e.barsAndNumbers.numbers[0]);
  ASSERT_EQ(c.size(), size_t(24) * 12);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 14; ++x)
      ASSERT_EQ(Work(e, x, y) & 0xFF, c[size_t(y + 6) * 24 + x + 10]) << x << "," << y;
  for (int y = 40; y < 48; ++y)
    for (int x = 50; x < 64; ++x)
      ASSERT_EQ(Work(e, x, y) & 0xFF, c[size_t(y - 40) * 24 + x - 50]) << x << "," << y;
}

// The records are written directly instead of by a script, so the test depends on the reset alone.
// Slot 99 checks that the reset reaches the highest number prnum accepts.
TEST(ScreenFilters, GameResetUndefinesBarsAndNumbers) {
  ScreenEngine screen(16, 12);
  Engine& e = screen.e();
  e.barsAndNumbers.bars[5].x = 3;
  e.barsAndNumbers.numbers[99].x = 0;
  ResetSceneDefaults(e);
  EXPECT_FALSE(e.barsAndNumbers.bars[5].defined());
  EXPECT_FALSE(e.barsAndNumbers.numbers[99].defined());
}

} // namespace
