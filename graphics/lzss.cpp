#include "graphics/lzss.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"

// The decoder writes into a window whose 256 bytes before the write index hold
// the last 256 output bytes, so the ring is never kept separately: ring
// position p is the byte at distance ((write position - p) mod 256), 256 when
// that is 0. Before any output the window holds the ring's initial image.

namespace {

struct BitCursor {
  const uint8_t* in;
  const uint8_t* end;
  uint64_t bits = 0;   // the next bits, most significant first
  unsigned count = 0;  // how many of them are valid
  bool finalInput = true;
};

enum class Stop { Window, Full, NeedInput, End };

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t v;
  std::memcpy(&v, from, 8);
  std::memcpy(to, &v, 8);
}

// Refills to at least 56 bits; needs 8 readable bytes. The bits below count
// may already hold the following bits; they are ORed with the same values.
inline void RefillFast(BitCursor& c) {
  c.bits |= LoadBigEndian64(c.in) >> c.count;
  c.in += (63 - c.count) >> 3;
  c.count |= 56;
}

inline void RefillBytes(BitCursor& c) {
  while (c.count <= 56 && c.in < c.end) {
    c.bits |= uint64_t(*c.in++) << (56 - c.count);
    c.count += 8;
  }
}

// The image of the ring before the first byte is written, as the 256 bytes
// that precede output position 0: ring positions 239-255 then 0-238.
void FillInitialHistory(uint8_t* history) {
  for (unsigned i = 0; i < kLzssRingSize; ++i) {
    const unsigned ring = (i + kLzssRingStart) & 255;
    history[i] = ring < kLzssSpaceCount ? 0x20 : 0x00;
  }
}

// Bytes a fast-loop step may write beyond the write index (4 tokens, each
// copying in 8-byte pieces).
constexpr size_t kFastReach = 4 * 24;

// Decodes whole tokens into w[n...] while n < stop; a token that would go
// beyond cap is cut there (and Full returned). w[n - 256, n) must hold the
// history. The ring position of window index i is (i + bias) & 255.
Stop DecodeTokens(BitCursor& c, uint8_t* w, size_t& n_, size_t stop, size_t cap, unsigned bias) {
  size_t n = n_;
  const size_t fastEnd = cap >= kFastReach ? std::min(stop, cap - kFastReach) : 0;
  uint64_t bits = c.bits;
  unsigned count = c.count;

  // One token; the literal byte is stored before the flag is looked at (a
  // copy overwrites it), which keeps the literal path short.
  auto token = [&]() __attribute__((always_inline)) {
    w[n] = uint8_t(bits >> 55);
    if (bits >> 63) {
      bits <<= 9;
      count -= 9;
      ++n;
      return;
    }
    const unsigned p = unsigned(bits >> 55) & 255;
    const size_t length = (unsigned(bits >> 51) & 15) + 2;
    bits <<= 13;
    count -= 13;
    size_t distance = (n + bias - p) & 255;
    if (distance == 0) distance = 256;
    uint8_t* to = w + n;
    const uint8_t* from = to - distance;
    if (distance >= 8) {  // 8-byte pieces never read what they write
      Copy8(to, from);
      Copy8(to + 8, from + 8);
      if (length > 16) Copy8(to + 16, from + 16);
    } else if (distance == 1) {
      std::memset(to, *from, 24);
    } else {
      for (size_t k = 0; k < length; ++k) to[k] = from[k];
    }
    n += length;
  };

  while (n < fastEnd && c.end - c.in >= 8) {
    c.bits = bits;
    c.count = count;
    RefillFast(c);
    bits = c.bits;
    count = c.count;
    // 56 bits hold four tokens of at most 13 bits.
    token();
    token();
    token();
    token();
  }
  c.bits = bits;
  c.count = count;

  // The exact loop: whole tokens only, every write checked against cap.
  Stop result = Stop::Window;
  while (n < stop) {
    RefillBytes(c);
    const unsigned need = c.count == 0 ? 9 : ((c.bits >> 63) ? 9 : 13);
    if (c.count < need) {
      result = c.finalInput ? Stop::End : Stop::NeedInput;
      break;
    }
    if (n >= cap) {
      result = Stop::Full;
      break;
    }
    if (c.bits >> 63) {
      w[n++] = uint8_t(c.bits >> 55);
      c.bits <<= 9;
      c.count -= 9;
      continue;
    }
    const unsigned p = unsigned(c.bits >> 55) & 255;
    const size_t length = (unsigned(c.bits >> 51) & 15) + 2;
    c.bits <<= 13;
    c.count -= 13;
    size_t distance = (n + bias - p) & 255;
    if (distance == 0) distance = 256;
    const size_t todo = std::min(length, cap - n);
    for (size_t k = 0; k < todo; ++k, ++n) w[n] = w[n - distance];
    if (todo < length) {
      result = Stop::Full;
      break;
    }
  }
  n_ = n;
  return result;
}

}  // namespace

uint64_t LzssMaxExpandedLength(uint64_t storedLength) {
  // A 13-bit token yields at most 17 bytes; a 9-bit literal one.
  return (storedLength * 8 / 13) * kLzssMaxMatch + kLzssMaxMatch;
}

uint64_t LzssMaxStoredLength(uint64_t expandedLength) { return (expandedLength * 9 + 7) / 8; }

size_t ExpandLzssToMemory(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength) {
  if (outLength == 0) return 0;
  BitCursor c{in, in + inLength};
  // The first 256 bytes go through a small window that carries the ring's
  // initial image; after that the output itself holds the history.
  uint8_t head[kLzssRingSize + kLzssRingSize + kLzssMaxMatch + kFastReach];
  FillInitialHistory(head);
  size_t n = kLzssRingSize;
  const size_t headCap = kLzssRingSize + std::min<size_t>(outLength, kLzssRingSize + kLzssMaxMatch);
  Stop stop = DecodeTokens(c, head, n, 2 * kLzssRingSize, headCap, kLzssRingStart);
  size_t produced = n - kLzssRingSize;
  std::memcpy(out, head + kLzssRingSize, produced);
  if (stop != Stop::Window || produced >= outLength) return produced;
  // Window index i of the output is output position i; 256 is 0 modulo 256.
  DecodeTokens(c, out, produced, outLength, outLength, kLzssRingStart);
  return produced;
}

bool ExpandLzssToFile(std::FILE* in, uint64_t storedLength, uint64_t expandedLength, AtomicFile& out,
                      uint64_t* produced) {
  constexpr size_t kInputChunk = 64 * 1024;
  constexpr size_t kWindowData = 256 * 1024;
  constexpr size_t kSlack = 128;  // room for the tokens that may end past the stop index
  std::vector<uint8_t> input(kInputChunk + 16);
  std::vector<uint8_t> window(kLzssRingSize + kWindowData + kFastReach + kSlack);
  uint8_t* w = window.data();
  FillInitialHistory(w);

  uint64_t readSoFar = 0, written = 0;
  bool ok = true;
  BitCursor c{input.data(), input.data()};
  c.finalInput = false;
  auto readMore = [&]() {
    const size_t keep = size_t(c.end - c.in);
    std::memmove(input.data(), c.in, keep);
    size_t want = kInputChunk;
    if (storedLength - readSoFar < want) want = size_t(storedLength - readSoFar);
    size_t got = want ? std::fread(input.data() + keep, 1, want, in) : 0;
    readSoFar += got;
    if (got < want && std::ferror(in)) ok = false;
    c.in = input.data();
    c.end = input.data() + keep + got;
    if (got < want || readSoFar >= storedLength) c.finalInput = true;
  };
  readMore();

  size_t n = kLzssRingSize;
  unsigned bias = kLzssRingStart;
  const size_t windowStop = kLzssRingSize + kWindowData;
  while (ok) {
    const uint64_t remaining =
        expandedLength - written;  // bytes still allowed, counted from window index 256
    const size_t logicalCap =
        remaining > kWindowData + kFastReach ? SIZE_MAX : size_t(kLzssRingSize + remaining);
    const size_t cap = std::min(logicalCap, window.size());
    const size_t stop = std::min(logicalCap, windowStop);
    const Stop why = DecodeTokens(c, w, n, stop, cap, bias);
    if (why == Stop::NeedInput) {
      readMore();
      continue;
    }
    const size_t fresh = n - kLzssRingSize;
    if (fresh && !AppendToAtomicFile(out, w + kLzssRingSize, fresh)) ok = false;
    written += fresh;
    if (why != Stop::Window || written >= expandedLength) break;
    // Keep the last 256 bytes as the history of the next window.
    std::memmove(w, w + n - kLzssRingSize, kLzssRingSize);
    bias = unsigned(bias + fresh) & 255;
    n = kLzssRingSize;
  }
  if (produced) *produced = written;
  return ok;
}
