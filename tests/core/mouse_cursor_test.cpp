// Cursor files and the mousecursor command: the pictures of every colour
// depth, transparency from the mask or the alpha channel, damaged files, and
// pointers from the game folder and from archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/cursor_file.h"
#include "tests/core/script_run.h"
#include "tests/support/archive_fixture.h"

namespace {

// Low byte first, so 0x1234 becomes 34 12. Bits above the sixteenth are dropped, which lets Put32
// and the callers pass wider values.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A picture as a test describes it: colour (0xRRGGBB) and mask bit per pixel, top-down.
struct Art {
  int width, height;
  // Pixel (x, y) is entry y * width + x. The colour and masked lists need width * height entries,
  // since MakeCursor indexes them without a check.
  std::vector<uint32_t> colour;
  std::vector<bool> masked;
  std::vector<uint8_t> alpha; // 32-bit pictures only; empty: all 0
};

// A cursor file with one picture of the given depth (1, 4, 8: the palette is
// the distinct colours in order of appearance; 24, 32) and hot spot.
std::string MakeCursor(const Art& art, int bits, int hotX, int hotY, uint16_t type = 2) {
  // The result is a 22-byte directory followed by the DIB: a 40-byte header, the palette, the
  // colour rows and the mask rows. For depths up to 8 the art must not have more distinct colours
  // than the depth can index.
  std::vector<uint32_t> palette;
  if (bits <= 8)
    for (uint32_t c : art.colour)
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  std::string dib;
  Put32(dib, 40);
  Put32(dib, art.width);
  // The height in the header counts the colour rows and the mask rows together, so a picture 2
  // pixels high is stored as 4.
  Put32(dib, art.height * 2);
  Put16(dib, 1);
  Put16(dib, bits);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, bits <= 8 ? palette.size() : 0);
  Put32(dib, 0);
  for (uint32_t c : palette)
    Put32(dib, c & 0xFFFFFF); // B, G, R, 0 little-endian
  // Rows are padded to a multiple of 4 bytes. With width 3 at 24 bits, (72 + 31) / 32 * 4 gives 12
  // bytes for 9 bytes of pixels, and the mask row takes 4 bytes.
  const size_t stride = (size_t(art.width) * bits + 31) / 32 * 4,
               maskStride = (size_t(art.width) + 31) / 32 * 4;
  // A DIB stores its bottom row first, while Art is top-down, so the loop runs backwards.
  for (int y = art.height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < art.width; ++x) {
      const size_t i = size_t(y) * art.width + x;
      const uint32_t c = art.colour[i];
      if (bits >= 24) {
        const size_t p = size_t(x) * (bits / 8);
        row[p] = char(c & 0xFF);
        row[p + 1] = char((c >> 8) & 0xFF);
        row[p + 2] = char((c >> 16) & 0xFF);
        if (bits == 32) row[p + 3] = char(art.alpha.empty() ? 0 : art.alpha[i]);
      } else {
        const uint32_t index = uint32_t(std::find(palette.begin(), palette.end(), c) - palette.begin());
        const size_t bit = size_t(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0 within the same byte; at 8 bits the shift is 0.
        row[bit / 8] = char(uint8_t(row[bit / 8]) | (index << (8 - bits - bit % 8)));
      }
    }
    dib += row;
  }
  for (int y = art.height - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < art.width; ++x)
      if (art.masked[size_t(y) * art.width + x]) row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
    dib += row;
  }
  std::string file;
  Put16(file, 0);
  Put16(file, type);
  Put16(file, 1);
  // Width and height have one byte each here, so test pictures must stay below 256 pixels a side.
  file += char(art.width);
  file += char(art.height);
  file += char(0);
  file += char(0);
  Put16(file, hotX);
  Put16(file, hotY);
  Put32(file, dib.size());
  // The DIB begins right after the 6-byte file header and the one 16-byte entry.
  Put32(file, 22);
  return file + dib;
}

// 3 x 2: red, green, blue over black, white, and a masked black (transparent).
Art SmallArt() {
  return Art{3,
             2,
             {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x000000},
             {false, false, false, false, false, true},
             {}};
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

uint32_t Rgba(const PointerImage& p, int x, int y) {
  // The result reads 0xRRGGBBAA, so opaque red is 0xFF0000FF. The casts come before the shifts
  // because a plain int could not hold 255 << 24.
  const uint8_t* q = &p.rgba[(size_t(y) * p.width + x) * 4];
  return (uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8) | q[3];
}

TEST(CursorFile, EveryDepthGivesThePictureAndTheHotSpot) {
  const Art art = SmallArt();
  // Depth 1 is left out because the picture has five colours. At 32 bits the alpha bytes are all
  // 0, and the reader must then fall back to the mask, or the whole picture would vanish.
  for (const int bits : {4, 8, 24, 32}) {
    PointerImage p;
    ASSERT_TRUE(ReadCursorFile(Bytes(MakeCursor(art, bits, 2, 1)), p)) << bits;
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.hotX, 2);
    EXPECT_EQ(p.hotY, 1);
    EXPECT_EQ(Rgba(p, 0, 0), 0xFF0000FFu) << bits;
    EXPECT_EQ(Rgba(p, 1, 0), 0x00FF00FFu) << bits;
    EXPECT_EQ(Rgba(p, 2, 0), 0x0000FFFFu) << bits;
    EXPECT_EQ(Rgba(p, 0, 1), 0x000000FFu) << bits;
    EXPECT_EQ(Rgba(p, 1, 1), 0xFFFFFFFFu) << bits;
    EXPECT_EQ(Rgba(p, 2, 1) & 0xFF, 0u) << bits; // transparent
  }
}

TEST(CursorFile, MonochromeCursorsAndInvertingPixels) {
  // Black and white; a masked white pixel inverts the screen: shown opaque black.
  const Art art{2, 2, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}, {false, false, true, true}, {}};
  PointerImage p;
  ASSERT_TRUE(ReadCursorFile(Bytes(MakeCursor(art, 1, 0, 0)), p));
  EXPECT_EQ(Rgba(p, 0, 0), 0x000000FFu);
  EXPECT_EQ(Rgba(p, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Rgba(p, 0, 1), 0x000000FFu);
  EXPECT_EQ(Rgba(p, 1, 1) & 0xFF, 0u);
}

TEST(CursorFile, AnAlphaChannelWinsOverTheMask) {
  Art art = SmallArt();
  // Blue has alpha 0 but no mask bit, and it still comes out transparent; the values 128 and 10
  // arrive unchanged as 0x80 and 0x0A.
  art.alpha = {255, 128, 0, 255, 10, 0};
  PointerImage p;
  ASSERT_TRUE(ReadCursorFile(Bytes(MakeCursor(art, 32, 0, 0)), p));
  EXPECT_EQ(Rgba(p, 1, 0), 0x00FF0080u);
  EXPECT_EQ(Rgba(p, 2, 0), 0x0000FF00u);
  EXPECT_EQ(Rgba(p, 1, 1), 0xFFFFFF0Au);
}

TEST(CursorFile, AnIconFileHasItsHotSpotInTheMiddle) {
  PointerImage p;
  // Type 1 marks an icon. The zeros passed as hot spot are not used: the middle of 3 by 2 is 3 / 2
  // = 1 and 2 / 2 = 1.
  ASSERT_TRUE(ReadCursorFile(Bytes(MakeCursor(SmallArt(), 24, 0, 0, 1)), p));
  EXPECT_EQ(p.hotX, 1);
  EXPECT_EQ(p.hotY, 1);
}

TEST(CursorFile, DamagedFilesAreRefusedWithoutReadingOutside) {
  // The file has 98 bytes: 22 for the directory, 40 for the header, 20 for five palette entries,
  // and 8 each for colour and mask rows. The loop below tries the lengths 0 to 97.
  const std::string good = MakeCursor(SmallArt(), 8, 1, 1);
  PointerImage p;
  // Every truncation.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(ReadCursorFile(Bytes(good.substr(0, n)), p)) << n << " bytes";
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // Each entry changes one byte at a file offset; the DIB starts at 22. Byte 55 is the second byte
  // of the palette count, so 5 becomes 261. Byte 23 belongs to the header size, so 40 becomes
  // 4136, more than the 76 bytes of the entry.
  const Damage damages[] = {
      {"not a cursor type", 2, 3},
      {"no entries", 4, 0},
      {"offset past the end", 21, 0x40},
      {"size past the end", 17, 0x40},
      {"zero width", 26, 0},
      {"odd doubled height", 30, 3},
      {"unknown depth", 36, 7},
      {"compressed", 38, 1},
      {"a palette over 256 colours", 55, 1},
      {"header larger than the entry", 23, 0x10},
  };
  for (const Damage& d : damages) {
    // A fresh copy each time, so that only one fault is present and the refusal can be tied to it.
    std::string bad = good;
    bad[d.at] = char(d.value);
    EXPECT_FALSE(ReadCursorFile(Bytes(bad), p)) << d.what;
    EXPECT_TRUE(p.rgba.empty()) << d.what;
  }
  // A palette index beyond the palette.
  std::string bad = good;
  // This is offset 82, the first pixel of the bottom row; index 200 has no entry in a palette of
  // five.
  bad[22 + 40 + 4 * 5] = char(200); // five colours, then the bottom row
  EXPECT_FALSE(ReadCursorFile(Bytes(bad), p));
}

TEST(MouseCursor, FromTheGameFolderFromAnArchiveAndOff) {
  // One engine at a time holds the instance lock: each run ends before the next.
  {
    // Files and script must be in the folder before RunInProcess, which plays the whole game
    // before it returns. The pointer read below belongs to the platform inside this run.
    auto run = std::make_unique<ScriptRun>();
    run->game.write("hand.cur", MakeCursor(SmallArt(), 24, 2, 1));
    run->game.script("*define\ngame\n*start\nmousecursor \"hand.cur\"\nend\n");
    run->run = RunInProcess(run->game);
    ASSERT_EQ(run->run.reason, EndReason::End) << run->message();
    const PointerImage* shown = run->run.platform->mousePointer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->hotX, 2);
    EXPECT_EQ(Rgba(*shown, 1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(run->engine().input.customPointer);
  }
  {
    auto packed = std::make_unique<ScriptRun>();
    packed->game.write("arc.orv",
                       BuildArchiveBytes({{"cur\\arrow.cur", 0, MakeCursor(SmallArt(), 8, 1, 0)}}));
    // The define block needs orv here, and the script names the file by its path inside the
    // archive. The hot spot of 1 differs from the 2 used for the folder file.
    packed->game.script("*define\norv\ngame\n*start\nmousecursor \"cur\\arrow.cur\"\nend\n");
    packed->run = RunInProcess(packed->game);
    ASSERT_EQ(packed->run.reason, EndReason::End) << packed->message();
    ASSERT_NE(packed->run.platform->mousePointer(), nullptr);
    EXPECT_EQ(packed->run.platform->mousePointer()->hotX, 1);
  }
  auto off = std::make_unique<ScriptRun>();
  off->game.write("hand.cur", MakeCursor(SmallArt(), 24, 2, 1));
  // A pointer is set first, so the null pointer at the end shows that off removes it.
  off->game.script("*define\ngame\n*start\nmousecursor \"hand.cur\"\nmousecursor off\nend\n");
  off->run = RunInProcess(off->game);
  ASSERT_EQ(off->run.reason, EndReason::End) << off->message();
  EXPECT_EQ(off->run.platform->mousePointer(), nullptr);
  EXPECT_FALSE(off->engine().input.customPointer);
}

TEST(MouseCursor, Errors) {
  struct Case {
    const char* start;
    const char* message;
  };
  // A damaged file gives the same message as a missing one. The word off must match as a whole:
  // neither the shorter of nor the longer offf is taken for it.
  const Case cases[] = {
      {"mousecursor \"missing.cur\"", "カーソルファイルが見つかりません。"},
      {"mousecursor \"broken.cur\"", "カーソルファイルが見つかりません。"},
      {"mousecursor of", "mousecursorのパラメータは、offかファイル名です。"},
      {"mousecursor offf", "mousecursorのパラメータは、offかファイル名です。"},
  };
  for (const Case& c : cases) {
    auto run = std::make_unique<ScriptRun>();
    // The length is given because the literal starts with a NUL and would otherwise be empty. The
    // six bytes announce one cursor, but the file ends before its entry.
    run->game.write("broken.cur", std::string("\0\0\2\0\1\0", 6));
    run->game.script(std::string("*define\ngame\n*start\n") + c.start + "\nend\n");
    run->run = RunInProcess(run->game);
    EXPECT_TRUE(run->failed()) << c.start;
    EXPECT_EQ(run->caption(), "エラー") << c.start;
    EXPECT_EQ(run->message(), c.message) << c.start;
  }
}

} // namespace
