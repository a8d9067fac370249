// Text pictures (':s'): their size and cells, and the pixels of the coloured
// text and its mask, checked against coverage taken from the glyph renderer.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "../support/game_fixture.h"
#include "graphics/picture_loader.h"
#include "graphics_helpers.h"
#include "platform/encoding.h"
#include "text/glyph_renderer.h"

namespace {

using Plane = std::vector<std::array<int, 3>>;  // blue, green, red per pixel, rows top-down

struct TextGame {
  ScriptHarness harness{"*define\ngame\n"};
  Engine& engine = *harness.engine;
  TextGame() { engine.fonts.currentFont = Sjis("ＭＳ ゴシック"); }
};

// What drawing the text's cells (coverage per cell) into a half-cell of
// width w gives, written out pixel by pixel.
void DrawExpected(Plane& plane, int w, int fh, int fw, int pitch, bool shadow,
                  const std::vector<std::vector<uint8_t>>& cells, uint32_t colour) {
  const int channel[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
  for (size_t k = 0; k < cells.size(); ++k) {
    const int x = int(k) * pitch;
    if (x >= w) break;
    for (int j = 0; j < fh; ++j)
      for (int i = 0; i < fw && x + i < w; ++i) {
        const int c = cells[k][size_t(j * fw + i)];
        auto& p = plane[size_t(j * w + x + i)];
        for (int ch = 0; ch < 3; ++ch) p[ch] = std::min(255, Mul(p[ch], 255 - c) + Mul(channel[ch], c));
        if (shadow && x + i + 1 < w) {
          auto& q = plane[size_t(j * w + x + i + 1)];
          for (int ch = 0; ch < 3; ++ch) q[ch] = Mul(q[ch], 255 - c);
        }
      }
  }
}

uint32_t Rgb(const std::array<int, 3>& p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]); }

// The coverage of each two-byte cell of the CP932 text, from a renderer of our own.
std::vector<std::vector<uint8_t>> Coverage(const std::string& cp932, int fw, int fh, bool bold) {
  GlyphRenderer renderer;
  InitGlyphRenderer(renderer);
  EXPECT_TRUE(SelectGlyphFont(renderer, Sjis("ＭＳ ゴシック"), fw, fh, bold));
  std::vector<std::vector<uint8_t>> cells;
  for (size_t i = 0; i + 1 < cp932.size(); i += 2) {
    cells.emplace_back(size_t(fw * fh));
    RenderGlyphCoverage(renderer, uint8_t(cp932[i]), uint8_t(cp932[i + 1]), cells.back().data());
  }
  FreeGlyphRenderer(renderer);
  return cells;
}

struct Style {
  int fw = 26, fh = 26, pitch = 26;
  bool bold = true, shadow = true;
};

// Checks every pixel of a text picture of these colours against the expected cells.
void ExpectTextPicture(const Surface& s, const std::string& cp932, const std::vector<uint32_t>& colours,
                       const Style& style) {
  const int length = int(cp932.size());
  const int half = style.fw * length / 2;
  ASSERT_EQ(s.bitmap.width, 2 * half * int(colours.size()));
  ASSERT_EQ(s.bitmap.height, style.fh);
  const auto cells = Coverage(cp932, style.fw, style.fh, style.bold);
  int covered = 0;
  for (const auto& cell : cells)
    for (uint8_t c : cell) covered += c > 200;
  ASSERT_GT(covered, 20) << "the glyphs must cover something for the test to mean anything";

  Plane mask(size_t(half * style.fh), {255, 255, 255});
  DrawExpected(mask, half, style.fh, style.fw, style.pitch, style.shadow, cells, 0);
  Plane coloured(size_t(half * style.fh), {0, 0, 0});
  for (size_t n = 0; n < colours.size(); ++n) {
    DrawExpected(coloured, half, style.fh, style.fw, style.pitch, style.shadow, cells, colours[n]);
    const int x0 = int(n) * 2 * half;
    int wrong = 0;
    for (int y = 0; y < style.fh; ++y)
      for (int x = 0; x < half; ++x) {
        wrong += PixelAt(s, x0 + x, y) != Rgb(coloured[size_t(y * half + x)]);
        wrong += PixelAt(s, x0 + half + x, y) != Rgb(mask[size_t(y * half + x)]);
      }
    EXPECT_EQ(wrong, 0) << "cell " << n;
  }
}

TEST(TextPicture, TwoColoursOfFourBytesAtTheDefaultFont) {
  TextGame g;
  Surface s;
  s.opacity = 100;
  ASSERT_EQ(LoadPicture(g.engine, s, Sjis(":s#ff0000#00ff00あい")), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.width, 208);
  EXPECT_EQ(s.bitmap.height, 26);
  EXPECT_EQ(s.cellCount, 2);
  EXPECT_EQ(s.mode, kModeAlpha);
  EXPECT_EQ(s.stepInterval, kNeverStep);
  EXPECT_EQ(s.loopMode, kLoopNone);
  EXPECT_EQ(s.opacity, -1);
  EXPECT_EQ(s.stepTime, g.engine.platform.now());
  EXPECT_EQ(DisplayWidth(s), 52);
  ExpectTextPicture(s, Sjis("あい"), {0xFF0000, 0x00FF00}, Style{});
}

TEST(TextPicture, TheTextWindowsSettingsShapeIt) {
  TextGame g;
  TextWindow& window = g.engine.textWindow;
  window.glyphW = 20;
  window.glyphH = 22;
  window.pitchX = 21;
  window.bold = 0;
  window.shadow = 0;
  Surface s;
  ASSERT_EQ(LoadPicture(g.engine, s, Sjis(":s#336699漢字")), PictureLoad::Loaded);
  ExpectTextPicture(s, Sjis("漢字"), {0x336699}, Style{20, 22, 21, false, false});
}

TEST(TextPicture, CharactersBeyondTheHalfCellAreNotDrawn) {
  TextGame g;
  g.engine.textWindow.pitchX = 40;  // wider than the cell: the last character falls outside
  Surface s;
  ASSERT_EQ(LoadPicture(g.engine, s, Sjis(":s#ffffffあいうえ")), PictureLoad::Loaded);
  Style style;
  style.pitch = 40;
  ExpectTextPicture(s, Sjis("あいうえ"), {0xFFFFFF}, style);
}

TEST(TextPicture, SingleByteCharactersSpacesAndStringVariables) {
  TextGame g;
  Surface literal, variable;
  ASSERT_EQ(LoadPicture(g.engine, literal, Sjis(":s#ffff00Ab12")), PictureLoad::Loaded);
  ExpectTextPicture(literal, "Ab12", {0xFFFF00}, Style{});
  g.engine.vars.strings[7] = "Ab12";
  ASSERT_EQ(LoadPicture(g.engine, variable, Sjis(":s#ffff00$7")), PictureLoad::Loaded);
  EXPECT_EQ(variable.bitmap.pixels, literal.bitmap.pixels);

  // A space where a cell starts is skipped without moving on: " あ" draws
  // like "あ" in a picture one byte wider.
  Surface spaced, plain;
  ASSERT_EQ(LoadPicture(g.engine, spaced, Sjis(":s#ffffff あ")), PictureLoad::Loaded);
  ASSERT_EQ(LoadPicture(g.engine, plain, Sjis(":s#ffffffあ")), PictureLoad::Loaded);
  ASSERT_EQ(spaced.bitmap.width, 2 * 39);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) ASSERT_EQ(PixelAt(spaced, x, y), PixelAt(plain, x, y)) << x << "," << y;

  // An empty text gives no picture and no error; a bad variable number is the variable error.
  g.engine.vars.strings[8].clear();
  Surface empty;
  EXPECT_EQ(LoadPicture(g.engine, empty, Sjis(":s#ffffff$8")), PictureLoad::None);
  EXPECT_EQ(empty.cellCount, 1);
  const ScriptError e = g.harness.expectError([&] { LoadPicture(g.engine, empty, Sjis(":s#ffffff$5000")); });
  EXPECT_EQ(Utf8(ErrorText(e)), "変数の番号5000は範囲（0～4095）の外です。");
  // A lead byte at the very end has no character and is not drawn: the
  // picture is that of the text with a blank in its place.
  Surface dangling, blank;
  ASSERT_EQ(LoadPicture(g.engine, dangling, std::string(":s#ffffffAB\x82", 12)), PictureLoad::Loaded);
  ASSERT_EQ(LoadPicture(g.engine, blank, Sjis(":s#ffffffAB ")), PictureLoad::Loaded);
  EXPECT_EQ(dangling.bitmap.width, 2 * 39);
  EXPECT_EQ(dangling.bitmap.pixels, blank.bitmap.pixels);
}

TEST(TextPicture, ASecondLoadOfTheSameTextIsTheSameShortcut) {
  TextGame g;
  Surface s;
  ASSERT_EQ(LoadPicture(g.engine, s, Sjis(":s#ffffff#000000あ")), PictureLoad::Loaded);
  s.cell = 1;
  ASSERT_EQ(LoadPicture(g.engine, s, Sjis(":s#ffffff#000000あ")), PictureLoad::Loaded);
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(s.cellCount, 2);
}

}  // namespace
