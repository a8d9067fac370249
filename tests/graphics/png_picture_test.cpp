// PNG pictures: every colour type and depth decoded to the same colours,
// transparency turned into the engine's alpha picture and drawn exactly as a
// BMP with the same mask, the tag's copy and mask options, cells, archives,
// and damaged files ending in the load error.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/draw_surface.h"
#include "graphics/picture_loader.h"
#include "graphics_helpers.h"
#include "png_helpers.h"

namespace fs = std::filesystem;

namespace {

// 5 x 3, odd sizes so that every interlace pass has a part. Grey levels
// and palette indices use r; levels are multiples of 17 so that 4-bit grey
// keeps them.
const std::vector<std::vector<Rgba>> kPicture = {
    {{0x00, 0x10, 0x20, 255},
     {0x11, 0x80, 0x40, 0},
     {0x22, 0xF0, 0x01, 128},
     {0x33, 0x00, 0xFF, 1},
     {0x44, 9, 8, 254}},
    {{0x55, 0x55, 0x55, 64},
     {0x66, 0x01, 0x02, 200},
     {0x77, 0x30, 0x30, 255},
     {0x88, 0xAA, 0xBB, 0},
     {0x99, 1, 2, 3}},
    {{0xAA, 0xCC, 0xDD, 17},
     {0xBB, 0xFE, 0x00, 255},
     {0xCC, 0x40, 0x41, 99},
     {0xDD, 7, 7, 7},
     {0xEE, 0, 0, 255}},
};

// A palette picture of 4 colours, index (x + y) % 4.
const std::vector<Rgba> kPalette = {
    {10, 20, 30, 255}, {200, 100, 0, 0}, {0, 255, 0, 128}, {255, 255, 255, 255}};
// Carries the palette index in r, where EncodePng reads it for palette types; the other channels
// are ignored there. The size matches kPicture, so one set of loops checks both pictures. Model
// repeats the (x + y) % 4 rule instead of reading these rows, so the two must change together.
std::vector<std::vector<Rgba>> IndexPicture() {
  std::vector<std::vector<Rgba>> rows(3, std::vector<Rgba>(5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      rows[y][x] = {uint8_t((x + y) % 4), 0, 0, 255};
  return rows;
}

// The alpha is the file's own, 0 clear to 255 opaque, not the inverted value found in a loaded
// mask.
struct Expected {
  uint32_t colour;
  int alpha; // -1: the file has no transparency
};

// What a viewer shows of pixel (x, y) of the file described.
Expected Model(const PngSpec& spec, int x, int y, const std::vector<Rgba>& palette) {
  const bool indexed = spec.colourType == PNG_COLOR_TYPE_PALETTE;
  const Rgba p = indexed ? palette[(x + y) % 4] : kPicture[y][x];
  const bool colour = spec.colourType & PNG_COLOR_MASK_COLOR;
  // Grey files hold r alone, so g and b of kPicture drop out: r = 0x77 is expected as 0x777777.
  const uint32_t rgb = colour ? uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b : uint32_t(p.r) * 0x010101u;
  if (indexed) {
    // EncodePng writes palette alphas only when some entry is not 255. The same test here decides
    // between "no transparency" and an alpha for every pixel, opaque ones included.
    bool any = false;
    for (const Rgba& c : palette)
      any |= c.a != 255;
    return {rgb, any ? p.a : -1};
  }
  if (spec.colourType & PNG_COLOR_MASK_ALPHA) return {rgb, p.a};
  if (spec.transparent >= 0) {
    // The comparison is in 8 bits even for 16-bit files, because EncodePng multiplies samples and
    // key alike by 257. A grey key of 0x77 clears only pixel (2, 1); the colour key 0xBBFE00
    // clears only (1, 2).
    const bool key = colour ? int(rgb) == spec.transparent : p.r == spec.transparent;
    return {rgb, key ? 0 : 255};
  }
  return {rgb, -1};
}

// The harness must be declared before the reference that binds to its engine. The temp folder is
// created here so that a test can look into it after a load.
struct PngGame {
  GameFolder game;
  ScriptHarness harness{"*define\ngame\n"};
  Engine& engine = *harness.engine;
  PngGame() {
    engine.life.gameFolder = game.path();
    engine.life.tempFolder = game.path() + "tmp/";
    fs::create_directories(engine.life.tempFolder);
  }
};

TEST(PngPicture, EveryColourTypeAndDepthGivesTheColoursAndTheAlphaAsMask) {
  struct Case {
    const char* what;
    PngSpec spec;
  };
  const Case cases[] = {
      {"grey 8", {PNG_COLOR_TYPE_GRAY, 8}},
      {"grey 16", {PNG_COLOR_TYPE_GRAY, 16}},
      {"grey 4", {PNG_COLOR_TYPE_GRAY, 4}},
      {"grey 8 with a transparent level", {PNG_COLOR_TYPE_GRAY, 8, false, 0x77}},
      {"grey and alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
      {"grey and alpha 16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
      {"RGB 8", {PNG_COLOR_TYPE_RGB, 8}},
      {"RGB 16", {PNG_COLOR_TYPE_RGB, 16}},
      {"RGB 8 interlaced", {PNG_COLOR_TYPE_RGB, 8, true}},
      {"RGB 8 with a transparent colour", {PNG_COLOR_TYPE_RGB, 8, false, 0x663030}},
      {"RGB 16 with a transparent colour", {PNG_COLOR_TYPE_RGB, 16, false, 0xBBFE00}},
      {"RGBA 8", {PNG_COLOR_TYPE_RGBA, 8}},
      {"RGBA 16", {PNG_COLOR_TYPE_RGBA, 16}},
      {"RGBA 8 interlaced", {PNG_COLOR_TYPE_RGBA, 8, true}},
      {"palette 8", {PNG_COLOR_TYPE_PALETTE, 8}},
      {"palette 2", {PNG_COLOR_TYPE_PALETTE, 2}},
      {"palette 8 with transparency", {PNG_COLOR_TYPE_PALETTE, 8}},
  };
  for (const Case& c : cases) {
    const bool indexed = c.spec.colourType == PNG_COLOR_TYPE_PALETTE;
    std::vector<Rgba> palette = kPalette;
    // The case's description selects the palette: only an indexed case with "transparency" in its
    // text keeps the alphas of kPalette. Rewording that text changes what is tested.
    if (indexed && std::string(c.what).find("transparency") == std::string::npos)
      for (Rgba& p : palette)
        p.a = 255;
    PngGame g;
    g.game.write("pic.png", EncodePng(indexed ? IndexPicture() : kPicture, c.spec, palette));
    Surface s;
    LoadPicture(g.engine, s, "pic.png");
    ASSERT_TRUE(HasPicture(s)) << c.what;
    // Whether Model reports an alpha depends on the file as a whole, so any one pixel answers for
    // all of them.
    const bool alpha = Model(c.spec, 0, 0, palette).alpha >= 0;
    EXPECT_EQ(s.bitmap.bitCount, 24) << c.what;
    EXPECT_EQ(s.bitmap.height, 3) << c.what;
    // A picture with alpha is stored with its mask to the right of its colours, 5 + 5 columns,
    // while the display width stays 5.
    EXPECT_EQ(s.bitmap.width, alpha ? 10 : 5) << c.what;
    EXPECT_EQ(s.mode, alpha ? kModeAlpha : kModeLeftUp) << c.what;
    EXPECT_EQ(DisplayWidth(s), 5) << c.what;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const Expected e = Model(c.spec, x, y, palette);
        EXPECT_EQ(PixelAt(s, x, y), e.colour) << c.what << " at " << x << "," << y;
        if (alpha) {
          // The mask is the inverted alpha as a grey: alpha 255 gives 0x000000, alpha 0 gives
          // 0xFFFFFF and alpha 128 gives 0x7F7F7F.
          EXPECT_EQ(PixelAt(s, 5 + x, y), uint32_t(255 - e.alpha) * 0x010101u) << c.what << " at " << x;
        }
      }
  }
}

// The PNG's alpha and a BMP carrying the same mask beside its colours, drawn
// over the same background: the same pixels, at full strength and blended.
TEST(PngPicture, AlphaIsDrawnExactlyAsTheSameMaskInABmp) {
  PngGame g;
  g.game.write("pic.png", EncodePng(kPicture, {PNG_COLOR_TYPE_RGBA, 8}));
  g.game.write("pic.bmp", MakeBmp24(10, 3, [](int x, int y) {
                 const Rgba& p = kPicture[y][x % 5];
                 return x < 5 ? uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b
                              : uint32_t(255 - p.a) * 0x010101u;
               }));
  Surface png, bmp;
  LoadPicture(g.engine, png, "pic.png");
  // The BMP needs the tag to have its right half taken as a mask; the PNG above gets the same
  // layout without one.
  LoadPicture(g.engine, bmp, ":a;pic.bmp");
  for (int opacity : {-1, 255, 128, 0}) {
    png.opacity = bmp.opacity = opacity;
    // Both targets are made anew for each opacity, since drawing changes them. The picture lands
    // at (1, 1), so target pixel (2, 1) shows picture pixel (1, 0).
    Surface a = Filled(7, 5, 0x3C6E91), b = Filled(7, 5, 0x3C6E91);
    DrawSurface(png, a, nullptr, 1, 1, 7, 5);
    DrawSurface(bmp, b, nullptr, 1, 1, 7, 5);
    EXPECT_EQ(Pixels(a), Pixels(b)) << "opacity " << opacity;
    if (opacity == -1) {
      EXPECT_EQ(PixelAt(a, 2, 1), 0x3C6E91u); // alpha 0: the background
      EXPECT_EQ(PixelAt(a, 1, 1), 0x001020u); // alpha 255: the colour
      EXPECT_EQ(PixelAt(a, 3, 1), BlendRgb(0x22F001, 0x3C6E91, 128));
    }
  }
}

TEST(PngPicture, TheTagsCopyModeDrawsOpaqueAndAMaskFileBringsItsOwnMask) {
  PngGame g;
  g.game.write("pic.png", EncodePng(kPicture, {PNG_COLOR_TYPE_RGBA, 8}));
  // The mask file disagrees with the PNG's alpha where it is checked: column 1 is black although
  // alpha 0 would give white, and column 3 is white where alpha 1 would give 0xFEFEFE.
  g.game.write("mask.bmp", MakeBmp24(5, 3, [](int x, int) { return x < 2 ? 0x000000u : 0xFFFFFFu; }));
  Surface copy, masked, keyed;
  LoadPicture(g.engine, copy, ":c;pic.png");
  EXPECT_EQ(copy.mode, kModeCopy);
  ASSERT_EQ(copy.bitmap.width, 5);
  EXPECT_EQ(PixelAt(copy, 1, 0), 0x118040u); // alpha 0, colour kept
  LoadPicture(g.engine, masked, ":mmask.bmp;pic.png");
  EXPECT_EQ(masked.mode, kModeAlpha);
  ASSERT_EQ(masked.bitmap.width, 10);
  EXPECT_EQ(PixelAt(masked, 5 + 1, 0), 0x000000u); // the mask file's, not the alpha's
  EXPECT_EQ(PixelAt(masked, 5 + 3, 0), 0xFFFFFFu);
  // A key option on a picture with alpha: the alpha rules.
  LoadPicture(g.engine, keyed, ":#001020;pic.png");
  // The key is the colour of pixel (0, 0), which would become clear if the key counted. Its alpha
  // is 255, so its mask must stay black.
  EXPECT_EQ(keyed.mode, kModeAlpha);
  EXPECT_EQ(PixelAt(keyed, 5, 0), 0x000000u);
}

// The mask follows each cell, not the whole picture: 2 colour columns, 2 mask columns, then the
// same for the second cell. Source column 3 is cell 1, column 1 inside it, so its colour is at 4 +
// 1 = 5 and its mask at 4 + 2 + 1 = 7. Every pixel has a different alpha, so masks swapped between
// cells would show.
TEST(PngPicture, EachCellGetsItsOwnMask) {
  PngGame g;
  std::vector<std::vector<Rgba>> rows(2, std::vector<Rgba>(4));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      rows[y][x] = {uint8_t(x * 60), uint8_t(y * 90), 7, uint8_t(x * 80 + y)};
  g.game.write("walk.png", EncodePng(rows, {PNG_COLOR_TYPE_RGBA, 8}));
  Surface s;
  LoadPicture(g.engine, s, ":a/2,100,0;walk.png");
  ASSERT_EQ(s.bitmap.width, 8);
  EXPECT_EQ(s.cellCount, 2);
  EXPECT_EQ(DisplayWidth(s), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const int cell = x / 2, inCell = x % 2;
      EXPECT_EQ(PixelAt(s, cell * 4 + inCell, y), uint32_t(x * 60) << 16 | uint32_t(y * 90) << 8 | 7u);
      EXPECT_EQ(PixelAt(s, cell * 4 + 2 + inCell, y), uint32_t(255 - (x * 80 + y)) * 0x010101u);
    }
}

TEST(PngPicture, LoadsFromTheArchives) {
  PngGame g;
  // The picture exists only inside the archive, so a successful load must have come from there.
  g.game.write("arc.orv",
               BuildArchiveBytes({{"cg\\pic.png", 0, EncodePng(kPicture, {PNG_COLOR_TYPE_RGB, 8})}}));
  g.engine.archives.mode = true;
  Surface s;
  LoadPicture(g.engine, s, "cg\\pic.png");
  ASSERT_TRUE(HasPicture(s));
  EXPECT_EQ(PixelAt(s, 2, 1), 0x773030u);
  // Nothing extracted may remain in the temp folder after the load.
  EXPECT_TRUE(fs::is_empty(g.engine.life.tempFolder));
}

TEST(PngPicture, DamagedFilesGiveTheLoadErrorNeverACrash) {
  const std::string good = EncodePng(kPicture, {PNG_COLOR_TYPE_RGBA, 8, true});
  // The cuts are an empty file, the signature alone, half the file, and 33 bytes: the 8-byte
  // signature plus the 25-byte header chunk, with no image data after it.
  std::vector<std::string> damaged = {"", "\x89PNG\r\n\x1a\n", good.substr(0, good.size() / 2),
                                      good.substr(0, 33)};
  std::string flipped = good;
  flipped[45] = char(flipped[45] ^ 0x5A); // inside the image data: the checksum fails
  damaged.push_back(flipped);
  std::string huge = good;
  // Bytes 16 to 19 hold the width, high byte first, so 5 becomes 0x7F7F0005. The header's checksum
  // is not recomputed and no longer matches either.
  huge[16] = huge[17] = char(0x7F); // width beyond any picture
  damaged.push_back(huge);
  for (size_t i = 0; i < damaged.size(); ++i) {
    // Each damaged file gets a fresh game and surface, so an earlier failure cannot affect the
    // next one.
    PngGame g;
    g.game.write("bad.png", damaged[i]);
    Surface s;
    const ScriptError e = g.harness.expectError([&] { LoadPicture(g.engine, s, "bad.png"); });
    EXPECT_EQ(Utf8(e.caption), "エラー") << i;
    EXPECT_EQ(Utf8(ErrorText(e)), "ロード失敗!") << i;
    EXPECT_FALSE(HasPicture(s)) << i;
  }
}

} // namespace
