#include "graphics/draw_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphics_helpers.h"

namespace {

constexpr uint32_t kDst = 0x102030;  // what the target holds before drawing

// Draws onto a fresh 8 x 4 target filled with kDst, screen 8 x 4, no clip.
std::vector<std::vector<uint32_t>> DrawOnto(const Surface& source, int x, int y, const ScreenRect* clip = nullptr,
                                            int targetW = 8, int targetH = 4) {
  Surface target = Filled(targetW, targetH, kDst);
  DrawSurface(source, target, clip, x, y, targetW, targetH);
  return Pixels(target);
}

TEST(DrawSurface, CopyModeCopiesTheCurrentCell) {
  Surface s = Picture({{0x000001, 0x000002, 0x000003, 0x000004}, {0x000005, 0x000006, 0x000007, 0x000008}});
  s.cellCount = 2;
  s.cell = 1;
  auto out = DrawOnto(s, 1, 1);
  EXPECT_EQ(out[1][1], 0x000003u);
  EXPECT_EQ(out[1][2], 0x000004u);
  EXPECT_EQ(out[2][1], 0x000007u);
  EXPECT_EQ(out[2][2], 0x000008u);
  EXPECT_EQ(out[1][0], kDst);
  EXPECT_EQ(out[1][3], kDst);
  EXPECT_EQ(out[0][1], kDst);
  EXPECT_EQ(out[3][1], kDst);
}

// The key of modes 0 and 4 comes from the whole picture, not from the cell drawn.
TEST(DrawSurface, KeyModesOnMultiCellPictures) {
  const uint32_t K = 0xFF00FF, A = 0x111111, B = 0x222222, C = 0x333333, R = 0x00FF00;
  // Three cells of 2 x 2. Top-left of the picture is K, top-right is R.
  Surface s = Picture({{K, A, B, K, K, R}, {A, K, R, C, B, R}});
  struct Case {
    int32_t mode;
    int32_t cell;
    std::vector<std::vector<uint32_t>> expected;  // the 2 x 2 area at (0, 0)
  };
  const Case cases[] = {
      // Mode 0: K is transparent in every cell, also in cell 2 whose own top-left is K too.
      {kModeLeftUp, 0, {{kDst, A}, {A, kDst}}},
      {kModeLeftUp, 1, {{B, kDst}, {R, C}}},
      {kModeLeftUp, 2, {{kDst, R}, {B, R}}},
      // Mode 4: R (column 5, the last cell's top-right) is transparent in every cell.
      {kModeRightUp, 0, {{K, A}, {A, K}}},
      {kModeRightUp, 1, {{B, K}, {kDst, C}}},
      {kModeRightUp, 2, {{K, kDst}, {B, kDst}}},
  };
  for (const Case& c : cases) {
    s.mode = c.mode;
    s.cellCount = 3;
    s.cell = c.cell;
    auto out = DrawOnto(s, 0, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(out[y][x], c.expected[y][x]) << "mode " << c.mode << " cell " << c.cell << " at " << x << "," << y;
    EXPECT_EQ(out[0][2], kDst);
  }
}

TEST(DrawSurface, KeyColourModeComparesAllThreeChannels) {
  const uint32_t Key = 0x123456;
  Surface s = Picture({{Key, 0x123457, 0x133456, 0x023456}});
  s.mode = kModeKey;
  s.keyRed = 0x12;
  s.keyGreen = 0x34;
  s.keyBlue = 0x56;
  auto out = DrawOnto(s, 0, 0);
  EXPECT_EQ(out[0][0], kDst);
  EXPECT_EQ(out[0][1], 0x123457u);
  EXPECT_EQ(out[0][2], 0x133456u);
  EXPECT_EQ(out[0][3], 0x023456u);
}

TEST(DrawSurface, KeyedPixelsBlendWithTheOpacity) {
  const uint32_t K = 0xFFFFFF, A = 0xC08040;
  Surface s = Picture({{K, A}});
  s.mode = kModeLeftUp;
  s.opacity = 100;
  auto out = DrawOnto(s, 0, 0);
  EXPECT_EQ(out[0][0], kDst);
  EXPECT_EQ(out[0][1], BlendRgb(A, kDst, 100));
}

// 8-bit pictures: indices are compared, not colours, and drawn through the palette.
TEST(DrawSurface, IndexedPicturesCompareIndices) {
  // Indices 1 and 2 have the same colour; only the key index is transparent.
  const std::vector<uint32_t> palette = {0x000000, 0xAA0000, 0xAA0000, 0x00BB00};
  Surface s = Indexed({{1, 2, 3, 1}}, palette);
  struct Case {
    int32_t mode;
    int32_t keyIndex;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {kModeLeftUp, 0, {kDst, 0xAA0000, 0x00BB00, kDst}},    // key: index 1 at the top-left
      {kModeRightUp, 0, {kDst, 0xAA0000, 0x00BB00, kDst}},   // key: index 1 at the top-right
      {kModeKey, 2, {0xAA0000, kDst, 0x00BB00, 0xAA0000}},   // key: the key index
      {kModeCopy, 0, {0xAA0000, 0xAA0000, 0x00BB00, 0xAA0000}},
  };
  for (const Case& c : cases) {
    s.mode = c.mode;
    s.keyIndex = c.keyIndex;
    auto out = DrawOnto(s, 0, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out[0][x], c.expected[x]) << "mode " << c.mode << " x " << x;
  }
  s.mode = kModeCopy;
  s.opacity = 128;
  EXPECT_EQ(DrawOnto(s, 0, 0)[0][2], BlendRgb(0x00BB00, kDst, 128));
}

TEST(DrawSurface, AlphaUsesTheMaskInTheRightHalfOfEachCell) {
  const uint32_t S1 = 0xFF8000, S2 = 0x4080C0;
  // Two cells of 4 columns: picture in columns 0-1 / 4-5, mask in 2-3 / 6-7.
  // Only the blue byte of the mask counts (0x00FF00 is a black mask pixel).
  Surface s = Picture({{S1, S2, 0x000000, 0xFFFFFF, S2, S1, 0x00FF00, 0x808080}});
  s.mode = kModeAlpha;
  s.cellCount = 2;
  EXPECT_EQ(DisplayWidth(s), 2);
  auto out = DrawOnto(s, 0, 0);
  EXPECT_EQ(out[0][0], S1);    // black mask: opaque
  EXPECT_EQ(out[0][1], kDst);  // white mask: transparent
  EXPECT_EQ(out[0][2], kDst);  // the mask itself is not drawn
  s.cell = 1;
  out = DrawOnto(s, 0, 0);
  EXPECT_EQ(out[0][0], S2);
  EXPECT_EQ(out[0][1], BlendRgb(S1, kDst, 255 - 0x80));
}

TEST(DrawSurface, AlphaWithOpacityScalesTheMask) {
  const uint32_t S = 0xFF8040;
  Surface s = Picture({{S, S, 0x000000, 0x404040}});
  s.mode = kModeAlpha;
  s.opacity = 128;
  auto out = DrawOnto(s, 0, 0);
  // Black mask with opacity 128: half and half, T[s][128] + T[d][127].
  EXPECT_EQ(out[0][0], BlendRgb(S, kDst, 128));
  EXPECT_EQ(out[0][1], BlendRgb(S, kDst, Mul(255 - 0x40, 128)));
}

TEST(DrawSurface, OpacityOutsideTheRangeIsCut) {
  Surface s = Picture({{0xFFFFFF}});
  s.opacity = 300;
  EXPECT_EQ(DrawOnto(s, 0, 0)[0][0], 0xFFFFFFu);
  s.opacity = -5;
  EXPECT_EQ(DrawOnto(s, 0, 0)[0][0], kDst);
  s = Picture({{0xFFFFFF, 0x000000}});
  s.mode = kModeAlpha;
  s.opacity = 1000;
  EXPECT_EQ(DrawOnto(s, 0, 0)[0][0], 0xFFFFFFu);
}

TEST(DrawSurface, NothingIsDrawnForUnsupportedPictures) {
  std::vector<Surface> sources;
  Surface alpha8 = Indexed({{1, 1}}, {0, 0xFFFFFF});
  alpha8.mode = kModeAlpha;  // alpha needs a 24-bit picture
  sources.push_back(alpha8);
  for (int bits : {1, 4, 16, 32}) {
    Surface s;
    ASSERT_TRUE(CreateSurface(s, 2, 2, bits));
    std::fill(s.bitmap.pixels.begin(), s.bitmap.pixels.end(), 0xFF);
    sources.push_back(s);
  }
  Surface badCell = Filled(4, 1, 0xFFFFFF);
  badCell.cellCount = 2;
  badCell.cell = 2;  // past the last cell
  sources.push_back(badCell);
  badCell.cell = -1;
  sources.push_back(badCell);
  badCell.cellCount = 0;
  badCell.cell = 0;
  sources.push_back(badCell);
  sources.push_back(Surface{});  // no picture at all
  for (size_t i = 0; i < sources.size(); ++i) {
    auto out = DrawOnto(sources[i], 0, 0);
    for (const auto& row : out)
      for (uint32_t p : row) EXPECT_EQ(p, kDst) << "source " << i;
  }
}

TEST(DrawSurface, ClipsAtEveryEdge) {
  // A 4 x 3 picture whose pixel (i, j) is 0x0000ij.
  std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(4));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) rows[j][i] = uint32_t(i * 16 + j + 1);
  const Surface s = Picture(rows);
  struct Case {
    const char* what;
    int x, y;
    bool hasClip;
    ScreenRect clip;
  };
  const Case cases[] = {
      {"left of the target", -2, 0, false, {}},
      {"above the target", 1, -2, false, {}},
      {"past the right edge", 6, 1, false, {}},
      {"past the bottom edge", 2, 2, false, {}},
      {"clip inside", 0, 0, true, {1, 1, 2, 1}},
      {"clip with negative corner", -1, -1, true, {-5, -5, 1, 1}},
      {"clip larger than the target", 5, 2, true, {0, 0, 100, 100}},
      {"entirely left", -4, 0, false, {}},
      {"left edge right of the clip", 3, 0, true, {0, 0, 2, 3}},
      {"entirely below", 0, 4, false, {}},
  };
  for (const Case& c : cases) {
    auto out = DrawOnto(s, c.x, c.y, c.hasClip ? &c.clip : nullptr);
    const int x1 = c.hasClip ? std::max(c.clip.x1, 0) : 0, y1 = c.hasClip ? std::max(c.clip.y1, 0) : 0;
    const int x2 = c.hasClip ? std::min(c.clip.x2, 7) : 7, y2 = c.hasClip ? std::min(c.clip.y2, 3) : 3;
    for (int ty = 0; ty < 4; ++ty)
      for (int tx = 0; tx < 8; ++tx) {
        const int i = tx - c.x, j = ty - c.y;
        const bool inside = i >= 0 && i < 4 && j >= 0 && j < 3 && tx >= x1 && tx <= x2 && ty >= y1 && ty <= y2;
        EXPECT_EQ(out[ty][tx], inside ? rows[j][i] : kDst) << c.what << " at " << tx << "," << ty;
      }
  }
}

// A sprite at x = -20 shows its columns from the 21st on.
TEST(DrawSurface, SpriteLeftOfTheScreenStartsAtItsTwentyFirstColumn) {
  std::vector<std::vector<uint32_t>> row(1, std::vector<uint32_t>(24));
  for (int i = 0; i < 24; ++i) row[0][i] = uint32_t(i + 1);
  auto out = DrawOnto(Picture(row), -20, 0);
  EXPECT_EQ(out[0][0], 21u);
  EXPECT_EQ(out[0][3], 24u);
  EXPECT_EQ(out[0][4], kDst);
}

// The bottom-right corner of the clip is cut to the screen even on a larger target.
TEST(DrawSurface, ScreenSizeLimitsLargerTargets) {
  Surface target = Filled(10, 6, kDst);
  DrawSurface(Filled(10, 6, 0xFFFFFF), target, nullptr, 0, 0, 4, 3);
  EXPECT_EQ(PixelAt(target, 3, 2), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(target, 4, 2), kDst);
  EXPECT_EQ(PixelAt(target, 3, 3), kDst);
}

TEST(DrawSurface, FarAwayCoordinatesDrawNothing) {
  const Surface s = Filled(4, 4, 0xFFFFFF);
  for (int32_t x : {INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX}) {
    auto out = DrawOnto(s, x, x);
    for (const auto& row : out)
      for (uint32_t p : row) EXPECT_EQ(p, kDst);
  }
}

// An independent, pixel-by-pixel reading of the drawing rules: every source
// pixel of the cell is mapped to the target and kept when it lies in the clip.
void ReferenceDraw(const Surface& S, Surface& D, const ScreenRect* clip, int x, int y, int screenW, int screenH) {
  const DibBitmap& b = S.bitmap;
  if (!(b.bitCount == 24 || b.bitCount == 8)) return;
  if (S.mode == kModeAlpha && b.bitCount != 24) return;
  if (S.cellCount < 1 || S.cell < 0 || S.cell >= S.cellCount) return;
  int x1 = 0, y1 = 0, x2 = D.bitmap.width - 1, y2 = D.bitmap.height - 1;
  if (clip) {
    x1 = std::max(clip->x1, 0);
    y1 = std::max(clip->y1, 0);
    x2 = std::min(clip->x2, x2);
    y2 = std::min(clip->y2, y2);
  }
  x2 = std::min(x2, screenW - 1);
  y2 = std::min(y2, screenH - 1);
  const int cw = b.width / S.cellCount, w = S.mode == kModeAlpha ? cw / 2 : cw, sx = S.cell * cw;
  const int opacity = S.opacity == -1 ? -1 : std::clamp(S.opacity, 0, 255);
  const auto index = [&](int px, int py) { return int(RowOf(b, py)[px]); };
  for (int j = 0; j < b.height; ++j)
    for (int i = 0; i < w; ++i) {
      const int tx = x + i, ty = y + j;
      if (tx < x1 || tx > x2 || ty < y1 || ty > y2) continue;
      const uint32_t s = PixelAt(S, sx + i, j), d = PixelAt(D, tx, ty);
      if (S.mode == kModeAlpha) {
        const int m = PixelAt(S, sx + i + cw / 2, j) & 0xFF;
        SetPixel(D, tx, ty, BlendRgb(s, d, opacity == -1 ? 255 - m : Mul(255 - m, opacity)));
        continue;
      }
      if (S.mode == kModeLeftUp || S.mode == kModeRightUp || S.mode == kModeKey) {
        const int keyX = S.mode == kModeLeftUp ? 0 : b.width - 1;
        bool isKey;
        if (b.bitCount == 8)
          isKey = index(sx + i, j) == (S.mode == kModeKey ? S.keyIndex : index(keyX, 0));
        else
          isKey = s == (S.mode == kModeKey ? uint32_t(S.keyRed << 16 | S.keyGreen << 8 | S.keyBlue)
                                           : PixelAt(S, keyX, 0));
        if (isKey) continue;
      }
      SetPixel(D, tx, ty, opacity == -1 ? s : BlendRgb(s, d, opacity));
    }
}

TEST(DrawSurface, MatchesThePixelRulesOnRandomCases) {
  std::mt19937 random(12345);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const uint32_t keys[] = {0x000000, 0xFFFFFF, 0xFF00FF};
  const int opacities[] = {-1, -1, 0, 1, 77, 128, 254, 255, 300, -5};
  const int modes[] = {0, 1, 1, 2, 3, 4, 7};
  int drawn = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool indexed = pick(0, 4) == 0;
    const int cells = pick(1, 3), w = pick(1, 160), h = pick(1, 9);
    Surface s;
    ASSERT_TRUE(CreateSurface(s, w, h, indexed ? 8 : 24));
    for (uint8_t& byte : s.bitmap.pixels) byte = static_cast<uint8_t>(pick(0, 255));
    if (indexed) {
      uint8_t* palette = PaletteOf(s.bitmap);
      for (int i = 0; i < 1024; ++i) palette[i] = static_cast<uint8_t>(pick(0, 255));
      for (uint8_t& byte : s.bitmap.pixels) byte = static_cast<uint8_t>(pick(0, 3));
    } else {
      // Sprinkle key colours so that key comparisons hit, alone and in runs,
      // which in an alpha picture are also runs of opaque and transparent mask.
      for (int n = 0; n < w * h / 3; ++n) SetPixel(s, pick(0, w - 1), pick(0, h - 1), keys[pick(0, 2)]);
      for (int n = 0; n < h; ++n) {
        const int from = pick(0, w - 1), to = std::min(w - 1, from + pick(0, 60)), row = pick(0, h - 1);
        const uint32_t colour = keys[pick(0, 2)];
        for (int x = from; x <= to; ++x) SetPixel(s, x, row, colour);
      }
    }
    s.mode = modes[pick(0, 6)];
    s.opacity = opacities[pick(0, 9)];
    s.cellCount = cells;
    s.cell = pick(0, cells - 1);
    const uint32_t key = keys[pick(0, 2)];
    s.keyRed = key >> 16;
    s.keyGreen = (key >> 8) & 0xFF;
    s.keyBlue = key & 0xFF;
    s.keyIndex = pick(0, 3);
    const int x = pick(-60, 70), y = pick(-8, 15);
    ScreenRect clip{pick(-5, 40), pick(-5, 10), pick(10, 120), pick(5, 20)};
    const bool useClip = pick(0, 1) == 1;

    Surface target = Filled(96, 20, 0);
    for (uint8_t& byte : target.bitmap.pixels) byte = static_cast<uint8_t>(pick(0, 255));
    Surface expected = target;
    const Surface before = target;
    DrawSurface(s, target, useClip ? &clip : nullptr, x, y, 90, 18);
    ReferenceDraw(s, expected, useClip ? &clip : nullptr, x, y, 90, 18);
    ASSERT_EQ(Pixels(target), Pixels(expected))
        << "round " << round << " mode " << s.mode << " opacity " << s.opacity << " size " << w << "x" << h
        << " cells " << cells << " cell " << s.cell << " at " << x << "," << y;
    // The row padding of the target is never written.
    ASSERT_EQ(target.bitmap.pixels, expected.bitmap.pixels) << "round " << round;
    drawn += target.bitmap.pixels != before.bitmap.pixels;
  }
  EXPECT_GT(drawn, 1000);
}

TEST(DrawSurface, EngineFormUsesTheScreenSize) {
  ScreenEngine screen(4, 3);
  Surface target = Filled(8, 8, kDst);
  DrawSurface(screen.e(), Filled(8, 8, 0xFFFFFF), target, nullptr, 0, 0);
  EXPECT_EQ(PixelAt(target, 3, 2), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(target, 4, 0), kDst);
  EXPECT_EQ(PixelAt(target, 0, 3), kDst);
}

}  // namespace
