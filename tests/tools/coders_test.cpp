// The archive tool's coders: what they write decodes back exactly, and the
// choice of coding for each entry.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/bmp.h"
#include "graphics/lzss.h"
#include "graphics/spb.h"
#include "tools/archive_tool.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace {

// A plain ring decoder whose positions 239-255 start with a given byte: the
// coder must never read them before they are written, so the start value
// cannot change what comes out.
std::vector<uint8_t> RingExpand(const std::vector<uint8_t>& stream, size_t cap, uint8_t unwritten) {
  // Position 239 is where writing starts, so 0-238 are the initial spaces a stream may copy from
  // and 239-255 are the part not yet written. The write counter grows without limit and is masked
  // to 0-255 at each store.
  uint8_t ring[256];
  for (int i = 0; i < 256; ++i) ring[i] = i < 239 ? 0x20 : unwritten;
  unsigned write = 239;
  size_t pos = 0;
  // Bits come from the highest of each byte down. There is no bounds check here, so the loop below
  // must make sure enough bits remain before each call.
  auto take = [&](unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++pos) v = (v << 1) | ((stream[pos / 8] >> (7 - pos % 8)) & 1);
    return v;
  };
  std::vector<uint8_t> out;
  // Nine bits, a flag and a literal byte, make the shortest code. The padding of the last byte is
  // at most seven bits, so it cannot be taken for another code.
  while (out.size() < cap && pos + 9 <= stream.size() * 8) {
    if (take(1)) {
      const uint8_t b = uint8_t(take(8));
      out.push_back(b);
      ring[write++ & 255] = b;
      continue;
    }
    if (pos + 12 > stream.size() * 8) break;
    // A copy names an absolute ring position, not a distance, and a length of c + 2, so 2 to 17
    // bytes.
    const unsigned p = take(8), c = take(4);
    // Each byte is stored before the next is read, so a copy may overlap its own output: after one
    // literal at 239, p = 239 with c = 15 repeats that byte 17 times.
    for (unsigned k = 0; k < c + 2 && out.size() < cap; ++k) {
      const uint8_t b = ring[(p + k) & 255];
      out.push_back(b);
      ring[write++ & 255] = b;
    }
  }
  return out;
}

std::vector<std::vector<uint8_t>> SampleData() {
  // The seed is fixed, so a failure comes back with the same data. A draw added in the middle
  // changes the samples after it.
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> samples;
  samples.push_back({});
  samples.push_back({'a'});
  samples.push_back(std::vector<uint8_t>(5000, 0));
  samples.push_back(std::vector<uint8_t>(700, ' '));  // copies from the ring's initial spaces
  std::vector<uint8_t> text;
  const char* words[] = {"the ", "engine ", "reads ", "archives ", "and ", "pictures ", "\r\n"};
  while (text.size() < 20000) {
    const char* w = words[random() % 7];
    text.insert(text.end(), w, w + std::strlen(w));
  }
  samples.push_back(text);
  std::vector<uint8_t> noise(30000);
  for (uint8_t& b : noise) b = uint8_t(random());
  samples.push_back(noise);
  std::vector<uint8_t> period(4000);
  for (size_t i = 0; i < period.size(); ++i) period[i] = uint8_t(i % 256);  // repeats exactly 256 bytes back
  samples.push_back(period);
  std::vector<uint8_t> mixed;
  // Runs of up to 39 equal bytes, longer than the 17 of one copy, alternate with short noise, so
  // the coder has to switch between copies and literals often.
  for (int i = 0; i < 300; ++i) {
    const size_t run = random() % 40;
    const uint8_t b = uint8_t(random() % 4);
    mixed.insert(mixed.end(), run, b);
    for (int k = 0; k < int(random() % 20); ++k) mixed.push_back(uint8_t(random()));
  }
  samples.push_back(mixed);
  return samples;
}

TEST(LzssCoder, DecodesBackExactlyWhateverTheUnwrittenRingHolds) {
  for (const std::vector<uint8_t>& data : SampleData()) {
    const std::vector<uint8_t> coded = CompressLzss(data.data(), data.size());
    // The spare bytes give the empty sample a real buffer too. The capacity passed below is still
    // the exact size, and the fill value makes bytes left unwritten show up in the comparison.
    std::vector<uint8_t> back(data.size() + 8, 0x77);
    ASSERT_EQ(ExpandLzssToMemory(coded.data(), coded.size(), back.data(), data.size()), data.size());
    back.resize(data.size());
    EXPECT_EQ(back, data) << "size " << data.size();
    // Decoded without a length limit, the padding of the last byte adds nothing.
    EXPECT_EQ(RingExpand(coded, SIZE_MAX, 0x00), data);
    // A second start value is needed because one could match by chance: the sample of zeros would
    // decode correctly from unwritten positions holding 0x00, but not from 0xEE.
    EXPECT_EQ(RingExpand(coded, SIZE_MAX, 0xEE), data);
  }
}

TEST(LzssCoder, CompressesRepeatsAndUsesTheInitialSpaces) {
  // After the literal, 16999 bytes remain, which take 1000 copies. That is 9 + 13000 bits, or 1627
  // bytes at most.
  const std::vector<uint8_t> zeros(17000, 0);
  // 1 literal, then copies of 17 bytes at 13 bits each.
  EXPECT_LE(CompressLzss(zeros.data(), zeros.size()).size(), (9 + 1000 * 13) / 8 + 1);
  // Ten full copies and no literal: 130 bits, rounded up to 17 bytes. A coder that began with a
  // literal space would need more.
  const std::vector<uint8_t> spaces(17 * 10, ' ');
  EXPECT_EQ(CompressLzss(spaces.data(), spaces.size()).size(), size_t((10 * 13 + 7) / 8));
  std::vector<uint8_t> noise(1000);
  std::mt19937 random(3);
  for (uint8_t& b : noise) b = uint8_t(random());
  // Data without repeats may cost nine bits a byte and no more: 1000 bytes give at most 1125.
  EXPECT_LE(CompressLzss(noise.data(), noise.size()).size(), (noise.size() * 9 + 7) / 8);
}

// Each channel is a random walk with steps from -smoothness to +smoothness, wrapping modulo 256. 0
// gives a black picture and 128 allows a jump to any value.
DibBitmap RandomPicture(std::mt19937& random, int w, int h, unsigned smoothness) {
  DibBitmap b;
  // The ASSERT macros return without a value, so they cannot be used in a function that returns a
  // picture.
  EXPECT_TRUE(CreateDibBitmap(b, w, h, 24));
  uint8_t v[3] = {0, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        v[c] = uint8_t(v[c] + int(random() % (2 * smoothness + 1)) - int(smoothness));
        b.pixels[size_t(y) * b.stride + 3 * x + c] = v[c];
      }
  return b;
}

TEST(SpbCoder, DecodesBackExactly) {
  std::mt19937 random(11);
  // After the first pixel a plane is coded in groups of four. 1x1 has no group at all, 3x5 leaves
  // two pixels over, and 101x37 fills its 934 groups exactly.
  const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {5, 3}, {64, 48}, {101, 37}, {320, 3}};
  for (const auto& size : sizes)
    for (unsigned smoothness : {0u, 1u, 2u, 10u, 60u, 128u}) {
      const DibBitmap picture = RandomPicture(random, size[0], size[1], smoothness);
      const std::vector<uint8_t> coded = EncodeSpb(picture);
      DibBitmap back;
      ASSERT_TRUE(DecodeSpb(coded.data(), coded.size(), back));
      // The whole buffers are compared, so the padding at the end of each row must agree as well
      // as the pixels.
      EXPECT_EQ(back.pixels, picture.pixels) << size[0] << "x" << size[1] << " smoothness " << smoothness;
    }
}

TEST(SpbCoder, FlatPicturesTakeThreeBitsPerGroup) {
  DibBitmap flat;
  // 401 pixels are one starting value and 400 that fill whole groups. The total is 32 + 3 * 308 =
  // 956 bits, which rounds up to 120 bytes.
  ASSERT_TRUE(CreateDibBitmap(flat, 401, 1, 24));
  std::fill(flat.pixels.begin(), flat.pixels.end(), 0x42);
  // 32 bits of size, per plane 8 bits and 100 groups of 3 bits.
  EXPECT_EQ(EncodeSpb(flat).size(), size_t((32 + 3 * (8 + 100 * 3) + 7) / 8));
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PackEntry, ChoosesTheSmallestCodingThatTheEngineCanRead) {
  std::mt19937 random(5);
  std::string noise(4000, '\0');
  for (char& c : noise) c = char(random());
  const std::string smooth =
      MakeBmp24(64, 64, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4); });
  std::string rewritten = smooth;
  rewritten[38] = 0x13;  // a resolution field: no longer the header the tool writes back
  const std::string text(3000, 'a');
  struct Case {
    const char* what;
    std::string name;
    std::string data;
    // Filled by position in the cases: plain, store, rewrite headers.
    PackOptions options;
    uint8_t kind;
  };
  // The name takes part in the choice as well as the size. Noise named bmp must be LZSS even
  // though literals make it longer, and a.JPG is stored although its content is highly repetitive
  // text.
  const std::vector<Case> cases = {
      {"a smooth picture", "cg\\a.bmp", smooth, {}, kArchiveSpb},
      {"a picture whose header would change keeps its bytes", "cg\\a.bmp", rewritten, {}, kArchiveLzss},
      {"unless headers may be rewritten", "cg\\a.bmp", rewritten, {false, false, true}, kArchiveSpb},
      {"a picture of noisy rows that repeat codes best with LZSS",
       "cg\\a.bmp",
       MakeBmp24(80, 40, [](int x, int) { return uint32_t(x * 2654435761u) >> 8; }),
       {},
       kArchiveLzss},
      {"noise named bmp is never stored", "cg\\a.bmp", noise, {}, kArchiveLzss},
      {"noise is stored", "a.wav", noise, {}, kArchiveStored},
      {"text is coded", "a.txt", text, {}, kArchiveLzss},
      {"with --store text is stored", "a.txt", text, {false, true, false}, kArchiveStored},
      {"with --store pictures are still coded", "a.bmp", smooth, {false, true, false}, kArchiveSpb},
      {"JPEG is always stored", "a.JPG", text, {}, kArchiveStored},
      {"SPB files are coded like any other file, never as SPB", "a.spb", text, {}, kArchiveLzss},
      {"a plain archive stores everything", "a.bmp", smooth, {true, false, false}, kArchiveStored},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = Bytes(c.data);
    const PackedEntry packed = PackEntry(c.name, data, c.options);
    EXPECT_EQ(packed.kind, c.kind) << c.what;
    // The index entry is filled in by hand, as no archive is written here. The expanded length is
    // that of the original file, not of the payload.
    ArchiveIndexEntry entry;
    entry.kind = packed.kind;
    entry.storedLength = uint32_t(packed.payload.size());
    entry.expandedLength = uint32_t(data.size());
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(UnpackEntry(entry, packed.payload, back, error)) << c.what << ": " << error;
    // A BMP's file and info headers take 14 + 40 bytes. With rewriting allowed they may differ, so
    // the comparison starts at the pixels.
    if (c.options.rewriteBmpHeaders) {
      EXPECT_EQ(std::vector<uint8_t>(back.begin() + 54, back.end()),
                std::vector<uint8_t>(data.begin() + 54, data.end()))
          << c.what;
    } else {
      EXPECT_EQ(back, data) << c.what;
    }
  }
}

TEST(ArchiveNames, FromFilesAndBack) {
  struct Case {
    std::string relative;
    bool ok;
    std::string name;       // CP932
    std::string extracted;  // UTF-8
  };
  // Names are lowered and get backslashes on the way in. The way back restores the slashes but not
  // the case.
  const std::vector<Case> cases = {
      {"Bg/Sky01.BMP", true, "bg\\sky01.bmp", "bg/sky01.bmp"},
      {"音楽/テーマ.ogg", true, Sjis("音楽\\テーマ.ogg"), "音楽/テーマ.ogg"},
      {"表/x.wav", true, Sjis("表") + "\\x.wav", "表/x.wav"},  // 0x5C as a second byte is no separator
      {"emoji😀.wav", false, "", ""},
      {std::string(256, 'a'), false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name, error, back;
    EXPECT_EQ(ArchiveNameOf(c.relative, name, error), c.ok) << c.relative;
    // A refused name has nothing to extract, so the way back is skipped.
    if (!c.ok) continue;
    EXPECT_EQ(name, c.name) << c.relative;
    ASSERT_TRUE(ExtractPathOf(name, back)) << c.relative;
    EXPECT_EQ(back, c.extracted) << c.relative;
  }
  // In order: a step above the target, one step down and two up, a path from the root, an empty
  // component, a dot component and an empty name.
  for (const std::string unsafe : {"..\\x", "a\\..\\..\\x", "\\etc\\passwd", "a\\\\b", "a\\.", ""}) {
    std::string back;
    EXPECT_FALSE(ExtractPathOf(unsafe, back)) << unsafe;
  }
}

}  // namespace
