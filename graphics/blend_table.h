#pragma once
// The blend table: T[a][b] = floor(a * b / 255). Every blend of the engine is
// T[src][alpha] + T[dst][255 - alpha] per channel, every tint T[pixel][colour].
#include <cstdint>

struct BlendTable {
  uint8_t t[256][256];
};

// Computed when the program is built; a constant, shared by every engine.
extern const BlendTable kBlendTable;

// floor(x / 255) for 0 <= x <= 65535, without a division; equal to the table
// for every product a * b (the vector blends rely on it).
constexpr uint32_t DivideBy255(uint32_t x) { return (x * 0x8081u) >> 23; }
