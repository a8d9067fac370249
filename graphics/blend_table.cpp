/*
 * Fills the product table at compile time, before any code runs.
 */
#include "graphics/blend_table.h"

namespace {

constexpr BlendTable MakeBlendTable() {
  BlendTable table{};
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) table.t[a][b] = static_cast<uint8_t>(a * b / 255);
  return table;
}

}  // namespace

// Needs the header's extern declaration; constexpr alone would make it internal.
constexpr BlendTable kBlendTable = MakeBlendTable();
