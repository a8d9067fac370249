// The picture tools: the files they write, byte for byte, and their errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "jpeg_helpers.h"
#include "screen_script.h"

namespace {

using Rows = std::vector<std::vector<uint32_t>>; // 0xRRGGBB, top row first

void Le16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Le32(std::string& out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

// A BMP file as the tools write it: headers with offset 54 (plus the
// palette), no compression, image size 0, rows bottom-up and padded to 4 bytes.
std::string Bmp24(const Rows& rows) {
  const uint32_t w = uint32_t(rows[0].size()), h = uint32_t(rows.size()), stride = (w * 3 + 3) / 4 * 4;
  std::string out = "BM";
  Le32(out, 54 + stride * h);
  Le32(out, 0);
  Le32(out, 54);
  Le32(out, 40);
  Le32(out, w);
  Le32(out, h);
  Le16(out, 1);
  Le16(out, 24);
  for (int i = 0; i < 6; ++i)
    Le32(out, 0);
  for (uint32_t y = h; y-- > 0;) {
    std::string row;
    for (uint32_t rgb : rows[y]) {
      row += char(rgb & 0xFF);
      row += char((rgb >> 8) & 0xFF);
      row += char((rgb >> 16) & 0xFF);
    }
    row.resize(stride, 0);
    out += row;
  }
  return out;
}

// An 8-bit BMP file with a palette of the given colours (indices top row first).
std::string Bmp8(const std::vector<std::vector<uint8_t>>& rows, const std::vector<uint32_t>& palette) {
  const uint32_t w = uint32_t(rows[0].size()), h = uint32_t(rows.size()), stride = (w + 3) / 4 * 4;
  const uint32_t offset = 54 + 4 * uint32_t(palette.size());
  std::string out = "BM";
  Le32(out, offset + stride * h);
  Le32(out, 0);
  Le32(out, offset);
  Le32(out, 40);
  Le32(out, w);
  Le32(out, h);
  Le16(out, 1);
  Le16(out, 8);
  Le32(out, 0);
  Le32(out, 0);
  Le32(out, 0);
  Le32(out, 0);
  Le32(out, uint32_t(palette.size()));
  Le32(out, 0);
  for (uint32_t rgb : palette)
    Le32(out, rgb);
  for (uint32_t y = h; y-- > 0;) {
    std::string row(rows[y].begin(), rows[y].end());
    row.resize(stride, 0);
    out += row;
  }
  return out;
}

struct Tool : ::testing::Test {
  GameFolder game;
  // Runs the script (UTF-8) on the game folder; returns its error, or the marker error.
  ScriptError run(const std::string& script) {
    ScreenScript s(script + "\nend\n", 64, 48, game.path());
    return s.runToError();
  }
  void expectRuns(const std::string& script) {
    const ScriptError error = run(script);
    EXPECT_EQ(error.caption, "<no error>") << script << ": " << Utf8(error.message);
  }
  void expectLoadError(const std::string& script, const std::string& file) {
    const ScriptError error = run(script);
    EXPECT_EQ(Utf8(error.caption), "ロードエラー") << script;
    EXPECT_EQ(Utf8(ErrorText(error)), "ファイル" + file + "を開けません。") << script;
  }
};

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// The mask the tools compute for a pixel over black and over white.
uint8_t MaskOf(uint32_t b, uint32_t w) {
  if (b == w) return 0;
  const int sb = int(b & 0xFF) + int((b >> 8) & 0xFF) + int(b >> 16);
  const int sw = int(w & 0xFF) + int((w >> 8) & 0xFF) + int(w >> 16);
  return uint8_t(std::clamp((sw - sb) / 3, 0, 255));
}

// The rendering over black and over white of a 6 x 4 picture whose top row
// and outer columns are transparent.
const Rows kOverBlack = {
    {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack},
    {kBlack, 0x102030, 0x0A141E, 0xFFFFFF, 0x808080, kBlack},
    {kBlack, 0x0A141E, 0x405060, 0x000000, 0x112233, kBlack},
    {kBlack, 0x102030, 0x102030, 0x102030, 0x90A0B0, kBlack},
};
const Rows kOverWhite = {
    {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite},
    {kWhite, 0x102030, 0x6E8296, 0xFFFFFF, 0x707070, kWhite}, // the last one darker over white
    {kWhite, 0x0A141E, 0xC0D0E0, 0x000000, 0x112233, kWhite},
    {kWhite, 0x102030, 0x102030, 0x102030, 0xF0F0F0, kWhite},
};

// The expected alpha picture: the black rendering's pixels inside the given
// margins on the left, the mask beside them.
std::string ExpectedAlpha(const Rows& black, const Rows& white, int pairs, int top) {
  const int w = int(black[0].size()) - 2 * pairs, h = int(black.size()) - top;
  Rows out(h, std::vector<uint32_t>(2 * w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t b = black[top + y][pairs + x], m = MaskOf(b, white[top + y][pairs + x]);
      out[y][x] = b;
      out[y][w + x] = m * 0x010101u;
    }
  return Bmp24(out);
}

TEST_F(Tool, Bw2aBuildsTheAlphaPictureFromTheTwoRenderings) {
  game.write("chara_b.bmp", Bmp24(kOverBlack));
  game.write("chara_w.bmp", Bmp24(kOverWhite));
  expectRuns("bw2a \"chara\"");
  ASSERT_TRUE(game.exists("out/chara.bmp"));
  EXPECT_EQ(game.read("out/chara.bmp"), ExpectedAlpha(kOverBlack, kOverWhite, 1, 1));
}

// out/ a link to a folder outside: the tool writes nothing there; a picture
// that is a FIFO is a load error, not a wait for a writer.
TEST_F(Tool, Bw2aWritesNothingThroughALinkOutOfTheGameFolder) {
  GameFolder outside;
  game.write("chara_b.bmp", Bmp24(kOverBlack));
  game.write("chara_w.bmp", Bmp24(kOverWhite));
  std::filesystem::create_symlink(outside.path(), game.path() + "out");
  run("bw2a \"chara\"");
  EXPECT_FALSE(outside.exists("chara.bmp"));
  ASSERT_EQ(mkfifo((game.path() + "pipe_b.bmp").c_str(), 0600), 0);
  expectLoadError("bw2a \"pipe\"", "pipe_b.bmp");
}

TEST_F(Tool, Bw2a2TakesAWhitePictureForTheSecondRendering) {
  game.write("sub/face_b.bmp", Bmp24(kOverBlack));
  expectRuns("bw2a2 \"sub\\face\"");
  const Rows white(4, std::vector<uint32_t>(6, kWhite));
  ASSERT_TRUE(game.exists("out/sub/face.bmp"));
  EXPECT_EQ(game.read("out/sub/face.bmp"), ExpectedAlpha(kOverBlack, white, 1, 1));
}

TEST_F(Tool, Bw2aTrimsOnlyPairsOfClearColumnsAndKeepsAPixel) {
  struct Case {
    const char* name;
    Rows black, white;
    int pairs, top;
  } cases[] = {
      // Column 0 is clear, column 2 is not: no pair is cut.
      {"one side",
       {{kBlack, 0x102030, 0x405060}, {kBlack, 0x102030, 0x405060}},
       {{kWhite, 0x102030, 0x405060}, {kWhite, 0x102030, 0x405060}},
       0,
       0},
      // All clear: one column pair fewer than half the width, and one row, stay.
      {"all clear", Rows(3, std::vector<uint32_t>(4, kBlack)), Rows(3, std::vector<uint32_t>(4, kWhite)), 1,
       2},
      {"odd width", Rows(2, std::vector<uint32_t>(5, kBlack)), Rows(2, std::vector<uint32_t>(5, kWhite)), 2,
       1},
  };
  for (const Case& c : cases) {
    game.write("t_b.bmp", Bmp24(c.black));
    game.write("t_w.bmp", Bmp24(c.white));
    expectRuns("bw2a \"t\"");
    EXPECT_EQ(game.read("out/t.bmp"), ExpectedAlpha(c.black, c.white, c.pairs, c.top)) << c.name;
  }
}

TEST_F(Tool, Bw2aOfPicturesOfDifferentSizesUsesTheCommonArea) {
  game.write("d_b.bmp", Bmp24(kOverBlack));
  Rows white = kOverWhite;
  for (std::vector<uint32_t>& row : white)
    row.resize(5);
  white.resize(3);
  game.write("d_w.bmp", Bmp24(white));
  expectRuns("bw2a \"d\"");
  Rows black = kOverBlack;
  for (std::vector<uint32_t>& row : black)
    row.resize(5);
  black.resize(3);
  // Column 4 of the common area is not clear: no pair is cut.
  EXPECT_EQ(game.read("out/d.bmp"), ExpectedAlpha(black, white, 0, 1));
}

TEST_F(Tool, ChainBmpStartsAndThenWidensOutBmp) {
  const Rows a = {{0x010203, 0x040506, 0x070809}, {0x0A0B0C, 0x0D0E0F, 0x101112}};
  const Rows b = {{0xA00000, 0xB00000}, {0xC00000, 0xD00000}, {0xE00000, 0xF00000}};
  game.write("a.bmp", Bmp24(a));
  game.write("b.bmp", Bmp24(b));
  game.write("c.bmp", Bmp8({{1, 0}}, {0x00FF00, 0x0000FF}));
  expectRuns("chainbmp \"a.bmp\"");
  EXPECT_EQ(game.read("out.bmp"), Bmp24(a));
  expectRuns("chainbmp \"B.BMP\"");
  // As high as the new picture; what out.bmp does not cover is black.
  const Rows ab = {{0x010203, 0x040506, 0x070809, 0xA00000, 0xB00000},
                   {0x0A0B0C, 0x0D0E0F, 0x101112, 0xC00000, 0xD00000},
                   {kBlack, kBlack, kBlack, 0xE00000, 0xF00000}};
  EXPECT_EQ(game.read("out.bmp"), Bmp24(ab));
  // A palette picture joins in its colours; the top row of out.bmp stays.
  expectRuns("chainbmp \"c.bmp\"");
  const Rows abc = {{0x010203, 0x040506, 0x070809, 0xA00000, 0xB00000, 0x0000FF, 0x00FF00}};
  EXPECT_EQ(game.read("out.bmp"), Bmp24(abc));
}

TEST_F(Tool, ChainBmpWritesAPalettePictureAsItIs) {
  const std::string c = Bmp8({{1, 0, 1}}, {0x00FF00, 0x0000FF});
  game.write("c.bmp", c);
  expectRuns("chainbmp \"c.bmp\"");
  EXPECT_EQ(game.read("out.bmp"), c);
}

TEST_F(Tool, MissingOrOutsidePicturesEndWithTheLoadError) {
  game.write("half_b.bmp", Bmp24(kOverBlack));
  game.write("broken.bmp", "BM not really");
  expectLoadError("bw2a \"none\"", "none_b.bmp");
  expectLoadError("bw2a \"half\"", "half_w.bmp");
  expectLoadError("bw2a2 \"none\"", "none_b.bmp");
  expectLoadError("chainbmp \"none.bmp\"", "none.bmp");
  expectLoadError("chainbmp \"broken.bmp\"", "broken.bmp");
  expectLoadError("chainbmp \"../half_b.bmp\"", "../half_b.bmp");
  expectLoadError("chainbmp \"/etc/passwd\"", "/etc/passwd");
  expectLoadError("bw2a2 \"..\\half\"", "..\\half_b.bmp");
  EXPECT_FALSE(game.exists("out.bmp"));
  EXPECT_FALSE(game.exists("out"));
  // An out.bmp that cannot be read is not replaced.
  game.write("a.bmp", Bmp24({{0x010203}}));
  game.write("out.bmp", "BM damaged");
  expectLoadError("chainbmp \"a.bmp\"", "out.bmp");
  EXPECT_EQ(game.read("out.bmp"), "BM damaged");
}

// A picture of 5 x 4 whose every pixel differs.
Rows Numbered(int w, int h) {
  Rows rows(h, std::vector<uint32_t>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rows[y][x] = 0x100000u * (x + 1) + 0x000100u * (y + 1) + 7;
  return rows;
}

Rows Part(const Rows& rows, int x, int y, int w, int h) {
  Rows out(h, std::vector<uint32_t>(w));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      out[j][i] = rows[y + j][x + i];
  return out;
}

TEST_F(Tool, BmpCutWritesThePiecesNamedByTagColumnAndRow) {
  const Rows p = Numbered(5, 4);
  game.write("p.bmp", Bmp24(p));
  expectRuns("bmpcut \"p.bmp\", 2, 2");
  // Pieces of 5 / 2 = 2 by 4 / 2 = 2; the fifth column is left over.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const std::string name = "_p.bmp" + std::to_string(c) + std::to_string(r) + ".bmp";
      ASSERT_TRUE(game.exists(name)) << name;
      EXPECT_EQ(game.read(name), Bmp24(Part(p, 2 * c, 2 * r, 2, 2))) << name;
    }
  EXPECT_FALSE(game.exists("_p.bmp20.bmp"));
  // An alpha picture is cut by its display width: its colour half.
  const Rows q = Numbered(4, 2);
  game.write("q.bmp", Bmp24(q));
  expectRuns("bmpcut \":a;q.bmp\",1,1");
  EXPECT_EQ(game.read("_:a;q.bmp00.bmp"), Bmp24(Part(q, 0, 0, 2, 2)));
}

TEST_F(Tool, BmpCutWithoutPiecesWritesNothing) {
  game.write("p.bmp", Bmp24(Numbered(5, 4)));
  for (const char* script :
       {"bmpcut \"p.bmp\",0,2", "bmpcut \"p.bmp\",2,-1", "bmpcut \"p.bmp\",6,1", "bmpcut \"p.bmp\",1,5"})
    expectRuns(script);
  EXPECT_FALSE(game.exists("_p.bmp00.bmp"));
}

TEST_F(Tool, BmpCutAndGrpTestErrors) {
  struct Case {
    const char* script;
    bool jpegMode;
    const char* caption;
    std::string message;
  } cases[] = {
      {"bmpcut \"p.bmp\" 2,2", false, "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"bmpcut \"p.bmp\",2 2", false, "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"bmpcut \"none.bmp\",2,2", false, "ロードエラー", "ファイルnone.bmpを開けません。"},
      {"grptest \"none.bmp\"", false, "ロードエラー", "ファイルnone.bmpを開けません。"},
      {"bmpcut \"none.bmp\",2,2", true, "ロードエラー(JPEGMODE)", "none.jpg"},
      {"grptest \"none.bmp\"", true, "ロードエラー(JPEGMODE)", "none.jpg"},
  };
  game.write("p.bmp", Bmp24(Numbered(5, 4)));
  for (const Case& c : cases) {
    ScreenScript s(std::string(c.script) + "\nend\n", 64, 48, game.path());
    s.e().pictureLoadSettings.jpegMode = c.jpegMode;
    const ScriptError error = s.runToError();
    EXPECT_EQ(Utf8(error.caption), c.caption) << c.script;
    EXPECT_EQ(Utf8(ErrorText(error)), c.message) << c.script;
  }
  EXPECT_FALSE(game.exists("_p.bmp00.bmp"));
  EXPECT_FALSE(game.exists("out.txt"));
}

TEST_F(Tool, GrpTestCountsTheDifferencesOfEachPlaneInMemoryOrder) {
  // Memory order is the bottom row first: blue 03 07 00 20 00 FF, green
  // 02 06 00 14 00 FF, red 01 05 00 0A 00 FF, each plane from 0.
  const Rows picture = {{0x0A1420, 0x000000, 0xFFFFFF}, {0x010203, 0x050607, 0x000000}};
  game.write("g.bmp", Bmp24(picture));
  ScreenScript s("grptest \"g.bmp\"\nend\n", 64, 48, game.path());
  s.platform.recording = true;
  ASSERT_EQ(s.runToError().caption, "<no error>");
  EXPECT_EQ(
      Utf8(game.read("out.txt")),
      "\"g.bmp\" 解析結果\n-32 = 1\n-20 = 1\n-10 = 1\n-7 = 1\n-6 = 1\n-5 = 1\n1 = 1\n2 = 1\n3 = 1\n4 = 3\n"
      "10 = 1\n20 = 1\n32 = 1\n255 = 3\n");
  // The picture was shown at the window's top-left corner.
  ASSERT_EQ(s.platform.frames.size(), 1u);
  const Surface& window = s.platform.frames[0].window;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(PixelAt(window, x, y), picture[y][x]);
  EXPECT_EQ(PixelAt(s.e().screen.display, 0, 0), 0u); // the display is not changed
}

TEST_F(Tool, GrpTestUsesTheTopLeft640By480PixelsThatExist) {
  // 700 x 500 of one colour: each plane steps from 0 to the value once, then stays.
  game.write("big.bmp", Bmp24(Rows(500, std::vector<uint32_t>(700, 0x102030))));
  expectRuns("grptest \"big.bmp\"");
  EXPECT_EQ(Utf8(game.read("out.txt")), "\"big.bmp\" 解析結果\n0 = 921597\n16 = 1\n32 = 1\n48 = 1\n");
  // A smaller picture counts its own pixels only.
  game.write("small.bmp", Bmp24(Rows(3, std::vector<uint32_t>(4, 0x000000))));
  expectRuns("grptest \"small.bmp\"");
  EXPECT_EQ(Utf8(game.read("out.txt")), "\"small.bmp\" 解析結果\n0 = 36\n");
}

// A GIF of two pixels, red and blue, with a two-colour table.
std::string TwoPixelGif() {
  const uint8_t bytes[] = {'G',  'I',  'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xFF, 0,    0, 0,   0,
                           0xFF, 0x2C, 0,   0,   0,   0,   2, 0, 1, 0, 0,    2, 2, 0x44, 0x0A, 0, 0x3B};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(Tool, ConvGifCopiesThePictureIntoTheBackground) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(8, 2, false, 0xFF0000, 0x0000FF);
  game.write("a.jpg", std::string(jpeg.begin(), jpeg.end()));
  game.write("b.gif", TwoPixelGif());
  game.write("c.bmp", Bmp24({{0x123456, 0x654321}}));
  struct Case {
    const char* script;
    uint32_t left, right; // at (0, 0) and (1, 0); pixels after the picture stay
    int rightX;
  } cases[] = {{"convgif \"a.jpg\"", 0xFF0000, 0x0000FF, 7},
               {"convgif \"B.GIF\"", 0xFF0000, 0x0000FF, 1},
               {"convgif \"c.bmp\"", 0x123456, 0x654321, 1}};
  for (const Case& c : cases) {
    ScreenScript s(std::string(c.script) + "\nend\n", 16, 12, game.path());
    Engine& e = s.e();
    FillSurface(e.screen.background, 0x777777);
    ASSERT_EQ(s.runToError().caption, "<no error>") << c.script;
    const auto near = [](uint32_t a, uint32_t b) {
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
      return true;
    };
    EXPECT_TRUE(near(PixelAt(e.screen.background, 0, 0), c.left)) << c.script;
    EXPECT_TRUE(near(PixelAt(e.screen.background, c.rightX, 0), c.right)) << c.script;
    EXPECT_EQ(PixelAt(e.screen.background, c.rightX + 1, 0), 0x777777u) << c.script;
    EXPECT_EQ(PixelAt(e.screen.background, 0, 2), 0x777777u) << c.script;
    EXPECT_TRUE(IsEmpty(e.screen.dirtyRect)) << c.script;
  }
  // A file that is missing, outside the folder or no picture changes nothing.
  game.write("text.gif", "not a picture");
  for (const char* script : {"convgif \"none.gif\"", "convgif \"../b.gif\"", "convgif \"text.gif\""}) {
    ScreenScript s(std::string(script) + "\nend\n", 16, 12, game.path());
    FillSurface(s.e().screen.background, 0x777777);
    ASSERT_EQ(s.runToError().caption, "<no error>") << script;
    EXPECT_EQ(PixelAt(s.e().screen.background, 0, 0), 0x777777u) << script;
  }
}

} // namespace
