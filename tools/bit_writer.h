#pragma once
// Writes bits most significant first, as the archive codings read them.
#include <cstdint>
#include <vector>

struct BitWriter {
  std::vector<uint8_t> bytes;
  uint64_t pending = 0;  // bits not yet written, right-aligned
  unsigned count = 0;

  void put(uint32_t value, unsigned bits) {  // bits <= 32
    pending = (pending << bits) | (value & ((uint64_t(1) << bits) - 1));
    count += bits;
    while (count >= 8) {
      count -= 8;
      bytes.push_back(uint8_t(pending >> count));
    }
  }
  // Pads the last byte with zero bits.
  std::vector<uint8_t> finish() {
    if (count) bytes.push_back(uint8_t(pending << (8 - count)));
    count = 0;
    pending = 0;
    return std::move(bytes);
  }
};
