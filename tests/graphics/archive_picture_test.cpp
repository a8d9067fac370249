// Pictures decoded straight from archive entries, and SPB picture files.
#include "graphics/archive_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/bmp.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace {

// Writes archives holding SPB or LZSS coded pictures and compares what DecodeArchivePicture
// returns with the same BMP loaded directly. The fixture supplies an engine in archive mode, and
// entry performs the lookup that must come before a decode. The helpers below it build the source
// pictures and their coded forms. The tests cover whole pictures, refused entries, a stream that
// ends early, and SPB files read without an archive.
struct PictureGame {
  GameFolder game;
  ScriptHarness harness{"*define\ngame\n"};
  Engine& engine = *harness.engine;
  PictureGame() {
    engine.life.gameFolder = game.path();
    engine.archives.mode = true;
  }
  ArchiveEntry entry(const std::string& name) {
    ArchiveEntry e;
    // A fatal assertion cannot be used in a function that returns a value. A failed lookup is
    // therefore only recorded, and the caller goes on with an entry that was not found.
    EXPECT_TRUE(FindArchiveEntry(engine, name, e)) << name;
    return e;
  }
};

// The masks keep each term inside its own byte: x = 7 gives 259, which becomes 3. Neighbouring
// pixels differ, so shifted or swapped rows and columns would show up in a comparison.
uint32_t Colour(int x, int y) {
  return uint32_t((x * 37) & 255) << 16 | uint32_t((y * 11) & 255) << 8 | uint32_t(x ^ y);
}

std::string Coded(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::string Lzss(const std::string& s) {
  return Coded(CompressLzss(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}
DibBitmap BitmapOf(const std::string& bmp) {
  DibBitmap picture;
  EXPECT_TRUE(LoadBmpMemory(picture, reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  return picture;
}

// An 8-bit BMP of 3 x 2 with a 4-entry palette.
std::string EightBitBmp() {
  // 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set below stay
  // zero.
  std::string h(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = char((v >> (8 * i)) & 255);
  };
  // The explicit lengths here and for the pixels are needed because the data contains zero bytes,
  // at which a plain literal would end.
  const std::string palette =
      std::string("\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\x10\x20\x30\x00", 16);
  // Rows are padded to a multiple of four bytes, so three pixels take four bytes and the two rows
  // eight.
  const std::string pixels = std::string("\x00\x01\x02\x00\x03\x02\x01\x00", 8);
  h[0] = 'B';
  h[1] = 'M';
  put32(2, uint32_t(54 + palette.size() + pixels.size()));
  // The pixels start at 54 + 16 = 70, the offset at which the decoding test splits palette from
  // pixels.
  put32(10, uint32_t(54 + palette.size()));
  put32(14, 40);
  put32(18, 3);
  put32(22, 2);
  h[26] = 1;
  h[28] = 8;
  // The number of palette entries. Zero would stand for the full 256 of an 8-bit picture, and the
  // pixels would no longer follow directly after the palette.
  put32(46, 4);
  return h + palette + pixels;
}

TEST(ArchivePicture, SpbAndLzssEntriesDecodeToTheirPictures) {
  PictureGame g;
  const std::string bmp = MakeBmp24(13, 7, Colour);
  const DibBitmap expected = BitmapOf(bmp);
  const std::string eight = EightBitBmp();
  g.game.write("arc.orv",
               BuildArchiveBytes({{"cg\\spb.bmp", 1, Coded(EncodeSpb(expected)), int64_t(bmp.size())},
                                  {"cg\\lzss.bmp", 2, Lzss(bmp), int64_t(bmp.size())},
                                  {"cg\\eight.bmp", 2, Lzss(eight), int64_t(eight.size())}}));
  for (const char* name : {"cg/spb.bmp", "CG/LZSS.BMP"}) {
    DibBitmap picture;
    ASSERT_TRUE(DecodeArchivePicture(g.engine, g.entry(name), picture)) << name;
    EXPECT_TRUE(HasPicture(picture)) << name;  // a whole bitmap with its header block
    EXPECT_EQ(picture.width, 13) << name;
    EXPECT_EQ(picture.height, 7) << name;
    EXPECT_EQ(picture.bitCount, 24) << name;
    EXPECT_EQ(picture.pixels, expected.pixels) << name;
  }
  DibBitmap picture;
  ASSERT_TRUE(DecodeArchivePicture(g.engine, g.entry("cg/eight.bmp"), picture));
  EXPECT_EQ(picture.bitCount, 8);
  EXPECT_EQ(picture.stride, 4);
  ASSERT_TRUE(HasPicture(picture));
  EXPECT_EQ(std::vector<uint8_t>(PaletteOf(picture), PaletteOf(picture) + 16),
            std::vector<uint8_t>(eight.begin() + 54, eight.begin() + 70));
  EXPECT_EQ(picture.pixels, std::vector<uint8_t>(eight.begin() + 70, eight.end()));
}

TEST(ArchivePicture, AnUncompressedEntryIsAnError) {
  PictureGame g;
  g.game.write("arc.orv", BuildArchiveBytes({{"plain.bmp", 0, MakeBmp24(2, 2, Colour)}}));
  const ArchiveEntry entry = g.entry("plain.bmp");
  // The entry is looked up before this call, so the error can only come from the decoding.
  const ScriptError e = g.harness.expectError([&] {
    DibBitmap picture;
    DecodeArchivePicture(g.engine, entry, picture);
  });
  EXPECT_EQ(Utf8(e.caption), "エラー");
  EXPECT_EQ(Utf8(e.message.substr(0, e.message.find('\n'))), "BMPが圧縮されていません");
}

TEST(ArchivePicture, DamagedEntriesGiveNoPicture) {
  const std::string bmp = MakeBmp24(8, 8, Colour);
  const std::string spb = Coded(EncodeSpb(BitmapOf(bmp)));
  const std::string lzss = Lzss(bmp);
  struct Case {
    const char* what;
    FixtureEntry entry;
  };
  // The last two cases isolate one fault each: the text expands correctly to its 20 bytes but is
  // no BMP, and kind 5 carries a valid LZSS stream.
  const std::vector<Case> cases = {
      {"an SPB stream cut short", {"x.bmp", 1, spb.substr(0, spb.size() / 2)}},
      {"an expanded length no stream of that size can reach", {"x.bmp", 2, lzss, int64_t(0x7fffffff)}},
      {"data past the end of the archive", {"x.bmp", 2, lzss, int64_t(bmp.size()), 5000}},
      {"an LZSS entry that is no BMP", {"x.bmp", 2, Lzss("not a picture at all"), 20}},
      {"an unknown kind", {"x.bmp", 5, lzss, int64_t(bmp.size())}},
  };
  for (const Case& c : cases) {
    PictureGame g;
    g.game.write("arc.orv", BuildArchiveBytes({c.entry}));
    DibBitmap picture;
    // The lookup has to succeed even here: the index is intact, and the damage is only noticed
    // when the entry is decoded.
    EXPECT_FALSE(DecodeArchivePicture(g.engine, g.entry("x.bmp"), picture)) << c.what;
    EXPECT_FALSE(HasPicture(picture)) << c.what;
    EXPECT_TRUE(picture.pixels.empty()) << c.what;
  }
}

TEST(ArchivePicture, AnLzssStreamThatEndsEarlyLeavesTheRestOfThePictureBlank) {
  PictureGame g;
  // The byte values run from 1 to 78 and are never zero, so a zero in the decoded pixels can only
  // be a part the stream did not reach.
  const std::string bmp =
      MakeBmp24(8, 8, [](int x, int y) { return 0x010101u * uint32_t(1 + x * 8 + y * 3); });
  const std::string lzss = Lzss(bmp);
  const DibBitmap whole = BitmapOf(bmp);
  // The stream is halved while the expanded length still states the whole size. Unlike an SPB
  // stream cut short, this counts as a success.
  g.game.write("arc.orv",
               BuildArchiveBytes({{"x.bmp", 2, lzss.substr(0, lzss.size() / 2), int64_t(bmp.size())}}));
  DibBitmap picture;
  ASSERT_TRUE(DecodeArchivePicture(g.engine, g.entry("x.bmp"), picture));
  const std::vector<uint8_t>& pixels = picture.pixels;
  ASSERT_EQ(pixels.size(), 8u * 24u);
  EXPECT_EQ(pixels.front(), whole.pixels.front());  // the bottom row came from the stream
  EXPECT_NE(whole.pixels.back(), 0);
  EXPECT_EQ(pixels.back(), 0);  // the top row did not
}

TEST(ArchivePicture, SpbFiles) {
  GameFolder game;
  const DibBitmap expected = BitmapOf(MakeBmp24(5, 9, Colour));
  game.write("pic.spb", Coded(EncodeSpb(expected)));
  DibBitmap picture;
  ASSERT_TRUE(DecodeSpbFile(game.path() + "pic.spb", picture));
  EXPECT_TRUE(HasPicture(picture));
  // The block is the 40-byte info header alone, since a 24-bit picture has no palette.
  EXPECT_EQ(picture.block.size(), 40u);
  EXPECT_EQ(picture.pixels, expected.pixels);
  EXPECT_FALSE(DecodeSpbFile(game.path() + "missing.spb", picture));
  game.write("short.spb", Coded(EncodeSpb(expected)).substr(0, 10));
  // Ten bytes remain, so the file opens but its stream ends early. The picture still comes from
  // the earlier calls, which is why only the return value is checked.
  EXPECT_FALSE(DecodeSpbFile(game.path() + "short.spb", picture));
}

}  // namespace
