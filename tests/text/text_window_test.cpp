// The text window: its background in both forms, its place in the
// composition, where characters land, the row overflow, hiding and showing,
// and the commands' errors.
#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "graphics/blend_table.h"
#include "graphics/bmp.h"
#include "graphics/compose.h"
#include "tests/graphics/screen_script.h"
#include "text/draw_glyph.h"
#include "text/glyph_blend.h"
#include "text/text_window.h"

namespace {

constexpr uint32_t kBlue = 0x4080C0;

uint8_t T(int a, int b) { return kBlendTable.t[a][b]; }
uint32_t Tint(uint32_t pixel, uint32_t colour) {
  return uint32_t(T(pixel >> 16, colour >> 16)) << 16 |
         uint32_t(T((pixel >> 8) & 0xFF, (colour >> 8) & 0xFF)) << 8 | T(pixel & 0xFF, colour & 0xFF);
}

// A 64 x 48 screen on a plain background, the window given by `setwindow` in the script.
struct Window : ScreenScript {
  explicit Window(const std::string& script, const std::string& folder = "")
      : ScreenScript("*start\nbg #4080c0,1\n" + script + "end\n", 64, 48, folder) {
    engine->fonts.userFont = engine->fonts.currentFont = Sjis("ＭＳ ゴシック");
    ResetTextDefaults(*engine);
  }
  uint32_t shown(int x, int y) { return PixelAt(platform.window(), x, y); }
  uint32_t display(int x, int y) { return PixelAt(engine->screen.display, x, y); }
  uint8_t coverage(int x, int y) {
    const Surface& layer = engine->screen.textLayer;
    return engine->screen.textCoverage[size_t(layer.bitmap.height - 1 - y) * layer.bitmap.width + x];
  }
  // Whether any text pixel lies in the w x h rectangle at (x, y).
  bool inked(int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (coverage(i, j)) return true;
    return false;
  }
};

// 8 x 8 cells from (4, 4), pitch 10 x 12, window (2, 2)-(61, 45) in #999999.
const char* kSmallWindow = "setwindow 4,4,5,3,8,8,2,4,0,1,1,#999999,2,2,61,45\n";

TEST(TextWindowBackground, ColourMultipliesTheRectangleOnly) {
  struct Case {
    const char* colour;
    uint32_t inside;
  } cases[] = {
      {"#999999", Tint(kBlue, 0x999999)},
      {"#ffffff", kBlue}, // white leaves the background as it is
      {"#000000", 0x000000},
      {"#ff0000", Tint(kBlue, 0xFF0000)},
  };
  for (const Case& c : cases) {
    Window w(std::string("setwindow 4,4,5,3,8,8,2,4,0,1,1,") + c.colour + ",2,3,20,30\ntexton\n");
    w.run();
    EXPECT_EQ(w.shown(2, 3), c.inside) << c.colour;
    EXPECT_EQ(w.shown(20, 30), c.inside) << c.colour;
    EXPECT_EQ(w.shown(1, 3), kBlue) << c.colour;
    EXPECT_EQ(w.shown(21, 30), kBlue) << c.colour;
    EXPECT_EQ(w.shown(20, 31), kBlue) << c.colour;
    EXPECT_EQ(w.e().textWindow.shown, 1);
  }
  // setwindow2 changes the colour of a shown window once, never twice over.
  Window w(std::string(kSmallWindow) + "texton\nsetwindow2 #808080\n");
  w.run();
  EXPECT_EQ(w.shown(30, 30), Tint(kBlue, 0x808080));
}

TEST(TextWindowBackground, PictureSetsTheRectangleAndSetWindow2KeepsIt) {
  GameFolder game;
  Surface picture;
  CreateSurface(picture, 10, 6);
  FillSurface(picture, 0x102030);
  ASSERT_TRUE(SaveBmpFile(picture.bitmap, game.path() + "win.bmp"));
  CreateSurface(picture, 20, 20);
  FillSurface(picture, 0x405060);
  ASSERT_TRUE(SaveBmpFile(picture.bitmap, game.path() + "big.bmp"));

  Window w(std::string("setwindow 4,4,5,3,8,8,2,4,0,1,1,\":c;win.bmp\",30,20\ntexton\n"), game.path());
  w.runTo("texton");
  const TextWindow& t = w.e().textWindow;
  EXPECT_EQ(t.windowColour, -1);
  EXPECT_EQ((std::array{t.winX1, t.winY1, t.winX2, t.winY2}), (std::array{30, 20, 39, 25}));
  w.run();
  EXPECT_EQ(w.shown(30, 20), 0x102030u);
  EXPECT_EQ(w.shown(39, 25), 0x102030u);
  EXPECT_EQ(w.shown(40, 25), kBlue);

  Window w2(std::string(
                "setwindow 4,4,5,3,8,8,2,4,0,1,1,\":c;win.bmp\",30,20\ntexton\nsetwindow2 \":c;big.bmp\"\n"),
            game.path());
  w2.run();
  const TextWindow& t2 = w2.e().textWindow;
  EXPECT_EQ((std::array{t2.winX1, t2.winY1, t2.winX2, t2.winY2}), (std::array{30, 20, 39, 25}));
  // The bigger picture is drawn at the window's corner, cut two pixels past the rectangle.
  EXPECT_EQ(w2.shown(30, 20), 0x405060u);
  EXPECT_EQ(w2.shown(41, 27), 0x405060u);
  EXPECT_EQ(w2.shown(42, 28), kBlue);
  // Back to a colour: the picture is released.
  Window w3(std::string("setwindow 4,4,5,3,8,8,2,4,0,1,1,\":c;win.bmp\",30,20\nsetwindow2 #ffffff\n"),
            game.path());
  w3.run();
  EXPECT_EQ(w3.e().textWindow.windowColour, 0xFFFFFF);
  EXPECT_FALSE(HasPicture(w3.e().textWindow.windowPicture));
}

// DrawGlyph blends into the display and keeps the same text in the layer;
// a later composition of the window rebuilds exactly what was drawn.
TEST(DrawGlyphTest, DisplayLayerAndCompositionAgree) {
  for (int shadow : {0, 1}) {
    Window w(std::string("setwindow 4,4,5,3,8,8,2,4,0,1,") + std::to_string(shadow) +
             ",#999999,2,2,61,45\ntexton\n");
    w.runTo("end"); // the window stays open
    Engine& e = w.e();
    Surface before;
    CreateSurface(before, 64, 48);
    CopyRect(e.screen.display, 0, 0, before, 0, 0, 64, 48);
    const std::string bytes = Sjis("国");
    DrawGlyph(e, uint8_t(bytes[0]), uint8_t(bytes[1]), 4, 4, 0xFFC040);

    // The same blend of the same coverage on the picture before.
    std::vector<uint8_t> coverage(64);
    RenderGlyphCoverage(e.textGlyphs.renderer, uint8_t(bytes[0]), uint8_t(bytes[1]), coverage.data());
    BlendGlyphCell(before.bitmap, 4, 4, coverage.data(), 8, 8, 0xFFC040, shadow != 0);
    int covered = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(w.display(x, y), PixelAt(before, x, y)) << x << "," << y << " shadow " << shadow;
        const bool inCell = x >= 4 && x < 12 && y >= 4 && y < 12;
        const uint8_t c = inCell ? coverage[size_t(y - 4) * 8 + (x - 4)] : 0;
        ASSERT_EQ(w.coverage(x, y), c) << x << "," << y;
        if (c) {
          ++covered;
          EXPECT_EQ(PixelAt(e.screen.textLayer, x, y), Tint(0xFFC040, c * 0x010101u));
        }
      }
    EXPECT_GT(covered, 10);
    // The cell (and its shadow column) reached the window.
    EXPECT_EQ(w.shown(8, 8), w.display(8, 8));
    Compose(e, nullptr);
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x)
        ASSERT_EQ(PixelAt(e.screen.work, x, y), w.display(x, y)) << x << "," << y;
    // Composed in two pieces split through the glyph: the same picture.
    FillSurface(e.screen.work, 0);
    const ScreenRect left{0, 0, 7, 47}, right{8, 0, 63, 47};
    Compose(e, &left);
    Compose(e, &right);
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x)
        ASSERT_EQ(PixelAt(e.screen.work, x, y), w.display(x, y)) << x << "," << y;
  }
}

// shadedistance moves the shadow: each text pixel darkens the pixel at the
// offset from it before any text is blended over it. The model: every window
// pixel starts as the window without text, is darkened by the coverage at
// (x - dx, y - dy) and is then blended with its own coverage. That holds for
// the text drawn and for the window composed from the text layer, whole or in
// pieces. (With negative offsets a later cell would shade an earlier one, so
// those cases draw a single cell.)
TEST(ShadeDistance, TheShadowFallsAtTheOffset) {
  struct Case {
    int dx, dy;
    const char* text;
  };
  const Case cases[] = {
      {3, 2, "あい"}, {3, 2, "ab"}, // a half-width pair is drawn again over what its first half covered
      {0, 0, "国"},   {-2, -1, "国"}, {1, 0, "あい"}, {-5, 3, "国"},
  };
  const std::string window = "setwindow 4,4,5,3,8,8,2,4,0,0,1,#999999,2,2,61,45\ntexton\n";
  Window plain(window);
  plain.runTo("end");
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.dx) + "," + std::to_string(c.dy) + " " + c.text;
    Window w("shadedistance " + std::to_string(c.dx) + "," + std::to_string(c.dy) + "\n" + window +
             "puttext \"" + c.text + "/\"\n");
    w.runTo("end");
    Engine& e = w.e();
    ASSERT_EQ(e.textSettings.shadowX, c.dx) << what;
    const uint32_t colour = TextColour(e.textWindow);
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < 64 && y < 48 ? w.coverage(x, y) : 0; };
    std::vector<uint32_t> expected(64 * 48);
    int shaded = 0;
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x) {
        const uint8_t own = at(x, y), shade = at(x - c.dx, y - c.dy);
        // The pixel with its shadow, and as it would be without.
        uint32_t out = 0, unshaded = 0;
        const uint32_t under = plain.display(x, y);
        for (int k = 0; k < 3; ++k) {
          const int d = (under >> (8 * k)) & 0xFF, textPart = T((colour >> (8 * k)) & 0xFF, own);
          out |= uint32_t(std::min(255, T(T(d, 255 - shade), 255 - own) + textPart)) << (8 * k);
          unshaded |= uint32_t(std::min(255, T(d, 255 - own) + textPart)) << (8 * k);
        }
        expected[y * 64 + x] = out;
        if (out != unshaded) ++shaded;
      }
    EXPECT_GT(shaded, 10) << what << ": the shadow shows";
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x)
        ASSERT_EQ(w.display(x, y), expected[y * 64 + x]) << what << " drawn at " << x << "," << y;
    // What was drawn, shadow included, reached the window.
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x)
        ASSERT_EQ(w.shown(x, y), w.display(x, y)) << what << " shown at " << x << "," << y;
    Compose(e, nullptr);
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x)
        ASSERT_EQ(PixelAt(e.screen.work, x, y), expected[y * 64 + x])
            << what << " composed at " << x << "," << y;
    FillSurface(e.screen.work, 0);
    const ScreenRect left{0, 0, 7, 47}, right{8, 0, 63, 47};
    Compose(e, &left);
    Compose(e, &right);
    for (int y = 2; y <= 45; ++y)
      for (int x = 2; x <= 61; ++x)
        ASSERT_EQ(PixelAt(e.screen.work, x, y), expected[y * 64 + x])
            << what << " in pieces at " << x << "," << y;
  }
}

// Until set the shadow is the one text has always had: an explicit 1,0 draws
// the same page, pixel for pixel. Out-of-range offsets are refused; a full
// restart returns the offset to 1,0.
TEST(ShadeDistance, DefaultLimitsAndRestart) {
  const std::string page = "setwindow 4,4,5,3,8,8,2,4,0,1,1,#999999,2,2,61,45\nputtext \"国a b/\"\n";
  Window unset(page), explicitDefault("shadedistance 1,0\n" + page);
  unset.runTo("end");
  explicitDefault.runTo("end");
  EXPECT_EQ(unset.e().textSettings.shadowX, 1);
  EXPECT_EQ(unset.e().textSettings.shadowY, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(unset.display(x, y), explicitDefault.display(x, y)) << x << "," << y;

  for (const char* bad : {"shadedistance 65,0\n", "shadedistance 0,-65\n", "shadedistance -65,65\n"}) {
    Window w(bad);
    const ScriptError error = w.runToError();
    EXPECT_EQ(error.caption, Sjis("エラー")) << bad;
    EXPECT_EQ(ErrorText(error), Sjis("shadedistanceの影の位置が範囲外です。")) << bad;
  }
  Window limits("shadedistance -64,64\n");
  EXPECT_EQ(limits.runToError().caption, "<no error>");
  EXPECT_EQ(limits.e().textSettings.shadowX, -64);
  EXPECT_EQ(limits.e().textSettings.shadowY, 64);
  ResetRestartDefaults(limits.e());
  EXPECT_EQ(limits.e().textSettings.shadowX, 1);
  EXPECT_EQ(limits.e().textSettings.shadowY, 0);
}

// Where characters land: the cursor after the text, and the cells inked.
TEST(TextLayout, CharactersLandInTheirCells) {
  struct Case {
    const char* script;                     // after the small window
    int col, row;                           // the cursor afterwards
    std::vector<std::pair<int, int>> inked; // (column, row) of cells that must hold text
    std::vector<std::pair<int, int>> empty;
  } cases[] = {
      {"puttext \"あい\"\n", 0, 1, {{0, 0}, {1, 0}}, {{2, 0}, {0, 1}}},
      {"puttext \"あい/\"\n", 2, 0, {{0, 0}, {1, 0}}, {{2, 0}}}, // '/' keeps the row
      {"locate 2,1\nputtext \"あ/\"\n", 3, 1, {{2, 1}}, {{0, 0}, {1, 1}}},
      {"puttext \"あ/\"\nbr\nputtext \"い/\"\n", 1, 1, {{0, 0}, {0, 1}}, {{1, 0}}},
      // exactly five on a row wraps once, the end adds no empty row
      {"puttext \"あいうえお\"\n", 0, 1, {{0, 0}, {4, 0}}, {{0, 1}}},
      {"puttext \"あいうえおか\"\n", 0, 2, {{4, 0}, {0, 1}}, {{1, 1}}},
      // 。 may not start a row: お moves down with it
      {"puttext \"あいうえお。\"\n", 0, 2, {{3, 0}, {0, 1}, {1, 1}}, {{4, 0}}},
      // 「 may not end a row: it moves down with the character after it
      {"puttext \"あいうえ「お\"\n", 0, 2, {{3, 0}, {0, 1}, {1, 1}}, {{4, 0}}},
      // two one-byte characters share a cell; a lone last one takes a cell too
      {"puttext \"ABC\"\n", 0, 1, {{0, 0}, {1, 0}}, {{2, 0}}},
      // blanks take no cell; colour and speed markers neither
      {"puttext \"あ #ff0000い!s5う!sdえ/\"\n", 4, 0, {{3, 0}}, {{4, 0}}},
  };
  for (const Case& c : cases) {
    Window w(std::string(kSmallWindow) + c.script);
    w.run();
    const TextWindow& t = w.e().textWindow;
    EXPECT_EQ(t.curCol, c.col) << c.script;
    EXPECT_EQ(t.curRow, c.row) << c.script;
    for (auto [col, row] : c.inked)
      EXPECT_TRUE(w.inked(4 + 10 * col, 4 + 12 * row, 8, 8)) << c.script << col << row;
    for (auto [col, row] : c.empty)
      EXPECT_FALSE(w.inked(4 + 10 * col, 4 + 12 * row, 8, 8)) << c.script << col << row;
  }
  Window colours(std::string(kSmallWindow) + "puttext \"#ff0000い!s5!sd/\"\n");
  colours.run();
  EXPECT_EQ(TextColour(colours.e().textWindow), 0xFF0000u);
  EXPECT_EQ(colours.e().textWindow.speed, -1);
}

TEST(TextLayout, CursorPositionsReadBack) {
  Window w(std::string(kSmallWindow) + "locate 3,1\ngetcursorpos %1,%2\ngetnextline %3,%4\n");
  w.run();
  const auto& n = w.e().vars.numbers;
  EXPECT_EQ((std::array{n[1], n[2], n[3], n[4]}), (std::array{4 + 3 * 10, 4 + 12, 4, 4 + 2 * 12}));
}

TEST(TextWindowErrors, CaptionsAndMessages) {
  struct Case {
    std::string script;
    const char* caption;
    const char* message;
  } cases[] = {
      {"setwindow 4,4,-1,3,8,8,2,4,0,1,1,#999999,2,2,61,45\n", "エラー",
       "setwindowの縦横文字数指定が間違っています。"},
      {"setwindow 4,4,5,-3,8,8,2,4,0,1,1,#999999,2,2,61,45\n", "エラー",
       "setwindowの縦横文字数指定が間違っています。"},
      {std::string(kSmallWindow) + "br\nbr\nbr\n", "エラー", "文字が枠をはみ出してしまいました。"},
      // three full rows and one more character
      {std::string(kSmallWindow) + "puttext \"あいうえおかきくけこさしすせそ\"\n", "エラー",
       "文字が枠をはみ出してしまいました。"},
      {std::string(kSmallWindow) + "locate 6,0\nputtext \"あ\"\n", "エラー！",
       "文字がウィンドウからはみ出ました"},
      {std::string(kSmallWindow) + "locate 0,-1\nputtext \"あ\"\n", "エラー！",
       "文字がウィンドウからはみ出ました"},
      {std::string(kSmallWindow) + "textmode 0\nputtext \"あ\"\n", "エラー！",
       "textmodeが非表示設定なのに文字を書こうとしました。"},
      {std::string(kSmallWindow) + "puttext \"あ/い\"\n", "エラー",
       "表示文中の、/の次は改行文字でなければなりません。"},
      {"getcursorpos $1,%2\n", "構文エラー", "getcurposの第１，２引数は数字変数です。"},
      {"getcursorpos %1,2\n", "構文エラー", "getcurposの第１，２引数は数字変数です。"},
      {"getnextline 1,%2\n", "構文エラー", "getnextlineの第１，２引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    Window w(c.script);
    const ScriptError error = w.runToError();
    EXPECT_EQ(error.caption, Sjis(c.caption)) << c.script;
    EXPECT_EQ(ErrorText(error), Sjis(c.message)) << c.script;
  }
  // columns 0 is accepted
  Window zero("setwindow 4,4,0,3,8,8,2,4,0,1,1,#999999,2,2,61,45\n");
  EXPECT_EQ(zero.runToError().caption, "<no error>");
}

TEST(TextWindowShowHide, TextOffAndTextOnOnTheWindow) {
  Window w(std::string(kSmallWindow) + "puttext \"国/\"\ntextoff\ntexton\n");
  w.runTo("textoff");
  const uint32_t withText = w.shown(8, 8);
  EXPECT_NE(withText, Tint(kBlue, 0x999999));
  w.runTo("texton");
  // Hidden: the plain background, the text kept in the layer.
  EXPECT_EQ(w.shown(8, 8), kBlue);
  EXPECT_EQ(w.shown(30, 30), kBlue);
  EXPECT_EQ(w.e().textWindow.shown, 0);
  EXPECT_TRUE(w.inked(4, 4, 8, 8));
  w.run();
  // Shown again with its text; the row held characters, so texton ended it.
  EXPECT_EQ(w.shown(8, 8), withText);
  EXPECT_EQ(w.shown(30, 30), Tint(kBlue, 0x999999));
  EXPECT_EQ(w.e().textWindow.curRow, 1);
  EXPECT_EQ(w.e().textWindow.curCol, 0);
}

TEST(TextWindowShowHide, EraseFlagDecidesWhetherPictureCommandsHideIt) {
  for (int erase : {0, 1}) {
    Window w(std::string(kSmallWindow) + "erasetextwindow " + std::to_string(erase) +
             "\nputtext \"国/\"\nbg #000000,1\ntextoff\n");
    w.runTo("textoff");
    if (erase) {
      EXPECT_EQ(w.shown(30, 30), 0x000000u);
      EXPECT_EQ(w.e().textWindow.shown, 0);
    } else {
      // The window, dimming nothing but black now, stays with its text.
      EXPECT_EQ(w.e().textWindow.shown, 1);
      EXPECT_NE(w.shown(8, 8), 0x000000u);
    }
    w.run();
    EXPECT_EQ(w.e().textWindow.shown, 0);
    EXPECT_EQ(w.shown(8, 8), 0x000000u);
  }
}

TEST(TextWindowShowHide, TextClearEmptiesThePageAndTakesTheUserFont) {
  Window w(std::string(kSmallWindow) + "puttext \"国/\"\ntextclear\n");
  w.runTo("textclear");
  w.e().fonts.userFont = Sjis("ＭＳ 明朝");
  w.run();
  const TextWindow& t = w.e().textWindow;
  EXPECT_EQ(t.curCol, 0);
  EXPECT_EQ(t.curRow, 0);
  EXPECT_FALSE(w.inked(0, 0, 64, 48));
  EXPECT_EQ(w.shown(8, 8), Tint(kBlue, 0x999999));
  EXPECT_EQ(t.shown, 1);
  EXPECT_EQ(Utf8(w.e().fonts.currentFont), "ＭＳ 明朝");
}

// A new page clears the rows text touched (the layer's colour and its
// coverage), however far apart, and the whole layer once it was marked whole
// (as the system menu does when it puts a page back).
TEST(TextWindowShowHide, ANewPageClearsEveryRowTextTouched) {
  Window w(std::string(kSmallWindow) + "puttext \"国/\"\nlocate 3,2\nputtext \"国/\"\ntextclear\n");
  w.runTo("textclear");
  ASSERT_TRUE(w.inked(4, 4, 10, 10));
  ASSERT_TRUE(w.inked(34, 28, 10, 10));
  w.run();
  ScreenSurfaces& screen = w.e().screen;
  const std::vector<uint8_t> blank(screen.textLayer.bitmap.pixels.size(), 0);
  EXPECT_EQ(screen.textLayer.bitmap.pixels, blank);
  EXPECT_FALSE(w.inked(0, 0, 64, 48));

  for (size_t at : {size_t(0), screen.textCoverage.size() / 2, screen.textCoverage.size() - 1}) {
    screen.textCoverage[at] = 200;
    screen.textLayer.bitmap.pixels[3 * at] = 77;
  }
  MarkTextLayerInked(screen, 0, INT32_MAX);
  ClearTextLayer(w.e());
  EXPECT_EQ(screen.textLayer.bitmap.pixels, blank);
  EXPECT_FALSE(w.inked(0, 0, 64, 48));
}

// The window dims what lies under it; with windowback, sprites at or below
// humanz are drawn over it instead.
TEST(TextWindowCompose, WindowBackPutsLowSpritesAboveTheWindow) {
  for (int windowBack : {0, 1}) {
    Window w(std::string(kSmallWindow) + "texton\n");
    w.run();
    Engine& e = w.e();
    e.textWindow.windowBack = windowBack;
    e.scene.humanZ = 10;
    for (int n : {5, 20}) {
      SpriteSlot& s = e.scene.sprites[size_t(n)];
      s.tag.assign("sprite");
      s.visible = 1;
      s.x = n == 5 ? 10 : 30;
      s.y = 10;
      CreateSurface(s.surface, 4, 4);
      FillSurface(s.surface, 0xE0E0E0);
    }
    Compose(e, nullptr);
    const uint32_t dimmed = Tint(0xE0E0E0, 0x999999);
    EXPECT_EQ(PixelAt(e.screen.work, 31, 11), dimmed) << windowBack; // sprite 20 is always under the window
    EXPECT_EQ(PixelAt(e.screen.work, 11, 11), windowBack ? 0xE0E0E0u : dimmed) << windowBack;
  }
}

TEST(TextWindowReset, DefaultsAfterAGameReset) {
  Window w(std::string(kSmallWindow) + "puttext \"国/\"\n");
  w.run();
  Engine& e = w.e();
  e.textWindow.windowBack = 1;
  ResetTextDefaults(e);
  const TextWindow& t = e.textWindow;
  EXPECT_EQ((std::array{t.textX, t.textY, t.columns, t.rows, t.glyphW, t.glyphH, t.pitchX, t.pitchY, t.speed,
                        t.bold, t.shadow, t.windowColour, t.winX1, t.winY1, t.winX2, t.winY2}),
            (std::array{8, 16, 23, 16, 26, 26, 26, 28, 20, 1, 1, 0x999999, 0, 0, 64, 48}));
  EXPECT_EQ((std::array{t.shown, t.inComposition, t.eraseOnEffect, t.textMode, t.windowBack}),
            (std::array{0, 0, 1, 1, 1}));
  EXPECT_EQ(TextColour(t), 0xFFFFFFu);
  EXPECT_FALSE(w.inked(0, 0, 64, 48));
}

} // namespace
