#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/game_fixture.h"
#include "text/font_match.h"
#include "text/glyph_renderer.h"

namespace {

struct Glyphs : ::testing::Test {
  GlyphRenderer renderer;
  void SetUp() override { InitGlyphRenderer(renderer); }
  void TearDown() override { FreeGlyphRenderer(renderer); }

  std::vector<uint8_t> render(const std::string& utf8, int w, int h, bool bold) {
    EXPECT_TRUE(SelectGlyphFont(renderer, Sjis("ＭＳ ゴシック"), w, h, bold));
    const std::string bytes = Sjis(utf8);
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h, 0xEE);
    RenderGlyphCoverage(renderer, static_cast<uint8_t>(bytes[0]), bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0,
                        coverage.data());
    return coverage;
  }
  static int Total(const std::vector<uint8_t>& c) { return std::accumulate(c.begin(), c.end(), 0); }
  // Sum of coverage in columns [x0, x1).
  static int Columns(const std::vector<uint8_t>& c, int w, int x0, int x1) {
    int sum = 0;
    for (size_t i = 0; i < c.size(); ++i)
      if (int(i % w) >= x0 && int(i % w) < x1) sum += c[i];
    return sum;
  }
};

TEST(FontMatch, WindowsFacesMapToInstalledJapaneseFonts) {
  struct Case {
    const char* face;
    const char* installed;
  } cases[] = {{"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SubstituteFace(Sjis(c.face)), c.installed) << c.face;
    EXPECT_NE(FindFontFile(Sjis(c.face), true), "") << c.face;
  }
  // An unknown face still finds a font that can draw Japanese.
  EXPECT_NE(FindFontFile(Sjis("存在しない書体"), true), "");
}

TEST_F(Glyphs, FullWidthCharacterFillsItsCellAndStaysInside) {
  const int w = 24, h = 24;
  std::vector<uint8_t> c = render("国", w, h, false);
  // Every value was written (the 0xEE fill is gone) and is a kernel mean of 0/255 samples.
  for (uint8_t v : c) EXPECT_NE(v, 0xEE);
  EXPECT_GT(Total(c), 255 * 40);
  // A full-width ideograph uses both halves of the cell.
  EXPECT_GT(Columns(c, w, 0, w / 2), 255 * 10);
  EXPECT_GT(Columns(c, w, w / 2, w), 255 * 10);
}

TEST_F(Glyphs, TwoHalfWidthCharactersShareOneCell) {
  const int w = 24, h = 24;
  std::vector<uint8_t> ab = render("AB", w, h, false);
  std::vector<uint8_t> a = render("A", w, h, false);
  EXPECT_GT(Columns(ab, w, w / 2, w), 255 * 5);  // B sits in the right half
  EXPECT_LT(Columns(a, w, w / 2 + 1, w), 255);    // a lone A leaves it empty
}

TEST_F(Glyphs, BoldIsHeavierThanRegular) {
  const int w = 20, h = 20;
  EXPECT_GT(Total(render("あ", w, h, true)), Total(render("あ", w, h, false)));
}

TEST_F(Glyphs, SpaceDrawsNothing) {
  std::vector<uint8_t> c = render("　", 16, 16, false);
  EXPECT_EQ(Total(c), 0);
}

}  // namespace
