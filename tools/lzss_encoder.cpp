#include "tools/lzss_encoder.h"

#include <cstring>
#include <limits>

#include "graphics/lzss.h"
#include "tools/bit_writer.h"

// The decoder's ring starts with spaces at positions 0-238, so the coder sees
// the data behind 239 spaces it may copy from. Ring positions 239-255 are
// never read before they are written.

namespace {

constexpr uint32_t kLiteralBits = 9;
constexpr uint32_t kCopyBits = 13;
constexpr size_t kWindow = kLzssRingSize;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

}  // namespace

std::vector<uint8_t> CompressLzss(const uint8_t* data, size_t size) {
  const size_t prefix = kLzssSpaceCount;
  std::vector<uint8_t> text(prefix + size);
  std::memset(text.data(), 0x20, prefix);
  if (size) std::memcpy(text.data() + prefix, data, size);
  const size_t total = text.size();

  // Longest copy at every position of the data, found through chains of
  // earlier positions that start with the same two bytes.
  std::vector<uint32_t> head(65536, kNone), previous(total, kNone);
  std::vector<uint8_t> bestLength(size, 0);
  std::vector<uint16_t> bestDistance(size, 0);
  auto key = [&](size_t at) { return (uint32_t(text[at]) << 8) | text[at + 1]; };
  auto insert = [&](size_t at) {
    if (at + 1 >= total) return;
    const uint32_t k = key(at);
    previous[at] = head[k];
    head[k] = uint32_t(at);
  };
  for (size_t at = 0; at < prefix; ++at) insert(at);
  for (size_t i = 0; i < size; ++i) {
    const size_t at = prefix + i;
    const size_t room = std::min<size_t>(kLzssMaxMatch, size - i);
    if (room >= kLzssMinMatch) {
      size_t best = 0, bestDist = 0;
      for (uint32_t candidate = head[key(at)]; candidate != kNone; candidate = previous[candidate]) {
        const size_t distance = at - candidate;
        if (distance > kWindow) break;
        if (text[candidate + best] != text[at + best]) continue;
        size_t length = 0;
        while (length < room && text[candidate + length] == text[at + length]) ++length;
        if (length > best) {
          best = length;
          bestDist = distance;
          if (best == room) break;
        }
      }
      if (best >= kLzssMinMatch) {
        bestLength[i] = uint8_t(best);
        bestDistance[i] = uint16_t(bestDist);
      }
    }
    insert(at);
  }

  // Cheapest coding of the rest of the data from every position; any prefix
  // of a copy is a copy too.
  std::vector<uint64_t> cost(size + 1, 0);
  std::vector<uint8_t> take(size, 1);
  for (size_t i = size; i-- > 0;) {
    uint64_t best = kLiteralBits + cost[i + 1];
    uint8_t length = 1;
    for (size_t l = kLzssMinMatch; l <= bestLength[i]; ++l) {
      const uint64_t c = kCopyBits + cost[i + l];
      if (c < best) {
        best = c;
        length = uint8_t(l);
      }
    }
    cost[i] = best;
    take[i] = length;
  }

  BitWriter out;
  out.bytes.reserve(size_t(cost[0] / 8 + 1));
  for (size_t i = 0; i < size;) {
    if (take[i] == 1) {
      out.put(1, 1);
      out.put(data[i], 8);
      ++i;
      continue;
    }
    // The copy source as a ring position: data position j sits at (239 + j) mod 256.
    const int64_t source = int64_t(i) - int64_t(bestDistance[i]);
    const uint32_t ring = uint32_t((int64_t(kLzssRingStart) + source) & 255);
    out.put(0, 1);
    out.put(ring, 8);
    out.put(uint32_t(take[i] - kLzssMinMatch), 4);
    i += take[i];
  }
  return out.finish();
}
