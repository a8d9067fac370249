// LoadPicture: where pictures are found, how they are decoded, what the tag
// does to the surface, and every specified load error.
#include "graphics/picture_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/archives.h"
#include "graphics/bmp.h"
#include "graphics_helpers.h"
#include "jpeg_helpers.h"
#include "tools/archive_tool.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace fs = std::filesystem;

namespace {

// Built from the iterators, so zero bytes inside the picture data are kept.
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Red steps by 40 per column and green by 60 per row, both wrapping at 256, so neighbours differ
// and a swapped axis or channel shows: pixel (2, 1) is 0x503C11.
uint32_t Colour(int x, int y) { return uint32_t((x * 40) & 255) << 16 | uint32_t((y * 60) & 255) << 8 | 0x11u; }

// An 8-bit BMP of w x h with a 4-entry palette; pixel (x, y) has index (x + y) % 4.
std::string EightBitBmp(int w, int h) {
  Surface s;
  CreateSurface(s, w, h, 8);
  s.bitmap.infoHeader.clrUsed = 4;
  uint8_t* palette = PaletteOf(s.bitmap);
  const uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x2040C0};
  // Palette entries are four bytes in the order blue, green, red, unused; 0x2040C0 is stored as C0
  // 40 20.
  for (int i = 0; i < 4; ++i) {
    palette[4 * i] = colours[i] & 0xFF;
    palette[4 * i + 1] = (colours[i] >> 8) & 0xFF;
    palette[4 * i + 2] = (colours[i] >> 16) & 0xFF;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) RowOf(s.bitmap, y)[x] = uint8_t((x + y) % 4);
  std::vector<uint8_t> bytes;
  SaveBmpMemory(s.bitmap, bytes);
  return Str(bytes);
}

// Decodes the expected picture so that tests can compare decoded pixels instead of file bytes. A
// failed decode is recorded but does not stop the test, and the bitmap is returned as the decoder
// left it.
DibBitmap BitmapOf(const std::string& bmp) {
  DibBitmap b;
  EXPECT_TRUE(LoadBmpMemory(b, reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  return b;
}

// JPEG is lossy, so each channel may be off by up to 6: 0xFA0000 still counts as 0xFF0000,
// 0xF80000 does not. The bits above the low 24 are ignored.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 6) return false;
  return true;
}

// A game folder and an engine that reads from it. The member order matters: engine is a reference
// into harness, so harness has to be built first. Names are appended to path() without a
// separator.
struct LoadGame {
  GameFolder game;
  ScriptHarness harness{"*define\ngame\n"};
  Engine& engine = *harness.engine;
  LoadGame() {
    engine.life.gameFolder = game.path();
    // The temporary folder lies inside the game folder but holds nothing at first, so whatever
    // leftInTemp finds there was left behind by a load.
    engine.life.tempFolder = game.path() + "tmp/";
    fs::create_directories(engine.life.tempFolder);
  }
  // The tag is UTF-8, converted to CP932 as a script holds it.
  PictureLoad load(Surface& s, const std::string& tag) { return LoadPicture(engine, s, Sjis(tag)); }
  // The names come in directory order, which is unspecified; compare them only as a set or for
  // emptiness.
  std::vector<std::string> leftInTemp() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(engine.life.tempFolder))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

// One surface is loaded again and again in the second half, so each check of a default value also
// shows that the previous tag's setting is gone.
TEST(LoadPicture, LooseFilesInAnyLetterCaseWithTheTagsAttributes) {
  LoadGame g;
  const std::string bmp = MakeBmp24(6, 2, Colour);
  g.game.write("CG/Sky01.BMP", bmp);
  g.game.write("ABC.BMP", bmp);
  const DibBitmap expected = BitmapOf(bmp);
  // Moves the clock away from 0; otherwise a step time of 0 (tag without options) could not be
  // told from one set to the current time (tag with a cell part).
  g.engine.platform.sleep(1234);
  for (const char* tag : {"cg/sky01.bmp", "Cg\\SKY01.bmp", "abc.bmp", "ABC.BMP"}) {
    Surface s;
    EXPECT_EQ(g.load(s, tag), PictureLoad::Loaded) << tag;
    ASSERT_TRUE(HasPicture(s)) << tag;
    EXPECT_EQ(s.bitmap.pixels, expected.pixels) << tag;
    EXPECT_EQ(s.tag.view(), tag);
    EXPECT_EQ(s.mode, kModeLeftUp) << "the default transparency mode is leftup";
    EXPECT_EQ(s.stepTime, 0u);
  }

  Surface s;
  // Values that no fresh load gives, so that the reset below is visible.
  s.opacity = 77;
  s.cell = 4;
  ASSERT_EQ(g.load(s, ":a/3,100,1;cg/sky01.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.mode, kModeAlpha);
  EXPECT_EQ(s.cellCount, 3);
  EXPECT_EQ(s.stepInterval, 100);
  EXPECT_EQ(s.loopMode, kLoopStop);
  EXPECT_EQ(s.stepTime, g.engine.platform.now());
  EXPECT_EQ(s.opacity, -1);  // a new load resets the attributes
  EXPECT_EQ(s.cell, 0);
  // The picture is 6 wide: three cells of 2, and in alpha mode the right half of each cell is its
  // mask, which leaves 1 column to show.
  EXPECT_EQ(DisplayWidth(s), 1);

  ASSERT_EQ(g.load(s, ":#ff0000;abc.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.mode, kModeKey);
  EXPECT_EQ(s.keyRed, 255);
  EXPECT_EQ(s.keyGreen, 0);
  EXPECT_EQ(s.keyBlue, 0);
  EXPECT_EQ(s.cellCount, 1);
  EXPECT_TRUE(s.cellDurations.empty());

  // Durations in angle brackets set the interval to the kPerCellSteps marker and go into
  // cellDurations, one for each cell.
  ASSERT_EQ(g.load(s, ":c/2,<200,50>,2;abc.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.stepInterval, kPerCellSteps);
  EXPECT_EQ(s.cellDurations, (std::vector<int32_t>{200, 50}));
  EXPECT_EQ(s.loopMode, kLoopBackAndForth);
  // An interval of 0 turns into kNeverStep, and the two durations of the tag before must not
  // survive.
  ASSERT_EQ(g.load(s, ":a/4,0,3;abc.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.stepInterval, kNeverStep);
  EXPECT_TRUE(s.cellDurations.empty());

  // The default mode applies just where the tag names none; the '!' option below still selects the
  // key mode.
  g.engine.pictureLoadSettings.defaultMode = kModeCopy;
  ASSERT_EQ(g.load(s, "abc.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.mode, kModeCopy);
  ASSERT_EQ(g.load(s, ":x;abc.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.mode, kModeCopy) << "an unknown option keeps the default mode";
  ASSERT_EQ(g.load(s, ":!3;abc.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.mode, kModeKey);
  EXPECT_EQ(s.keyIndex, 3);
}

// Loading is skipped when the surface already holds the very same tag. Of the animation state only
// the cell goes back to 0; the opacity, step time and step direction stay as they were.
TEST(LoadPicture, TheSameTagAgainKeepsThePictureAndItsOpacityAndRewindsTheCell) {
  LoadGame g;
  g.game.write("a.bmp", MakeBmp24(4, 2, Colour));
  Surface s;
  ASSERT_EQ(g.load(s, ":a;a.bmp"), PictureLoad::Loaded);
  const std::vector<uint8_t> first = s.bitmap.pixels;
  // Each field gets a value that differs from what a real load would set, so an unwanted reload
  // would show in the checks below.
  s.opacity = 128;
  s.cell = 1;
  s.stepTime = 99;
  s.stepDirection = -1;
  g.game.write("a.bmp", MakeBmp24(4, 2, [](int, int) { return 0xFFFFFFu; }));  // not read again
  EXPECT_EQ(g.load(s, ":a;a.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(s.opacity, 128);
  EXPECT_EQ(s.stepTime, 99u);
  EXPECT_EQ(s.stepDirection, -1);
  EXPECT_EQ(s.bitmap.pixels, first);
  // The tag held by the surface itself may be passed.
  EXPECT_EQ(LoadPicture(g.engine, s, s.tag.view()), PictureLoad::Loaded);
  // The argument of that call pointed into s.tag itself, so the loader has to finish with it
  // before it changes the surface's tag.
  EXPECT_EQ(s.bitmap.pixels, first);
  // Another tag for the same file reloads it.
  ASSERT_EQ(g.load(s, ":c;a.bmp"), PictureLoad::Loaded);
  // The whole tag is compared, not just the file name: ":c" instead of ":a" is enough to reset the
  // opacity and to read the white picture written above.
  EXPECT_EQ(s.opacity, -1);
  EXPECT_EQ(PixelAt(s, 0, 0), 0xFFFFFFu);
}

// Filled by position in the tests, so the order of the fields is part of their meaning:
// Flags{true, false, true} is archive mode with noLoadError.
struct Flags {
  bool archive = false;
  bool jpeg = false;
  bool noLoadError = false;
  bool optional = false;
};

// With a caption, caption and message must both match and result is ignored; with a null caption
// no error may come and result is checked instead.
struct FailureCase {
  const char* what;
  Flags flags;
  std::string tag;  // UTF-8
  bool retry;       // through LoadPictureJpegRetry
  const char* caption;  // nullptr: no error
  const char* message;
  PictureLoad result = PictureLoad::None;  // without an error
};

// Shows which setting silences which failure. noLoadError covers a picture that is not found, but
// not one that is found and cannot be decoded; jpegMode covers both and gives None. A malformed
// tag, a text tag without colour and a mask with cells are errors of their own.
TEST(LoadPicture, EveryFailureWithItsCaptionAndMessage) {
  const Flags none, archive{true}, jpeg{false, true}, noLoad{false, false, true}, optional{false, false, false, true};
  const Flags archiveJpeg{true, true}, archiveNoLoad{true, false, true}, archiveOptional{true, false, false, true};
  // With this pair a missing archive picture depends on its extension: gone.jpg gives None, while
  // gone.bmp gives the placeholder. With archiveOptional or archiveJpeg both extensions behave
  // alike.
  const Flags archiveOptionalJpeg{true, true, false, true};
  const std::vector<FailureCase> cases = {
      {"malformed cell part", none, ":l/3,100;pic.bmp", false, "タグエラー", "タグの指定がおかしいです。"},
      {"no ';'", none, ":apic.bmp", false, "タグエラー", "タグの指定がおかしいです。"},
      {"no cell", none, ":a/0,1,0;pic.bmp", false, "タグエラー", "タグの指定がおかしいです。"},
      {":s without colour", none, ":sテキスト", false, "エラー", "画像タグ:sの次は色指定#rrggbbです。"},
      {":m with cells", none, ":mpic.bmp/2,10,0;pic.bmp", false, "エラー",
       "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。"},
      {"jpg not in the archives", archive, "gone.jpg", false, "エラー",
       "ORVアーカイブからファイルgone.jpgがみつかりません"},
      {"bmp not in the archives", archive, "絵/gone.bmp", false, "エラー",
       "ORVアーカイブからファイル絵/gone.bmpがみつかりません"},
      {"jpg not in the archives, JPEG mode", archiveJpeg, "gone.jpg", false, nullptr, nullptr, PictureLoad::None},
      {"bmp not in the archives, JPEG mode", archiveJpeg, "gone.bmp", false, nullptr, nullptr, PictureLoad::None},
      {"jpg not in the archives, noloaderror", archiveNoLoad, "gone.jpg", false, nullptr, nullptr,
       PictureLoad::None},
      {"bmp not in the archives, noloaderror", archiveNoLoad, "gone.bmp", false, nullptr, nullptr,
       PictureLoad::None},
      {"jpg not in the archives, optional", archiveOptional, "gone.jpg", false, nullptr, nullptr,
       PictureLoad::Placeholder},
      {"bmp not in the archives, optional", archiveOptional, "gone.bmp", false, nullptr, nullptr,
       PictureLoad::Placeholder},
      {"jpg not in the archives, optional in JPEG mode", archiveOptionalJpeg, "gone.jpg", false, nullptr, nullptr,
       PictureLoad::None},
      {"bmp not in the archives, optional in JPEG mode", archiveOptionalJpeg, "gone.bmp", false, nullptr,
       nullptr, PictureLoad::Placeholder},
      {"other names in archive mode go to ReadResource", archive, "gone.png", false, "ロードエラー",
       "ファイルgone.pngを開けません。"},
      {"not on disk, not extractable", none, "画像.bmp", false, "ロードエラー", "ファイル画像.bmpを開けません。"},
      {"not on disk, optional", optional, "gone.bmp", false, nullptr, nullptr, PictureLoad::Placeholder},
      {"not on disk, JPEG mode", jpeg, "gone.bmp", false, nullptr, nullptr, PictureLoad::None},
      {"not on disk, noloaderror", noLoad, "gone.bmp", false, nullptr, nullptr, PictureLoad::None},
      {"no decoder", none, "pic.xyz", false, "ロードエラー", "ファイルpic.xyzを開けません。"},
      {"no decoder, JPEG mode", jpeg, "pic.xyz", false, nullptr, nullptr, PictureLoad::None},
      {"no decoder, noloaderror: still no picture", noLoad, "pic.xyz", false, "エラー", "ロード失敗!"},
      {"uncompressed BMP entry", archive, "plain.bmp", false, "エラー", "BMPが圧縮されていません"},
      {"still no picture", none, "bad.bmp", false, "エラー", "ロード失敗!"},
      {"still no picture, noloaderror", noLoad, "bad.bmp", false, "エラー", "ロード失敗!"},
      {"still no picture, JPEG mode", jpeg, "bad.bmp", false, nullptr, nullptr, PictureLoad::None},
      {"JPEG-mode retry fails", jpeg, "cg.bmp", true, "ロードエラー(JPEGMODE)", "cg.jpg"},
      {"JPEG-mode retry fails, with options", jpeg, ":a/2,10,0;bg/cg.bmp", true, "ロードエラー(JPEGMODE)",
       ":a/2,10,0;bg/cg.jpg"},
      {"JPEG-mode retry of a mask fails", jpeg, ":mmask.bmp;pic.bmp", false, "ロードエラー(JPEGMODE)",
       "mask.jpg"},
      {"without JPEG mode no retry", none, "cg.bmp", true, "ロードエラー", "ファイルcg.bmpを開けません。"},
  };
  for (const FailureCase& c : cases) {
    // A new folder and engine for each case, so neither files nor settings carry over to the next
    // one.
    LoadGame g;
    g.game.write("pic.bmp", MakeBmp24(2, 2, Colour));
    // A valid BMP under an unknown extension: the decoder is chosen by the name, so the good
    // content does not help.
    g.game.write("pic.xyz", MakeBmp24(2, 2, Colour));
    // Has the BMP signature but no usable header, so the file is found and opened and then fails
    // in the decoder.
    g.game.write("bad.bmp", "BM not a picture at all");
    // A BMP stored with kind 0, that is without compression, which archive mode refuses with an
    // error of its own.
    g.game.write("arc.orv", BuildArchiveBytes({{"plain.bmp", 0, MakeBmp24(2, 2, Colour)}}));
    PictureLoadSettings& settings = g.engine.pictureLoadSettings;
    g.engine.archives.mode = c.flags.archive;
    settings.jpegMode = c.flags.jpeg;
    settings.noLoadError = c.flags.noLoadError;
    settings.optionalPicture = c.flags.optional;
    Surface s;
    // No case expects Loaded, so a result that was never assigned cannot pass for a correct one.
    PictureLoad result = PictureLoad::Loaded;
    const ScriptError e = g.harness.expectError([&] {
      result = c.retry ? LoadPictureJpegRetry(g.engine, s, Sjis(c.tag)) : LoadPicture(g.engine, s, Sjis(c.tag));
    });
    if (c.caption) {
      EXPECT_EQ(Utf8(e.caption), c.caption) << c.what;
      EXPECT_EQ(Utf8(ErrorText(e)), c.message) << c.what;
      // When the call ends in an error, result keeps its starting value, so the checks below do
      // not apply.
      continue;
    }
    // expectError hands back this caption when the call raised nothing; the unexpected error is
    // printed if there was one.
    EXPECT_EQ(e.caption, "<no error>") << c.what << ": " << Utf8(e.caption) << " " << Utf8(ErrorText(e));
    EXPECT_EQ(result, c.result) << c.what;
    // The placeholder is a black 24-bit picture of 2 x 2 pixels, whatever was asked for.
    if (c.result == PictureLoad::Placeholder) {
      EXPECT_EQ(s.bitmap.width, 2) << c.what;
      EXPECT_EQ(s.bitmap.height, 2) << c.what;
      EXPECT_EQ(s.bitmap.bitCount, 24) << c.what;
      EXPECT_EQ(Pixels(s), (std::vector<std::vector<uint32_t>>{{0, 0}, {0, 0}})) << c.what;
    } else {
      EXPECT_FALSE(HasPicture(s)) << c.what;
    }
  }
}

// The letters after the last dot are replaced one by one: b by j, m by p, p by g, keeping upper or
// lower case. The retry of a failed load uses the tag made here.
TEST(LoadPicture, TheJpegModeRetryTag) {
  EXPECT_EQ(JpegRetryTag("cg.bmp"), "cg.jpg");
  // The dot in the folder name is not taken for the extension, and the options before the ';' stay
  // untouched.
  EXPECT_EQ(JpegRetryTag(":a;dir.x/CG.BMP"), ":a;dir.x/CG.JPG");
  EXPECT_EQ(JpegRetryTag("a.b.bmp"), "a.b.jpg");
  EXPECT_EQ(JpegRetryTag("x.bp"), "x.jg");  // each letter on its own
  EXPECT_EQ(JpegRetryTag("x.mp"), "x.pg");
  EXPECT_EQ(JpegRetryTag("x.png"), "x.gng");
  // An extension that is already jpg comes back unchanged, although the 'p' of png above turned
  // into 'g'.
  EXPECT_EQ(JpegRetryTag("x.jpg"), "x.jpg");
  // Without a dot, or with nothing after it, there is nothing to replace.
  EXPECT_EQ(JpegRetryTag("none"), "none");
  EXPECT_EQ(JpegRetryTag("x."), "x.");
}

TEST(LoadPicture, JpegModeFallsBackToTheJpegQuietly) {
  LoadGame g;
  g.engine.pictureLoadSettings.jpegMode = true;
  // Both halves have the same colour, so no edge disturbs the pixel that is compared.
  g.game.write("cg.jpg", Str(EncodeJpeg(8, 8, false, 0xFF0000, 0xFF0000)));
  g.game.write("BG.JPG", Str(EncodeJpeg(8, 8, false, 0x0000FF, 0x0000FF)));
  Surface s;
  const ScriptError e = g.harness.expectError([&] {
    EXPECT_EQ(LoadPictureJpegRetry(g.engine, s, ":c;cg.bmp"), PictureLoad::Loaded);
  });
  EXPECT_EQ(e.caption, "<no error>") << Utf8(ErrorText(e));
  ASSERT_TRUE(HasPicture(s));
  // The surface keeps the tag that succeeded, not the one asked for, while the ":c" option still
  // takes effect.
  EXPECT_EQ(s.tag.view(), ":c;cg.jpg");
  EXPECT_EQ(s.mode, kModeCopy);
  EXPECT_TRUE(Near(PixelAt(s, 3, 3), 0xFF0000));
  // BG.BMP becomes BG.JPG, as the retry keeps the letter case.
  ASSERT_EQ(LoadPictureJpegRetry(g.engine, s, "BG.BMP"), PictureLoad::Loaded);
  EXPECT_TRUE(Near(PixelAt(s, 3, 3), 0x0000FF));

  // From the archives: the ".bmp" name is not there, the ".jpg" one is.
  LoadGame a;
  a.engine.pictureLoadSettings.jpegMode = true;
  a.engine.archives.mode = true;
  // The entry is named with a backslash and small letters and is asked for as CG/EV, so the lookup
  // must ignore both differences.
  a.game.write("arc.orv", BuildArchiveBytes({{"cg\\ev.jpg", 0, Str(EncodeJpeg(4, 4, false, 0x00FF00, 0x00FF00))}}));
  Surface t;
  ASSERT_EQ(LoadPictureJpegRetry(a.engine, t, "CG/EV.bmp"), PictureLoad::Loaded);
  EXPECT_TRUE(Near(PixelAt(t, 1, 1), 0x00FF00));
}

TEST(LoadPicture, JpegColourAndGreyscale) {
  LoadGame g;
  // The halves meet at x = 8, where JPEG's reduced colour resolution can mix them; columns 1 and
  // 14, checked below, are well away from there.
  g.game.write("colour.jpg", Str(EncodeJpeg(16, 8, false, 0xFF0000, 0x0000FF)));
  // Ten bytes a row are padded to twelve in an 8-bit bitmap, so the check of the last pixel (9, 2)
  // also covers the row stride.
  g.game.write("grey.JPEG", Str(EncodeJpeg(10, 3, true, 0x20, 0xE0)));
  Surface colour, grey;
  ASSERT_EQ(g.load(colour, "colour.jpg"), PictureLoad::Loaded);
  EXPECT_EQ(colour.bitmap.bitCount, 24);
  EXPECT_EQ(colour.bitmap.width, 16);
  EXPECT_EQ(colour.bitmap.height, 8);
  EXPECT_TRUE(Near(PixelAt(colour, 1, 0), 0xFF0000)) << std::hex << PixelAt(colour, 1, 0);
  EXPECT_TRUE(Near(PixelAt(colour, 14, 7), 0x0000FF)) << std::hex << PixelAt(colour, 14, 7);

  ASSERT_EQ(g.load(grey, "grey.JPEG"), PictureLoad::Loaded);
  EXPECT_EQ(grey.bitmap.bitCount, 8);
  EXPECT_EQ(grey.bitmap.paletteCount, 256);
  const uint8_t* palette = PaletteOf(grey.bitmap);
  // Each entry is the grey of its own index, which lets the decoded brightness serve directly as
  // the pixel's index: 0x20 shows as 0x202020.
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(palette[4 * i], i);
    ASSERT_EQ(palette[4 * i + 1], i);
    ASSERT_EQ(palette[4 * i + 2], i);
  }
  EXPECT_TRUE(Near(PixelAt(grey, 0, 0), 0x202020)) << std::hex << PixelAt(grey, 0, 0);
  EXPECT_TRUE(Near(PixelAt(grey, 9, 2), 0xE0E0E0)) << std::hex << PixelAt(grey, 9, 2);
}

TEST(LoadPicture, SpbFiles) {
  LoadGame g;
  const std::string bmp = MakeBmp24(5, 7, Colour);
  // SPB loses nothing, so unlike the JPEG tests this one can demand equal bytes.
  g.game.write("pic.SPB", Str(EncodeSpb(BitmapOf(bmp))));
  Surface s;
  ASSERT_EQ(g.load(s, ":a;pic.spb"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.pixels, BitmapOf(bmp).pixels);
}

TEST(LoadPicture, FromAnArchiveBuiltByTheArchiveTool) {
  // The sources live in a folder of their own; in the game folder they would be found as loose
  // files and the archive would not be read.
  GameFolder source;
  // x + y is at most 38, so the blue byte ends at 0x56 and never carries into green.
  const std::string smooth = MakeBmp24(24, 16, [](int x, int y) { return 0x102030u + uint32_t(x + y); });
  const std::string eight = EightBitBmp(7, 5);
  const std::string photo = Str(EncodeJpeg(16, 16, false, 0x00FF00, 0xFF00FF));
  source.write("cg/smooth.bmp", smooth);
  source.write("cg/eight.bmp", eight);
  source.write("cg/photo.jpg", photo);
  LoadGame g;
  const ToolResult packed = CreateArchive(g.game.path() + "arc.orv", source.path(), PackOptions{});
  ASSERT_TRUE(packed.ok) << packed.message;
  g.engine.archives.mode = true;

  // The tool picks the packing by content: 24-bit BMP as SPB, 8-bit BMP as LZSS, JPEG stored as it
  // is. The kinds are checked first so that each load below is known to go through a different
  // decoder.
  const std::pair<const char*, uint8_t> kinds[] = {
      {"cg/smooth.bmp", kArchiveSpb}, {"cg/eight.bmp", kArchiveLzss}, {"cg/photo.jpg", kArchiveStored}};
  for (const auto& [name, kind] : kinds) {
    ArchiveEntry entry;
    ASSERT_TRUE(FindArchiveEntry(g.engine, name, entry)) << name;
    EXPECT_EQ(entry.kind, kind) << name;
  }
  Surface s;
  ASSERT_EQ(g.load(s, ":l;CG\\Smooth.BMP"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.pixels, BitmapOf(smooth).pixels);
  EXPECT_EQ(s.mode, kModeLeftUp);
  ASSERT_EQ(g.load(s, "cg/eight.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.bitCount, 8);
  Surface original;
  original.bitmap = BitmapOf(eight);
  // Compared as colours looked up in the palette, not as raw bytes.
  EXPECT_EQ(Pixels(s), Pixels(original));
  // Pixel (2, 0) has index 2, the third palette entry.
  EXPECT_EQ(PixelAt(s, 2, 0), 0x00FF00u);
  ASSERT_EQ(g.load(s, "cg/photo.jpg"), PictureLoad::Loaded);
  EXPECT_TRUE(Near(PixelAt(s, 2, 2), 0x00FF00));
  EXPECT_TRUE(Near(PixelAt(s, 13, 13), 0xFF00FF));
  EXPECT_TRUE(g.leftInTemp().empty());

  // A loose file wins over the archive.
  g.game.write("cg/smooth.bmp", MakeBmp24(3, 3, [](int, int) { return 0xABCDEFu; }));
  ASSERT_EQ(g.load(s, "cg/smooth.bmp"), PictureLoad::Loaded);
  // The surface last held cg/photo.jpg, so this load was not skipped as a repeated tag.
  EXPECT_EQ(PixelAt(s, 1, 1), 0xABCDEFu);
}

TEST(LoadPicture, ResourcesFromArchivePluginsAreExtractedAndDeletedAfterUse) {
  LoadGame g;
  const std::string bmp = MakeBmp24(3, 2, Colour);
  // These BMP entries are stored uncompressed. That is an error in archive mode, but archives.mode
  // is not set here, and the plug-in route takes them.
  g.game.write("data.pak", BuildArchiveBytes({{"cg\\x.bmp", 0, bmp},
                                              {"cg\\photo.jpg", 0, Str(EncodeJpeg(4, 4, true, 0x80, 0x80))},
                                              {"bad.bmp", 0, "BM too short"}},
                                             true));
  // Each plug-in entry is the archive's name, a '|' and the library that reads it.
  g.engine.archives.plugins = {"data.pak|orvunarc.dll"};
  Surface s;
  ASSERT_EQ(g.load(s, "cg/X.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.pixels, BitmapOf(bmp).pixels);
  EXPECT_TRUE(g.leftInTemp().empty());
  ASSERT_EQ(g.load(s, "cg/photo.jpg"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.bitCount, 8);
  EXPECT_TRUE(g.leftInTemp().empty());
  const ScriptError e = g.harness.expectError([&] { g.load(s, "bad.bmp"); });
  EXPECT_EQ(Utf8(ErrorText(e)), "ロード失敗!");
  EXPECT_TRUE(g.leftInTemp().empty()) << "also deleted when the load ends in an error";
}

TEST(LoadPicture, PicturePlugins) {
  LoadGame g;
  fs::create_directories(g.game.path() + "plug");
  // The library is copied as testpic.so while the setting below asks for plug\testpic.dll, so the
  // loader has to translate both the separator and the extension.
  fs::copy_file(ORVN_TEST_PICTURE_PLUGIN, g.game.path() + "plug/testpic.so");
  const std::string log = g.game.path() + "plugin.log";
  // Must be set before the first load, as the plug-in writes the log checked at the end.
  setenv("ORVN_TEST_PLUGIN_LOG", log.c_str(), 1);
  // Here an entry is the library, a '|' and the extension it serves; for a .tst file the first one
  // does not match and must be passed over.
  g.engine.pictureLoadSettings.plugins = {"other.dll|png", "plug\\testpic.dll|tst"};
  // The test plug-in's own text format: bits per pixel, width, height, then the fill, here 24-bit,
  // 3 x 2 and 0xFF8000.
  g.game.write("a.tst", "24 3 2 ff8000");
  g.game.write("b.TST", "8 2 2 1");
  g.game.write("c.tst", "nothing this plug-in knows");
  g.game.write("d.tst", "LIE 64 64");

  Surface s;
  ASSERT_EQ(g.load(s, ":c;a.tst"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.bitCount, 24);
  EXPECT_EQ(Pixels(s), (std::vector<std::vector<uint32_t>>{{0xFF8000, 0xFF8000, 0xFF8000},
                                                            {0xFF8000, 0xFF8000, 0xFF8000}}));
  ASSERT_EQ(g.load(s, "b.tst"), PictureLoad::Loaded);
  EXPECT_EQ(s.bitmap.bitCount, 8);
  EXPECT_EQ(s.bitmap.infoHeader.clrUsed, 2u);
  EXPECT_EQ(PixelAt(s, 1, 1), 0x336699u);
  // A plug-in was found for the extension, so the failure is the general one for a picture that
  // gave no result, not the one for a file that cannot be opened.
  for (const char* broken : {"c.tst", "d.tst"}) {
    const ScriptError e = g.harness.expectError([&] { g.load(s, broken); });
    EXPECT_EQ(Utf8(e.caption), "エラー") << broken;
    EXPECT_EQ(Utf8(ErrorText(e)), "ロード失敗!") << broken;
  }
  // The environment belongs to the whole process; left set, it would reach later tests too.
  unsetenv("ORVN_TEST_PLUGIN_LOG");
  std::ifstream in(log);
  std::string first;
  std::getline(in, first);
  // The first line belongs to a.tst, the first picture loaded, and shows that the plug-in was
  // given the full path.
  EXPECT_EQ(first, "picture " + g.game.path() + "a.tst 0 0 nocallback 0");

  // Without the library the plug-in gives no picture.
  LoadGame h;
  h.engine.pictureLoadSettings.plugins = {"missing.dll|tst"};
  h.game.write("a.tst", "24 3 2 ff8000");
  const ScriptError e = h.harness.expectError([&] { h.load(s, "a.tst"); });
  // A missing library ends in the same error as a plug-in that gives no picture.
  EXPECT_EQ(Utf8(ErrorText(e)), "ロード失敗!");
}

TEST(LoadPicture, AMaskFileIsJoinedIntoOneAlphaPicture) {
  LoadGame g;
  g.game.write("pic.bmp", MakeBmp24(3, 2, Colour));
  // One column and one row larger than the picture, so the surplus has to be dropped. The grey is
  // 10x + 50y, at most 130, so it fits a byte: pixel (2, 1) is 70, or 0x464646.
  g.game.write("mask.bmp", MakeBmp24(4, 3, [](int x, int y) { return 0x010101u * uint32_t(10 * x + 50 * y); }));
  Surface s;
  ASSERT_EQ(g.load(s, ":mmask.bmp;pic.bmp"), PictureLoad::Loaded);
  EXPECT_EQ(s.mode, kModeAlpha);
  EXPECT_EQ(s.cellCount, 1);
  // The picture takes the left 3 columns and the mask the right 3, the layout that alpha mode
  // expects; hence DisplayWidth is half the width.
  ASSERT_EQ(s.bitmap.width, 6);
  ASSERT_EQ(s.bitmap.height, 2);
  EXPECT_EQ(DisplayWidth(s), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(PixelAt(s, x, y), Colour(x, y)) << x << "," << y;
      EXPECT_EQ(PixelAt(s, 3 + x, y), 0x010101u * uint32_t(10 * x + 50 * y)) << x << "," << y;
    }
  // A smaller mask leaves the rest of the right half black (opaque).
  g.game.write("small.bmp", MakeBmp24(1, 1, [](int, int) { return 0xFFFFFFu; }));
  ASSERT_EQ(g.load(s, ":msmall.bmp;pic.bmp"), PictureLoad::Loaded);
  // Only (3, 0), the first pixel of the right half, is covered by the 1 x 1 mask; its neighbours
  // to the right and below must be black.
  EXPECT_EQ(PixelAt(s, 3, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(s, 4, 0), 0u);
  EXPECT_EQ(PixelAt(s, 3, 1), 0u);

  // In JPEG mode the mask falls back to ".jpg" too.
  g.engine.pictureLoadSettings.jpegMode = true;
  g.game.write("m2.jpg", Str(EncodeJpeg(3, 2, true, 0xFF, 0xFF)));
  // The first 'm' is the option, so the mask is m2.bmp; it does not exist, and m2.jpg is taken
  // instead.
  ASSERT_EQ(g.load(s, ":mm2.bmp;pic.bmp"), PictureLoad::Loaded);
  // Column 4 lies in the right half, so this reads the mask and not the picture.
  EXPECT_TRUE(Near(PixelAt(s, 4, 1), 0xFFFFFF));
}

TEST(LoadPicture, NamesGoIntoTheFileLogWhenItIsOn) {
  LoadGame g;
  g.game.write("cg/a.bmp", MakeBmp24(2, 2, Colour));
  g.game.write("mask.bmp", MakeBmp24(2, 2, Colour));
  Surface s;
  ASSERT_EQ(g.load(s, "cg/a.bmp"), PictureLoad::Loaded);
  EXPECT_TRUE(g.engine.logs.fileLog.entries.empty());
  g.engine.logs.fileLogOn = true;
  // Both names of the tag are logged, the mask's and the picture's.
  ASSERT_EQ(g.load(s, ":mmask.bmp;cg/a.bmp"), PictureLoad::Loaded);
  // The same file in other letters adds no second entry, because names are stored in capitals with
  // backslashes.
  ASSERT_EQ(g.load(s, ":a;cg/A.bmp"), PictureLoad::Loaded);
  // A text picture reads no file and so adds nothing.
  ASSERT_EQ(g.load(s, ":s#ffffffab"), PictureLoad::Loaded);
  EXPECT_EQ(g.engine.logs.fileLog.entries, (std::vector<std::string>{"CG\\A.BMP", "MASK.BMP"}));
  // The lookup has to bring its argument to the stored form as well, or the small letters and the
  // '/' would not match.
  EXPECT_TRUE(IsInList(g.engine.logs.fileLog, "cg/a.bmp"));
}

TEST(LoadPicture, DamagedDataEndsInTheLoadFailure) {
  const std::string bmp = MakeBmp24(9, 7, Colour);
  const std::string jpeg = Str(EncodeJpeg(16, 16, false, 0x123456, 0x654321));
  const std::string spb = Str(EncodeSpb(BitmapOf(bmp)));
  for (const bool jpegMode : {false, true}) {
    LoadGame g;
    g.engine.pictureLoadSettings.jpegMode = jpegMode;
    // A single missing byte is enough: the picture must be refused, not shown with an incomplete
    // row.
    g.game.write("cut.bmp", bmp.substr(0, bmp.size() - 1));
    g.game.write("cut.jpg", jpeg.substr(0, jpeg.size() / 3));
    g.game.write("cut.spb", spb.substr(0, spb.size() / 2));
    g.game.write("empty.jpg", "");
    // Ends inside the header: 14 bytes of file header and only 6 of the info header.
    g.game.write("header.bmp", bmp.substr(0, 20));
    for (const char* name : {"cut.bmp", "cut.jpg", "cut.spb", "empty.jpg", "header.bmp"}) {
      Surface s;
      const ScriptError e = g.harness.expectError([&] { g.load(s, name); });
      // JPEG mode raises no error for damaged data, so the empty surface checked below is the only
      // sign of the failure.
      if (jpegMode) {
        EXPECT_EQ(e.caption, "<no error>") << name;
      } else {
        EXPECT_EQ(Utf8(e.caption), "エラー") << name;
        EXPECT_EQ(Utf8(ErrorText(e)), "ロード失敗!") << name;
      }
      EXPECT_FALSE(HasPicture(s)) << name;
    }
  }
}

TEST(LoadPicture, DamagedArchivesEndOnlyInTheSpecifiedErrors) {
  const std::string bmp = MakeBmp24(11, 6, Colour);
  const auto lzss = CompressLzss(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
  // One entry of each kind: 1 is SPB, 2 is LZSS and 0 is stored. The LZSS entry also carries its
  // unpacked size.
  const std::string good = BuildArchiveBytes({{"a.bmp", 1, Str(EncodeSpb(BitmapOf(bmp)))},
                                              {"b.bmp", 2, Str(lzss), int64_t(bmp.size())},
                                              {"c.jpg", 0, Str(EncodeJpeg(8, 8, false, 0xFF, 0xFF00))}});
  // Damage can hit a name (not found), a kind (a BMP that counts as uncompressed) or the data
  // (load failure). Any other error text fails the test.
  const std::set<std::string> allowed = {
      "エラー|ロード失敗!", "エラー|BMPが圧縮されていません", "エラー|ORVアーカイブからファイルa.bmpがみつかりません",
      "エラー|ORVアーカイブからファイルb.bmpがみつかりません",
      "エラー|ORVアーカイブからファイルc.jpgがみつかりません"};
  // A fixed seed makes the damage the same in every run, so a failing round can be repeated.
  std::mt19937 random(77);
  LoadGame g;
  g.engine.archives.mode = true;
  int errors = 0, pictures = 0;
  for (int round = 0; round < 300; ++round) {
    std::string damaged = good;
    // Odd rounds also cut the archive to a random length, which may be 0; hence the check for an
    // empty string in the loop below.
    if (round % 2) damaged.resize(random() % damaged.size());
    // Overwrites one to six random bytes; one of them may happen to get its old value, so a round
    // can leave an entry readable.
    for (int i = 0, n = 1 + int(random() % 6); i < n && !damaged.empty(); ++i)
      damaged[random() % damaged.size()] = char(random());
    g.game.write("arc.orv", damaged);
    // Rewrites can follow each other within one tick of the file clock. Adding the round in
    // seconds gives each one a later time, so that an index remembered by file time cannot hide
    // the new bytes.
    fs::last_write_time(g.game.path() + "arc.orv", fs::file_time_type::clock::now() + std::chrono::seconds(round));
    for (const char* name : {"a.bmp", "b.bmp", "c.jpg"}) {
      Surface s;
      try {
        if (g.load(s, name) == PictureLoad::Loaded) ++pictures;
        // A load that ends without an error, even on damaged data, must leave a pixel buffer of
        // exactly the size its header states.
        EXPECT_EQ(s.bitmap.pixels.size(), size_t(s.bitmap.imageBytes));
      } catch (const ScriptError& e) {
        ++errors;
        const std::string got = Utf8(e.caption) + "|" + Utf8(ErrorText(e));
        EXPECT_TRUE(allowed.count(got)) << got;
      }
    }
  }
  // Out of 900 loads both outcomes must occur more than 20 times; otherwise the test could pass
  // with damage that broke everything or nothing.
  EXPECT_GT(errors, 20);
  EXPECT_GT(pictures, 20);
}

}  // namespace
