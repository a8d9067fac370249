#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "graphics/surface.h"
#include "tests/support/game_fixture.h"
#include "platform/font_match.h"
#include "text/glyph_blend.h"
#include "text/glyph_cache.h"
#include "text/glyph_renderer.h"

namespace {

// A one-bit bitmap drawn as rows of '#' (set) and '.', packed as FreeType
// packs it: leftmost pixel in the top bit, rows padded to whole bytes.
struct PackedBitmap {
  std::vector<uint8_t> bytes;
  MonoBitmap view;
  explicit PackedBitmap(const std::vector<std::string>& rows) {
    const int width = rows.empty() ? 0 : int(rows[0].size());
    const int pitch = (width + 7) / 8 + 1; // one spare byte: the pitch is not the width
    bytes.assign(size_t(pitch) * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y)
      for (int x = 0; x < width; ++x)
        if (rows[y][size_t(x)] == '#') bytes[y * size_t(pitch) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    view = MonoBitmap{bytes.data(), width, int(rows.size()), pitch};
  }
};

// Stamps the bitmap into a 3w x 3h source at (left, top) and reduces it to w x h coverage.
std::vector<uint8_t> Reduce(const std::vector<std::string>& rows, int w, int h, int left, int top,
                            bool bold) {
  const PackedBitmap bitmap(rows);
  // Guard bytes after the source catch writes past its end.
  std::vector<uint8_t> source(size_t(9) * w * h + 16, 0);
  StampMonoBitmap(source.data(), 3 * w, 3 * h, bitmap.view, left, top, bold);
  for (size_t i = size_t(9) * w * h; i < source.size(); ++i)
    EXPECT_EQ(source[i], 0) << "write past the source";
  std::vector<uint8_t> coverage(size_t(w) * h, 0xEE);
  ReduceGlyphSource(source.data(), w, h, coverage.data());
  return coverage;
}

std::vector<uint8_t> OnlyAt(int w, int h, std::vector<std::pair<int, uint8_t>> values) {
  std::vector<uint8_t> c(size_t(w) * h, 0);
  for (auto [index, value] : values)
    c[size_t(index)] = value;
  return c;
}

// One set source pixel in the middle block of a 9 x 9 source, at each of the
// nine places of the block: the middle output pixel takes 255 x weight / 16.
TEST(GlyphReduction, EachKernelWeightOfASinglePixel) {
  const int weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) {
      std::vector<std::string> rows(9, ".........");
      rows[size_t(3 + dy)][size_t(3 + dx)] = '#';
      const uint8_t expected = uint8_t(255 * weights[dy][dx] / 16); // 15, 31 or 63
      EXPECT_EQ(Reduce(rows, 3, 3, 0, 0, false), OnlyAt(3, 3, {{4, expected}}))
          << "dx " << dx << " dy " << dy;
    }
}

TEST(GlyphReduction, BlocksSumBeforeTheyAreDivided) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<uint8_t> expected;
  } cases[] = {
      // A full block is full coverage; 16 x 255 / 16.
      {"full middle block",
       {".........", ".........", ".........", "...###...", "...###...", "...###...", ".........",
        ".........", "........."},
       OnlyAt(3, 3, {{4, 255}})},
      // Two corners: 510 / 16 = 31 (two truncated thirds would give 30).
      {"two corners",
       {"#.#......", ".........", ".........", ".........", ".........", ".........", ".........",
        ".........", "........."},
       OnlyAt(3, 3, {{0, 31}})},
      // A middle row of a block: 2 + 4 + 2 = 8 of 16.
      {"middle row",
       {".........", ".........", ".........", ".........", "......###", ".........", ".........",
        ".........", "........."},
       OnlyAt(3, 3, {{5, 127}})},
      // The last source row and column belong to the last output pixel.
      {"bottom-right corner",
       {".........", ".........", ".........", ".........", ".........", ".........", ".........",
        ".........", "........#"},
       OnlyAt(3, 3, {{8, 15}})},
      {"everything set", std::vector<std::string>(9, "#########"), std::vector<uint8_t>(9, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reduce(c.rows, 3, 3, 0, 0, false), c.expected) << c.name;
}

// Bitmaps that reach past the source are cut at its edges; packing follows the pitch.
TEST(GlyphReduction, StampIsCutAtTheSourceEdges) {
  // 4 x 4 set pixels at (-2, 7): (0..1, 7..8) remain, in block (0, 2) at
  // weights 2 + 4 + 1 + 2 = 9: 143.
  EXPECT_EQ(Reduce({"####", "####", "####", "####"}, 3, 3, -2, 7, false), OnlyAt(3, 3, {{6, 143}}));
  // A bitmap wider than a byte: its ninth bit lands on source column 8 + 2.
  EXPECT_EQ(Reduce({"........#"}, 4, 2, 2, 4, false), OnlyAt(4, 2, {{7, 63}}));
  // Entirely outside: nothing.
  EXPECT_EQ(Reduce({"###"}, 3, 3, 9, 0, false), std::vector<uint8_t>(9, 0));
  EXPECT_EQ(Reduce({"###"}, 3, 3, 0, -1, false), std::vector<uint8_t>(9, 0));
}

// Bold draws the bitmap a second time one source pixel (a third of an output pixel) to the right.
TEST(GlyphReduction, BoldAddsOneSourcePixelToTheRight) {
  const std::vector<std::string> rows = {"#"};
  // Source (2, 4) is the right middle of block (0, 1); bold adds (3, 4), the left middle of block (1, 1).
  EXPECT_EQ(Reduce(rows, 3, 3, 2, 4, false), OnlyAt(3, 3, {{3, 31}}));
  EXPECT_EQ(Reduce(rows, 3, 3, 2, 4, true), OnlyAt(3, 3, {{3, 31}, {4, 31}}));
  // Inside one block: centre (4) then right middle (2): 6 x 255 / 16.
  EXPECT_EQ(Reduce(rows, 3, 3, 4, 4, true), OnlyAt(3, 3, {{4, 95}}));
  // At the right edge the second copy falls outside and is dropped.
  EXPECT_EQ(Reduce(rows, 3, 3, 8, 4, true), OnlyAt(3, 3, {{5, 31}}));
  // Overlapping copies do not add up beyond a set pixel: "##" bold is three pixels.
  EXPECT_EQ(Reduce({"##"}, 3, 3, 3, 4, true), OnlyAt(3, 3, {{4, 127}}));
}

// A 24-bit picture of w x 1 pixels in one grey.
Surface GreyRow(int w, uint8_t grey) {
  Surface s;
  CreateSurface(s, w, 1);
  FillSurface(s, uint32_t(grey) * 0x010101);
  return s;
}

// Blending goes left to right, and the shadow darkens the next pixel before
// that pixel's own blend. Figures by hand from T[a][b] = floor(a b / 255).
TEST(GlyphBlend, ShadowDarkensTheNextPixelBeforeItIsBlended) {
  const uint8_t coverage[2] = {128, 64};
  Surface s = GreyRow(4, 200);
  BlendGlyphCell(s.bitmap, 0, 0, coverage, 2, 1, 0x0000FF, true);
  // (0): blue T[200][127] + T[255][128] = 99 + 128; green and red 99.
  EXPECT_EQ(PixelAt(s, 0, 0), 0x6363E3u);
  // (1): darkened to T[200][127] = 99, then blue T[99][191] + 64 = 74 + 64.
  EXPECT_EQ(PixelAt(s, 1, 0), 0x4A4A8Au);
  // (2): the shadow of the cell's last pixel falls outside the cell: T[200][191] = 149.
  EXPECT_EQ(PixelAt(s, 2, 0), 0x959595u);
  EXPECT_EQ(PixelAt(s, 3, 0), 0xC8C8C8u);

  Surface plain = GreyRow(4, 200);
  BlendGlyphCell(plain.bitmap, 0, 0, coverage, 2, 1, 0x0000FF, false);
  EXPECT_EQ(PixelAt(plain, 0, 0), 0x6363E3u);
  // (1): T[200][191] + T[255][64] = 149 + 64 in blue.
  EXPECT_EQ(PixelAt(plain, 1, 0), 0x9595D5u);
  EXPECT_EQ(PixelAt(plain, 2, 0), 0xC8C8C8u);
}

TEST(GlyphBlend, FullCoverageIsTheColourAndItsRightNeighbourBlack) {
  const uint8_t coverage[1] = {255};
  Surface s = GreyRow(3, 90);
  BlendGlyphCell(s.bitmap, 1, 0, coverage, 1, 1, 0xFFFFFF, true);
  EXPECT_EQ(PixelAt(s, 0, 0), 0x5A5A5Au);
  EXPECT_EQ(PixelAt(s, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(s, 2, 0), 0x000000u);
  // A cell at the right edge: its shadow has no pixel to fall on; cells outside change nothing.
  Surface edge = GreyRow(3, 90);
  BlendGlyphCell(edge.bitmap, 2, 0, coverage, 1, 1, 0xFFFFFF, true);
  BlendGlyphCell(edge.bitmap, 3, 0, coverage, 1, 1, 0xFFFFFF, true);
  BlendGlyphCell(edge.bitmap, -1, 0, coverage, 1, 1, 0xFFFFFF, true);
  BlendGlyphCell(edge.bitmap, 0, 1, coverage, 1, 1, 0xFFFFFF, true);
  EXPECT_EQ(PixelAt(edge, 0, 0), 0x5A5A5Au);
  EXPECT_EQ(PixelAt(edge, 2, 0), 0xFFFFFFu);
}

struct Glyphs : ::testing::Test {
  GlyphRenderer renderer;
  void SetUp() override { InitGlyphRenderer(renderer); }
  void TearDown() override { FreeGlyphRenderer(renderer); }

  std::vector<uint8_t> render(const std::string& utf8, int w, int h, bool bold) {
    EXPECT_TRUE(SelectGlyphFont(renderer, Sjis("ＭＳ ゴシック"), w, h, bold));
    const std::string bytes = Sjis(utf8);
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h, 0xEE);
    RenderGlyphCoverage(renderer, static_cast<uint8_t>(bytes[0]),
                        bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0, coverage.data());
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
  for (uint8_t v : c)
    EXPECT_NE(v, 0xEE);
  EXPECT_GT(Total(c), 255 * 40);
  // A full-width ideograph uses both halves of the cell.
  EXPECT_GT(Columns(c, w, 0, w / 2), 255 * 10);
  EXPECT_GT(Columns(c, w, w / 2, w), 255 * 10);
}

TEST_F(Glyphs, TwoHalfWidthCharactersShareOneCell) {
  const int w = 24, h = 24;
  std::vector<uint8_t> ab = render("AB", w, h, false);
  std::vector<uint8_t> a = render("A", w, h, false);
  EXPECT_GT(Columns(ab, w, w / 2, w), 255 * 5); // B sits in the right half
  EXPECT_LT(Columns(a, w, w / 2 + 1, w), 255);  // a lone A leaves it empty
}

TEST_F(Glyphs, BoldIsHeavierThanRegular) {
  const int w = 20, h = 20;
  EXPECT_GT(Total(render("あ", w, h, true)), Total(render("あ", w, h, false)));
}

TEST_F(Glyphs, SpaceDrawsNothing) {
  std::vector<uint8_t> c = render("　", 16, 16, false);
  EXPECT_EQ(Total(c), 0);
}

} // namespace

// 口 of the standard Gothic face at a 10 x 10 cell, plain and bold, pinned
// value by value: the square's strokes, its bold right-hand column, and the
// kernel's weights at the stroke edges.
TEST_F(Glyphs, ReferenceGlyphOfTheGothicFace) {
  const std::vector<uint8_t> plain = {
      0, 0,  0,   0,   0,   0,   0,   0,   0,  0, //
      0, 0,  0,   0,   0,   0,   0,   0,   0,  0, //
      0, 63, 207, 191, 191, 191, 191, 207, 63, 0, //
      0, 63, 63,  0,   0,   0,   0,   63,  63, 0, //
      0, 63, 63,  0,   0,   0,   0,   63,  63, 0, //
      0, 63, 63,  0,   0,   0,   0,   63,  63, 0, //
      0, 63, 63,  0,   0,   0,   0,   63,  63, 0, //
      0, 63, 111, 63,  63,  63,  63,  111, 63, 0, //
      0, 63, 111, 63,  63,  63,  63,  111, 63, 0, //
      0, 0,  0,   0,   0,   0,   0,   0,   0,  0,
  };
  const std::vector<uint8_t> bold = {
      0, 0,  0,   0,   0,   0,   0,   0,   0,   0, //
      0, 0,  0,   0,   0,   0,   0,   0,   0,   0, //
      0, 63, 255, 191, 191, 191, 191, 207, 255, 0, //
      0, 63, 255, 0,   0,   0,   0,   63,  255, 0, //
      0, 63, 255, 0,   0,   0,   0,   63,  255, 0, //
      0, 63, 255, 0,   0,   0,   0,   63,  255, 0, //
      0, 63, 255, 0,   0,   0,   0,   63,  255, 0, //
      0, 63, 255, 63,  63,  63,  63,  111, 255, 0, //
      0, 63, 255, 63,  63,  63,  63,  111, 255, 0, //
      0, 0,  0,   0,   0,   0,   0,   0,   0,   0,
  };
  EXPECT_EQ(render("口", 10, 10, false), plain);
  EXPECT_EQ(render("口", 10, 10, true), bold);
}

// The cache serves exactly what rendering gives, keyed by size and bold as well as the character.
TEST_F(Glyphs, CacheServesWhatRenderingGives) {
  GlyphCache cache;
  std::vector<uint8_t> scratch;
  const std::string a = Sjis("あ"), b = Sjis("国");
  for (int size : {12, 26})
    for (bool bold : {false, true}) {
      const std::vector<uint8_t> expected = render("あ", size, size, bold);
      const uint8_t* first = CachedGlyphCoverage(cache, renderer, uint8_t(a[0]), uint8_t(a[1]), scratch);
      EXPECT_EQ(std::vector<uint8_t>(first, first + expected.size()), expected) << size << bold;
      CachedGlyphCoverage(cache, renderer, uint8_t(b[0]), uint8_t(b[1]), scratch);
      const uint8_t* again = CachedGlyphCoverage(cache, renderer, uint8_t(a[0]), uint8_t(a[1]), scratch);
      EXPECT_EQ(std::vector<uint8_t>(again, again + expected.size()), expected) << size << bold;
    }
  EXPECT_EQ(cache.offsets.size(), 8u);
  // Past its limit the cache starts again and still serves the right coverage.
  cache.limitBytes = 26 * 26 + 10;
  const std::string fresh = Sjis("字");
  const std::vector<uint8_t> expected = render("字", 26, 26, true);
  const uint8_t* c = CachedGlyphCoverage(cache, renderer, uint8_t(fresh[0]), uint8_t(fresh[1]), scratch);
  EXPECT_EQ(std::vector<uint8_t>(c, c + expected.size()), expected);
  EXPECT_LE(cache.bytes.size(), cache.limitBytes);
}

// A family that is installed without Japanese glyphs is not used for text.
TEST(FontMatch, AFaceWithoutJapaneseFallsBackToTheGothicFace) {
  EXPECT_EQ(FindFontFile("DejaVu Sans", true), FindFontFile(Sjis("ＭＳ ゴシック"), true));
}
