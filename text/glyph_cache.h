#pragma once
// Coverage maps of characters kept once rendered: a character's coverage
// depends only on the font file, the cell size, bold and its two bytes.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "text/glyph_renderer.h"

struct GlyphCache {
  std::unordered_map<uint64_t, uint32_t> offsets; // key -> offset of the coverage in bytes
  std::vector<uint8_t> bytes;                     // the coverage maps, one after the other
  size_t limitBytes = size_t(32) << 20;           // past this the cache starts again empty
  uint64_t rendered = 0;                          // characters rendered into the cache so far
};

// Renders the character into the cache unless it is there (or its cell is too
// large to be kept); true when it was rendered now.
bool PrepareGlyph(GlyphCache& cache, GlyphRenderer& renderer, uint8_t first, uint8_t second);

// The coverage (glyphWidth x glyphHeight, rows top-down) of the two bytes in
// the renderer's selected font: rendered on first use, then read from the
// cache without allocating. Valid until the next call. Cells larger than
// 4095 pixels a side are rendered each time into scratch.
const uint8_t* CachedGlyphCoverage(GlyphCache& cache, GlyphRenderer& renderer, uint8_t first, uint8_t second,
                                   std::vector<uint8_t>& scratch);
