// The LZSS decoder against hand-built streams and against a plain ring
// decoder written straight from the format's description.
#include "graphics/lzss.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "platform/atomic_file.h"

namespace {

// The format as described: a 256-byte ring, spaces at 0-238, written from
// 239 on; positions 239-255 start at zero, as the engine's decoder has them.
std::string ReferenceExpand(const std::string& stream, size_t cap) {
  uint8_t ring[256];
  for (int i = 0; i < 256; ++i) ring[i] = i < 239 ? 0x20 : 0;
  unsigned write = 239;
  size_t bitPos = 0;
  const size_t totalBits = stream.size() * 8;
  auto bit = [&]() { return (uint8_t(stream[bitPos / 8]) >> (7 - bitPos % 8)) & 1; };
  auto take = [&](unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++bitPos) v = (v << 1) | bit();
    return v;
  };
  std::string out;
  while (out.size() < cap && bitPos < totalBits) {
    const bool literal = bit();
    if (bitPos + (literal ? 9 : 13) > totalBits) break;
    ++bitPos;
    if (literal) {
      const uint8_t b = uint8_t(take(8));
      out += char(b);
      ring[write] = b;
      write = (write + 1) & 255;
      continue;
    }
    const unsigned p = take(8), c = take(4);
    for (unsigned k = 0; k < c + 2 && out.size() < cap; ++k) {
      const uint8_t b = ring[(p + k) & 255];
      out += char(b);
      ring[write] = b;
      write = (write + 1) & 255;
    }
  }
  return out;
}

std::string Expand(const std::string& stream, size_t cap) {
  // Guard bytes after the output catch any write past it.
  std::vector<uint8_t> out(cap + 64, 0xA5);
  const size_t n =
      ExpandLzssToMemory(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), out.data(), cap);
  for (size_t i = cap; i < out.size(); ++i)
    if (out[i] != 0xA5) ADD_FAILURE() << "write past the output at " << i;
  return std::string(out.begin(), out.begin() + n);
}

std::string ExpandThroughFile(const std::string& stream, uint64_t stored, uint64_t cap, bool* ok = nullptr) {
  std::FILE* in = std::tmpfile();
  std::fwrite("JUNK", 1, 4, in);  // the entry starts after other data
  std::fwrite(stream.data(), 1, stream.size(), in);
  std::fwrite("TAIL", 1, 4, in);  // and is followed by more
  std::fseek(in, 4, SEEK_SET);
  GameFolder folder;
  AtomicFile out;
  EXPECT_TRUE(OpenAtomicFile(out, folder.path() + "out.bin", kWithoutSync));
  const bool done = ExpandLzssToFile(in, stored, cap, out);
  std::fclose(in);
  EXPECT_TRUE(CommitAtomicFile(out).ok());
  if (ok) *ok = done;
  return folder.read("out.bin");
}

std::string Literal(char c) { return "1 " + Bits(uint8_t(c), 8); }
std::string Copy(unsigned position, unsigned length) {
  return "0 " + Bits(position, 8) + Bits(length - 2, 4);
}

struct HandCase {
  const char* what;
  std::string bits;
  size_t cap;
  std::string expected;
};

TEST(Lzss, HandBuiltStreams) {
  const std::vector<HandCase> cases = {
      {"copy of count 0 from position 0 gives two spaces", Copy(0, 2), 100, "  "},
      {"literals", Literal('a') + Literal('b') + Literal('c'), 100, "abc"},
      {"a copy overlapping its own output repeats it", Literal('x') + Copy(239, 17), 100,
       std::string(18, 'x')},
      {"a copy across the end of the spaces reads the first written bytes",
       Literal('p') + Literal('q') + Copy(237, 5), 100, "pq  pq "},
      {"a copy is cut at the expanded length", Literal('z') + Copy(239, 17), 4, "zzzz"},
      {"decoding stops when the output is full", Literal('a') + Literal('b') + Literal('c'), 2, "ab"},
      {"an incomplete last literal is dropped", Literal('a') + "1 0101", 100, "a"},
      {"an incomplete last copy is dropped", Literal('a') + "0 0000", 100, "a"},
      {"zero padding after the last token adds nothing", Literal('a') + "0000000", 100, "a"},
      {"an empty stream gives nothing", "", 100, ""},
  };
  for (const HandCase& c : cases) {
    const std::string stream = BitBytes(c.bits);
    EXPECT_EQ(Expand(stream, c.cap), c.expected) << c.what;
    EXPECT_EQ(ExpandThroughFile(stream, stream.size(), c.cap), c.expected) << c.what << " (to a file)";
    EXPECT_EQ(ReferenceExpand(stream, c.cap), c.expected) << c.what << " (reference)";
  }
}

TEST(Lzss, CopyFromTheWritePositionReachesBack256Bytes) {
  // 256 literals fill the ring once; a copy from the write position itself
  // then repeats the output from 256 bytes back.
  std::string bits, expected;
  for (int i = 0; i < 256; ++i) {
    bits += Literal(char(i));
    expected += char(i);
  }
  bits += Copy((239 + 256) & 255, 17);
  for (int i = 0; i < 17; ++i) expected += char(i);
  const std::string stream = BitBytes(bits);
  EXPECT_EQ(Expand(stream, 10000), expected);
  EXPECT_EQ(ExpandThroughFile(stream, stream.size(), 10000), expected);
}

TEST(Lzss, StoredLengthLimitsTheBytesRead) {
  const std::string stream = BitBytes(Literal('a') + Literal('b') + Literal('c'));
  // Only the first two bytes belong to the entry: one whole literal.
  EXPECT_EQ(ExpandThroughFile(stream, 2, 100), "a");
  EXPECT_EQ(Expand(stream.substr(0, 2), 100), "a");
  // A stored length past the end of the file ends the stream at the file's end
  // (the 4 bytes after the stream are read too, as the file holds them).
  bool ok = false;
  EXPECT_EQ(ExpandThroughFile(stream, 1000, 3, &ok), "abc");
  EXPECT_TRUE(ok);
}

TEST(Lzss, WriteErrorEndsTheFileExpansion) {
  std::string bits;
  for (int i = 0; i < 300000; ++i)
    bits += Literal(char('a' + i % 26));
  const std::string stream = BitBytes(bits);
  std::FILE* in = std::tmpfile();
  std::fwrite(stream.data(), 1, stream.size(), in);
  std::rewind(in);
  GameFolder folder;
  folder.write("out.bin", "old");
  AtomicFile out;
  ASSERT_TRUE(
      OpenAtomicFile(out, folder.path() + "out.bin", {.durable = false, .faults = {.failWriteCall = 1}}));
  uint64_t produced = 0;
  EXPECT_FALSE(ExpandLzssToFile(in, stream.size(), 300000, out, &produced));
  std::fclose(in);
  EXPECT_LT(produced, 300000u); // it stopped at the first window that could not be written
  EXPECT_FALSE(CommitAtomicFile(out).ok());
  EXPECT_EQ(folder.read("out.bin"), "old");
}

// Random bit streams exercise every token, every distance and every boundary
// of the decoder's windows; the plain ring decoder must agree byte for byte.
TEST(Lzss, AgreesWithThePlainRingDecoderOnRandomStreams) {
  std::mt19937 random(1234);
  for (int round = 0; round < 310; ++round) {
    const bool big = round >= 300;  // large enough to cross the file decoder's windows
    const size_t size = big ? 100000 + random() % 300000 : random() % 600;
    // Mostly literals in some rounds, mostly copies in others.
    const unsigned literalShare = random() % 100;
    std::string bits;
    for (size_t count = 0; count < size * 8 + 13;) {
      if (random() % 100 < literalShare) {
        bits += Literal(char(random()));
        count += 9;
      } else {
        bits += Copy(random() % 256, 2 + random() % 16);
        count += 13;
      }
    }
    const std::string stream = BitBytes(bits).substr(0, size);
    const size_t full = ReferenceExpand(stream, SIZE_MAX).size();
    std::vector<size_t> caps = {full, full / 2 + 1};
    if (!big) caps.insert(caps.end(), {full + 7, size_t(random() % (full + 1)), 0, 1, 255, 256, 257});
    for (size_t cap : caps) {
      const std::string expected = ReferenceExpand(stream, cap);
      ASSERT_EQ(Expand(stream, cap), expected) << "round " << round << " cap " << cap;
      if (round % 10 == 0 || big) {
        ASSERT_EQ(ExpandThroughFile(stream, stream.size(), cap), expected)
            << "round " << round << " cap " << cap;
      }
    }
  }
}

TEST(Lzss, MaxExpandedLengthBoundsEveryStream) {
  // The densest stream: copies of 17 bytes only.
  std::string bits;
  for (int i = 0; i < 1000; ++i) bits += Copy(0, 17);
  const std::string stream = BitBytes(bits);
  const std::string out = Expand(stream, 100000);
  EXPECT_EQ(out.size(), 17000u);
  EXPECT_LE(out.size(), LzssMaxExpandedLength(stream.size()));
  EXPECT_LT(LzssMaxExpandedLength(stream.size()), 17000u + 100);
}

}  // namespace
