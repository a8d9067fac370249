/*
 * Builds the byte strings that archive and picture tests feed to readers. An archive's index is
 * written twice, once to learn its size and once with the real offsets, and the payloads follow it
 * in entry order. The BMP and bit helpers keep no state.
 */
#include "archive_fixture.h"

#include "graphics/archive_format.h"

std::string BuildArchiveBytes(const std::vector<FixtureEntry>& entries, bool plain) {
  std::vector<ArchiveIndexEntry> index(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) index[i].name = entries[i].name;
  // This pass is just for the size, so the index length has to be settled by the names and the
  // entry count set above.
  const uint32_t base = uint32_t(WriteArchiveIndex(0, index, plain).size());
  uint32_t at = 0;
  std::string data;
  for (size_t i = 0; i < entries.size(); ++i) {
    const FixtureEntry& e = entries[i];
    index[i].kind = e.kind;
    // An explicit offset changes the index alone; the payload is still appended in turn. Payloads
    // of 3 and 5 bytes get offsets 0 and 3.
    index[i].offset = e.offset >= 0 ? uint32_t(e.offset) : at;
    index[i].storedLength = uint32_t(e.payload.size());
    index[i].expandedLength = e.expandedLength >= 0 ? uint32_t(e.expandedLength) : uint32_t(e.payload.size());
    data += e.payload;
    at += uint32_t(e.payload.size());
  }
  const std::vector<uint8_t> head = WriteArchiveIndex(base, index, plain);
  return std::string(head.begin(), head.end()) + data;
}

std::string MakeBmp24(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  // Rows are padded to 4 bytes: width 3 gives (72 + 31) / 32 * 4 = 12 for 9 pixel bytes.
  const int stride = ((width * 24 + 31) / 32) * 4;
  std::string pixels(size_t(stride) * height, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      char* p = &pixels[size_t(height - 1 - y) * stride + 3 * x];
      p[0] = char(c & 255);
      p[1] = char((c >> 8) & 255);
      p[2] = char((c >> 16) & 255);
    }
  std::string h(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = char((v >> (8 * i)) & 255);
  };
  h[0] = 'B';
  h[1] = 'M';
  put32(2, uint32_t(54 + pixels.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  h[26] = 1;
  h[28] = 24;
  return h + pixels;
}

std::string BitBytes(const std::string& bits) {
  std::string out;
  unsigned count = 0;
  uint8_t current = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    current = uint8_t((current << 1) | (c == '1'));
    if (++count == 8) {
      out += char(current);
      count = 0;
      current = 0;
    }
  }
  // "101" leaves 5 in three bits, shifted by 5 to 0xA0.
  if (count) out += char(current << (8 - count));
  return out;
}

std::string Bits(uint32_t value, unsigned width) {
  std::string s;
  // The i < 32 test comes first because shifting a 32-bit value by 32 or more is undefined.
  for (unsigned i = width; i-- > 0;) s += (i < 32 && ((value >> i) & 1)) ? '1' : '0';
  return s + ' ';
}
