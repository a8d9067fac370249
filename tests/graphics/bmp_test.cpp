/*
 * Checks that BMP pictures survive loading and saving, and that unusable ones are refused. The
 * load tests describe a file in a BmpSpec, turn it into bytes with BuildBmp, and pass these to the
 * file loader and the memory loader, which must agree. Because the bytes are written here and not
 * by the saver, a mistake shared by loader and saver cannot hide. The save tests go the other way,
 * comparing saved bytes with fixed header offsets and with what the loader reads back. Random data
 * comes from fixed seeds, so a failing round repeats on the next run.
 */
#include "graphics/bmp.h"

#include <gtest/gtest.h>

#include <random>

#include "graphics/draw_surface.h"
#include "graphics_helpers.h"
#include "tests/support/game_fixture.h"

namespace {

// Low byte first, the byte order of BMP headers: 0x4D42 becomes 0x42, 0x4D.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
// Each char goes through uint8_t first. Where char is signed, a byte such as 0xAB would otherwise
// widen to a negative number and set all the higher bits of the result.
uint32_t Get32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
uint32_t Get16(const std::string& s, size_t at) { return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8; }

// The fields go into the file as they stand and are not checked against each other, so a test can
// write a header that contradicts its data. The defaults describe one 24-bit pixel but hold no
// pixel bytes; a test that expects a picture must fill them in.
struct BmpSpec {
  int32_t width = 1;
  int32_t height = 1;
  uint32_t bits = 24;
  // 0 stands for the full palette of the bit depth, 256 entries at 8 bits.
  uint32_t clrUsed = 0;
  uint32_t compression = 0;
  // 54 is the 14-byte file header plus the 40-byte info header. It is not raised when a palette is
  // added.
  uint32_t offBits = 54;
  std::vector<uint32_t> palette;  // 0xRRGGBB entries written after the header
  std::vector<uint8_t> pixels;    // the bottom-up rows as stored
};

std::string BuildBmp(const BmpSpec& b) {
  std::string s = "BM";
  // The size follows the vectors and not the header fields: 3 palette entries and 4 pixel bytes
  // give 54 + 12 + 4 = 70.
  Put32(s, uint32_t(54 + 4 * b.palette.size() + b.pixels.size()));
  Put32(s, 0);
  Put32(s, b.offBits);
  Put32(s, 40);
  Put32(s, uint32_t(b.width));
  Put32(s, uint32_t(b.height));
  Put16(s, 1);
  Put16(s, b.bits);
  Put32(s, b.compression);
  Put32(s, 0);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, b.clrUsed);
  Put32(s, 0);
  // Low byte first turns 0xRRGGBB into blue, green, red, 0, which is the order of a palette entry
  // in the file.
  for (uint32_t c : b.palette) Put32(s, c);
  s.append(b.pixels.begin(), b.pixels.end());
  return s;
}

// Packs a picture of palette indices (top row first) into bottom-up padded rows.
std::vector<uint8_t> PackIndices(const std::vector<std::vector<int>>& rows, int bits) {
  // The first row sets the width for all of them, so the rows must be equally long.
  const int width = int(rows[0].size()), stride = RowStride(width, bits);
  std::vector<uint8_t> out(size_t(stride) * rows.size(), 0);
  for (size_t y = 0; y < rows.size(); ++y) {
    // Row 0 is the top of the picture and lands in the last stride; of two rows, row 1 starts at
    // offset 0.
    uint8_t* row = out.data() + (rows.size() - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const int bit = x * bits;
      // The leftmost pixel takes the highest bits. At 4 bits, x = 1 gives bit 4 and shift 0, the
      // low half of byte 0; at 1 bit, x = 9 gives byte 1 and shift 6. The OR relies on the zeroed
      // buffer and on indices that fit the bit count.
      row[bit / 8] |= uint8_t(rows[y][x] << (8 - bits - bit % 8));
    }
  }
  return out;
}

std::vector<uint8_t> Pack24(const std::vector<std::vector<uint32_t>>& rows) {
  const int width = int(rows[0].size()), stride = RowStride(width, 24);
  // Three pixels fill 9 bytes of a 12-byte stride, so 3 bytes per row keep this value. A loader
  // that cleared or skipped them would fail the comparison with spec.pixels.
  std::vector<uint8_t> out(size_t(stride) * rows.size(), 0xAB);  // padding bytes are kept as read
  for (size_t y = 0; y < rows.size(); ++y) {
    uint8_t* row = out.data() + (rows.size() - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      // Blue comes first in the file, red last.
      row[3 * x] = rows[y][x] & 0xFF;
      row[3 * x + 1] = (rows[y][x] >> 8) & 0xFF;
      row[3 * x + 2] = (rows[y][x] >> 16) & 0xFF;
    }
  }
  return out;
}

// Loads through both doors, file and memory, and checks they agree.
struct Loaded {
  bool ok = false;
  Surface surface;
};
// A disagreement is recorded with EXPECT, so the calling test still runs on. The caller gets the
// result of the file load, which then stands for both.
Loaded LoadBoth(const std::string& bytes) {
  GameFolder folder;
  folder.write("p.bmp", bytes);
  Loaded fromFile, fromMemory;
  fromFile.ok = LoadBmpFile(fromFile.surface.bitmap, folder.path() + "p.bmp");
  fromMemory.ok = LoadBmpMemory(fromMemory.surface.bitmap, reinterpret_cast<const uint8_t*>(bytes.data()),
                                bytes.size());
  EXPECT_EQ(fromFile.ok, fromMemory.ok);
  EXPECT_EQ(fromFile.surface.bitmap.pixels, fromMemory.surface.bitmap.pixels);
  EXPECT_EQ(fromFile.surface.bitmap.block, fromMemory.surface.bitmap.block);
  return fromFile;
}

TEST(BmpLoad, ReadsEveryBitDepth) {
  // Ten columns make the 1-bit rows run into a second byte, and three columns leave the last 4-bit
  // byte half used.
  const std::vector<std::vector<int>> ones = {{1, 0, 1, 0, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 1, 1, 1, 1, 1, 0, 0}};
  const std::vector<std::vector<int>> fours = {{0, 15, 7}, {3, 1, 14}};
  const std::vector<std::vector<int>> eights = {{0, 255, 7, 9, 200}, {17, 1, 254, 128, 3}};
  std::vector<uint32_t> palette(256);
  // Every entry has a different red value, so a wrong index gives a wrong colour. Entry 7 is
  // 0x07F803.
  for (int i = 0; i < 256; ++i) palette[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
  struct Case {
    uint32_t bits;
    const std::vector<std::vector<int>>* rows;
  };
  for (const Case& c : {Case{1, &ones}, Case{4, &fours}, Case{8, &eights}}) {
    BmpSpec spec;
    spec.bits = c.bits;
    spec.width = int(c.rows->at(0).size());
    spec.height = 2;
    // Takes the first 2, 16 or 256 entries. With colours-used left at 0, the loader expects
    // exactly that many.
    spec.palette.assign(palette.begin(), palette.begin() + PaletteCountFor(c.bits));
    spec.pixels = PackIndices(*c.rows, c.bits);
    Loaded p = LoadBoth(BuildBmp(spec));
    ASSERT_TRUE(p.ok) << c.bits;
    EXPECT_EQ(p.surface.bitmap.bitCount, int(c.bits));
    EXPECT_EQ(p.surface.bitmap.paletteCount, PaletteCountFor(c.bits));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < spec.width; ++x)
        EXPECT_EQ(PixelAt(p.surface, x, y), palette[c.rows->at(y)[x]]) << c.bits << "-bit at " << x << "," << y;
  }
  const std::vector<std::vector<uint32_t>> colours = {{0x010203, 0xFFFFFF, 0x800000}, {0x000000, 0x00FF00, 0x0000FF}};
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.pixels = Pack24(colours);
  Loaded p = LoadBoth(BuildBmp(spec));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(Pixels(p.surface), colours);
  EXPECT_EQ(p.surface.bitmap.paletteCount, 0);
  // Without a palette the block is the 40-byte info header alone.
  EXPECT_EQ(p.surface.bitmap.block.size(), 40u);
  EXPECT_EQ(p.surface.bitmap.pixels, spec.pixels);  // row padding included
  // "BM" read as a little-endian 16-bit number: 'B' is 0x42, 'M' is 0x4D.
  EXPECT_EQ(p.surface.bitmap.fileHeader.type, 0x4D42);
  EXPECT_EQ(p.surface.bitmap.infoHeader.xPelsPerMeter, 2835);
}

// The palette holds the colours-used entries, the pixels follow straight after
// them, and the file header's data offset is not consulted.
TEST(BmpLoad, ShortPaletteAndIgnoredDataOffset) {
  // The pixels really start at 54 + 3 * 4 = 66, so none of these offsets is right and a loader
  // that followed one would read wrong colours.
  for (uint32_t offBits : {0u, 54u, 9999u}) {
    BmpSpec spec;
    spec.bits = 8;
    spec.width = 3;
    spec.height = 1;
    spec.clrUsed = 3;
    spec.offBits = offBits;
    spec.palette = {0x112233, 0x445566, 0x778899};
    // Three indices and one padding byte, as rows are padded to 4 bytes.
    spec.pixels = {2, 0, 1, 0};
    Loaded p = LoadBoth(BuildBmp(spec));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(PixelAt(p.surface, 0, 0), 0x778899u);
    EXPECT_EQ(PixelAt(p.surface, 1, 0), 0x112233u);
    EXPECT_EQ(PixelAt(p.surface, 2, 0), 0x445566u);
    // The block has room for all 256 entries although the file holds 3, so a pixel with a higher
    // index still finds an entry.
    EXPECT_EQ(p.surface.bitmap.block.size(), 40u + 1024u);
    // The red byte of entry 3, the first one the file does not supply.
    EXPECT_EQ(p.surface.bitmap.block[40 + 4 * 3 + 2], 0);  // entries past colours-used stay black
  }
}

TEST(BmpLoad, CompressedPicturesLoadBlank) {
  BmpSpec spec;
  spec.bits = 8;
  spec.width = 4;
  spec.height = 2;
  spec.compression = 1;
  spec.palette.assign(256, 0xFFFFFF);
  spec.pixels = {0x00, 0x02, 0x05, 0x05};  // some run-length data, not read
  Loaded p = LoadBoth(BuildBmp(spec));
  ASSERT_TRUE(p.ok);
  // Stride 4 times 2 rows gives 8 zero bytes, though the file carries only 4 bytes of data.
  EXPECT_EQ(p.surface.bitmap.pixels, std::vector<uint8_t>(8, 0));
}

TEST(BmpLoad, SixteenAndThirtyTwoBitLoadButDrawNothing) {
  for (uint32_t bits : {16u, 32u}) {
    BmpSpec spec;
    spec.bits = bits;
    spec.width = 2;
    spec.height = 2;
    // All bits set would show up as a light colour if anything were drawn over the target.
    spec.pixels.assign(size_t(RowStride(2, bits)) * 2, 0xFF);
    Loaded p = LoadBoth(BuildBmp(spec));
    ASSERT_TRUE(p.ok) << bits;
    EXPECT_EQ(p.surface.bitmap.paletteCount, 0);
    Surface target = Filled(2, 2, 0x123456);
    DrawSurface(p.surface, target, nullptr, 0, 0, 2, 2);
    EXPECT_EQ(PixelAt(target, 0, 0), 0x123456u) << bits;
  }
}

TEST(BmpLoad, MissingFileLeavesNoPicture) {
  GameFolder folder;
  // Starts with a picture in place, so the test sees that a failed load removes it.
  Surface s = Filled(2, 2, 0xFFFFFF);
  EXPECT_FALSE(LoadBmpFile(s.bitmap, folder.path() + "absent.bmp"));
  EXPECT_FALSE(HasPicture(s));
  EXPECT_FALSE(LoadBmpMemory(s.bitmap, nullptr, 0));
}

// Every way a file can be broken gives a clean "cannot load", and the old
// picture is gone as it is for a missing file.
TEST(BmpLoad, BrokenFilesCannotLoad) {
  BmpSpec good;
  good.bits = 8;
  good.width = 3;
  good.height = 2;
  good.palette.assign(256, 0x00FF00);
  good.pixels.assign(8, 1);
  // The undamaged file must load first; otherwise the cases below could fail for some reason other
  // than their own defect.
  ASSERT_TRUE(LoadBoth(BuildBmp(good)).ok);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Applies one change to a copy, so the cases do not affect each other and each file has a single
  // defect.
  const auto with = [&](auto change) {
    BmpSpec s = good;
    change(s);
    return BuildBmp(s);
  };
  const std::string whole = BuildBmp(good);
  const Case cases[] = {
      {"empty", ""},
      {"only the file header", whole.substr(0, 14)},
      {"header one byte short", whole.substr(0, 53)},
      {"palette cut short", whole.substr(0, 54 + 1000)},
      {"pixels one byte short", whole.substr(0, whole.size() - 1)},
      {"bit count 0", with([](BmpSpec& s) { s.bits = 0; })},
      {"bit count 2", with([](BmpSpec& s) { s.bits = 2; })},
      {"bit count 48", with([](BmpSpec& s) { s.bits = 48; })},
      {"width 0", with([](BmpSpec& s) { s.width = 0; })},
      {"negative width", with([](BmpSpec& s) { s.width = -3; })},
      {"height 0", with([](BmpSpec& s) { s.height = 0; })},
      {"top-down rows (negative height)", with([](BmpSpec& s) { s.height = -2; })},
      {"width past any picture", with([](BmpSpec& s) { s.width = 1 << 20; })},
      {"huge compressed picture", with([](BmpSpec& s) {
         // 30000 * 30000 * 4 is 3,600,000,000 bytes, more than a signed 32-bit size can hold.
         // Compressed pictures load without their pixel data being read, so a check of the data
         // length alone would not stop this one.
         s.bits = 32;
         s.width = 30000;
         s.height = 30000;
         s.compression = 1;
         s.palette.clear();
       })},
      {"huge picture in a small file", with([](BmpSpec& s) {
         // 400,000,000 bytes still fit a 32-bit size, but the file holds only 8 bytes of pixels.
         s.width = 20000;
         s.height = 20000;
       })},
      {"more colours than the bit count holds", with([](BmpSpec& s) { s.clrUsed = 257; })},
      {"two colours too many for 1-bit", with([](BmpSpec& s) {
         s.bits = 1;
         s.clrUsed = 4;
         // The file really contains the four entries, so the refusal comes from the count and not
         // from missing data.
         s.palette.resize(4);
       })},
  };
  for (const Case& c : cases) {
    GameFolder folder;
    folder.write("p.bmp", c.bytes);
    Surface s = Filled(2, 2, 0xFFFFFF);
    EXPECT_FALSE(LoadBmpFile(s.bitmap, folder.path() + "p.bmp")) << c.what;
    EXPECT_FALSE(HasPicture(s)) << c.what;
    EXPECT_TRUE(s.bitmap.pixels.empty()) << c.what;
    // The load above has emptied the surface; without a new picture the second check would prove
    // nothing.
    s = Filled(2, 2, 0xFFFFFF);
    EXPECT_FALSE(LoadBmpMemory(s.bitmap, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()))
        << c.what;
    EXPECT_FALSE(HasPicture(s)) << c.what;
  }
}

// Random damage to a good file: whatever loads is a consistent picture, and
// nothing reads past the data (the sanitizer build watches the reads).
TEST(BmpLoad, DamagedFilesNeverReadPastTheData) {
  BmpSpec good;
  good.bits = 8;
  good.width = 5;
  good.height = 3;
  good.palette.assign(256, 0x808080);
  // Width 5 pads to a stride of 8, times 3 rows.
  good.pixels.assign(24, 7);
  const std::string whole = BuildBmp(good);
  std::mt19937 random(99);
  int loaded = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string bytes = whole;
    const int changes = 1 + int(random() % 4);
    // Hits offsets 14 to 53, the info header only; the "BM" mark and the palette stay whole.
    for (int i = 0; i < changes; ++i) bytes[14 + random() % 40] = char(random());
    // About one round in three also cuts the file, to anything from 0 bytes to one short of the
    // full length.
    if (random() % 3 == 0) bytes.resize(random() % bytes.size());
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());  // no slack after the data
    DibBitmap b;
    if (LoadBmpMemory(b, exact.data(), exact.size())) {
      ++loaded;
      ASSERT_EQ(b.pixels.size(), size_t(b.imageBytes));
      // Widened before multiplying, so that damaged dimensions cannot overflow int in the check
      // itself.
      ASSERT_EQ(int64_t(b.stride) * b.height, b.imageBytes);
      ASSERT_EQ(b.block.size(), size_t(40 + 4 * b.paletteCount));
      ASSERT_GT(b.width, 0);
      ASSERT_GT(b.height, 0);
    } else {
      ASSERT_FALSE(HasPicture(b));
    }
  }
  // Without this the test would also pass if every damaged file were refused and the checks above
  // never ran.
  EXPECT_GT(loaded, 0);
}

TEST(BmpSave, RoundTripsEveryBitDepthWithItsPalette) {
  GameFolder folder;
  std::mt19937 random(5);
  for (int bits : {1, 4, 8, 24}) {
    // At each of the four bit depths these widths leave padding at the end of the row, so the
    // padding is tested too.
    for (int width : {1, 3, 5, 13}) {
      Surface s;
      ASSERT_TRUE(CreateSurface(s, width, 3, bits));
      // Fills the padding as well as the pixels; the byte comparison below therefore needs the
      // saver to write it unchanged.
      for (uint8_t& b : s.bitmap.pixels) b = uint8_t(random());
      // Null for 24-bit, which has no palette. All 4 bytes of an entry are random, so the unused
      // fourth byte must survive too.
      if (uint8_t* palette = PaletteOf(s.bitmap))
        for (int i = 0; i < 4 * s.bitmap.paletteCount; ++i) palette[i] = uint8_t(random());
      const std::string path = folder.path() + "out.bmp";
      ASSERT_TRUE(SaveBmpFile(s.bitmap, path));
      Surface back;
      ASSERT_TRUE(LoadBmpFile(back.bitmap, path)) << bits << " " << width;
      EXPECT_EQ(back.bitmap.width, width);
      EXPECT_EQ(back.bitmap.height, 3);
      EXPECT_EQ(back.bitmap.bitCount, bits);
      EXPECT_EQ(Pixels(back), Pixels(s)) << bits << "-bit, width " << width;
      EXPECT_EQ(back.bitmap.pixels, s.bitmap.pixels);
      EXPECT_EQ(back.bitmap.block, s.bitmap.block);
      EXPECT_FALSE(folder.exists("out.bmp.tmp"));
      // In memory: the same bytes as the file, read back the same way.
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(SaveBmpMemory(s.bitmap, bytes));
      const std::string file = folder.read("out.bmp");
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), file) << bits << "-bit, width " << width;
      DibBitmap fromMemory;
      ASSERT_TRUE(LoadBmpMemory(fromMemory, bytes.data(), bytes.size()));
      EXPECT_EQ(fromMemory.pixels, s.bitmap.pixels);
      EXPECT_EQ(fromMemory.block, s.bitmap.block);
    }
  }
}

TEST(BmpSave, WritesTheHeadersAsOtherProgramsReadThem) {
  GameFolder folder;
  Surface s = Picture({{0x010203, 0x040506, 0x070809}});
  ASSERT_TRUE(SaveBmpFile(s.bitmap, folder.path() + "a.bmp"));
  const std::string a = folder.read("a.bmp");
  // Three pixels are 9 bytes, padded to 12.
  ASSERT_EQ(a.size(), 54u + 12u);
  EXPECT_EQ(a.substr(0, 2), "BM");
  EXPECT_EQ(Get32(a, 2), 66u);   // file size
  EXPECT_EQ(Get32(a, 6), 0u);    // reserved words
  EXPECT_EQ(Get32(a, 10), 54u);  // data offset
  EXPECT_EQ(Get32(a, 14), 40u);
  EXPECT_EQ(Get32(a, 18), 3u);
  EXPECT_EQ(Get32(a, 22), 1u);
  EXPECT_EQ(Get16(a, 26), 1u);   // planes
  EXPECT_EQ(Get16(a, 28), 24u);  // bit count
  EXPECT_EQ(Get32(a, 30), 0u);   // compression
  EXPECT_EQ(Get32(a, 34), 0u);   // image size
  EXPECT_EQ(Get32(a, 46), 0u);   // colours used
  EXPECT_EQ(Get32(a, 50), 0u);   // colours important
  // The blue byte of 0x010203, the first pixel of the only row.
  EXPECT_EQ(uint8_t(a[54]), 0x03);

  // 8-bit: the palette is counted in the data offset and the size, also when
  // colours used is 0 and all 256 entries are written.
  Surface p = Indexed({{1, 2}}, {0, 0xFF0000, 0x00FF00});
  ASSERT_TRUE(SaveBmpFile(p.bitmap, folder.path() + "p.bmp"));
  std::string b = folder.read("p.bmp");
  // Two index bytes are padded to a row of 4.
  EXPECT_EQ(b.size(), 54u + 1024u + 4u);
  EXPECT_EQ(Get32(b, 10), 54u + 1024u);
  EXPECT_EQ(Get32(b, 2), 54u + 1024u + 4u);
  EXPECT_EQ(uint8_t(b[54 + 1024]), 1);
  // With colours used set, only those entries are written.
  p.bitmap.infoHeader.clrUsed = 3;
  ASSERT_TRUE(SaveBmpFile(p.bitmap, folder.path() + "p.bmp"));
  b = folder.read("p.bmp");
  EXPECT_EQ(b.size(), 54u + 12u + 4u);
  // 54 + 3 * 4: the data offset moves with the number of entries written.
  EXPECT_EQ(Get32(b, 10), 66u);
  EXPECT_EQ(Get32(b, 46), 3u);
  Surface back;
  ASSERT_TRUE(LoadBmpFile(back.bitmap, folder.path() + "p.bmp"));
  // The short palette must load again with indices 1 and 2 still meaning red and green.
  EXPECT_EQ(PixelAt(back, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(back, 1, 0), 0x00FF00u);
}

TEST(BmpSave, FailsCleanly) {
  GameFolder folder;
  DibBitmap empty;
  EXPECT_FALSE(SaveBmpFile(empty, folder.path() + "e.bmp"));
  // Filled beforehand, so the test can see that a failed save empties the buffer.
  std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_FALSE(SaveBmpMemory(empty, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(folder.exists("e.bmp"));
  Surface s = Filled(2, 2, 0);
  // Missing folders are not created; the save fails.
  EXPECT_FALSE(SaveBmpFile(s.bitmap, folder.path() + "no/such/folder/x.bmp"));
  // A failed save keeps the old file.
  folder.write("keep.bmp", "old");
  // One byte short of what stride and height call for. The save must notice this before it touches
  // the existing file.
  s.bitmap.pixels.pop_back();  // inconsistent bitmap
  EXPECT_FALSE(SaveBmpFile(s.bitmap, folder.path() + "keep.bmp"));
  EXPECT_EQ(folder.read("keep.bmp"), "old");
}

}  // namespace
