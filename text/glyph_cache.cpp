// The glyph cache: a hash lookup and the stored coverage, so drawing a
// character again costs only its blend.
#include "text/glyph_cache.h"

#include <algorithm>

namespace {

// The largest side that fits the key's 12-bit width and height fields; 4096 would spill into the
// field above and let different cells share a key.
constexpr int kMaxCachedSide = 4095;

// face (8 bits) | bold (1) | width (12) | height (12) | bytes (16)
uint64_t GlyphKey(const GlyphRenderer& r, uint8_t first, uint8_t second) {
  return (uint64_t(r.faceIndex & 0xFF) << 41) | (uint64_t(r.bold) << 40) | (uint64_t(r.glyphWidth) << 28) |
         (uint64_t(r.glyphHeight) << 16) | (uint64_t(first) << 8) | second;
}

} // namespace

const uint8_t* CachedGlyphCoverage(GlyphCache& cache, GlyphRenderer& renderer, uint8_t first, uint8_t second,
                                   std::vector<uint8_t>& scratch) {
  const size_t cellBytes =
      size_t(std::max(renderer.glyphWidth, 0)) * size_t(std::max(renderer.glyphHeight, 0));
  // A face index of -1, as FreeGlyphRenderer leaves it, or above 255 has no 8-bit value of its own
  // in the key, so such glyphs bypass the cache.
  const bool cacheable = renderer.faceIndex >= 0 && renderer.faceIndex < 256 && renderer.glyphWidth > 0 &&
                         renderer.glyphWidth <= kMaxCachedSide && renderer.glyphHeight > 0 &&
                         renderer.glyphHeight <= kMaxCachedSide;
  if (!cacheable) {
    scratch.resize(cellBytes);
    RenderGlyphCoverage(renderer, first, second, scratch.data());
    return scratch.data();
  }
  const uint64_t key = GlyphKey(renderer, first, second);
  const auto found = cache.offsets.find(key);
  if (found != cache.offsets.end()) return cache.bytes.data() + found->second;
  // The offsets index into bytes, so both are emptied together. With the default limit of
  // 33,554,432 bytes, even a 4095 x 4095 cell (16,769,025) then fits.
  if (cache.bytes.size() + cellBytes > cache.limitBytes) {
    cache.offsets.clear();
    cache.bytes.clear();
  }
  // Growing the vector can move its storage, so the map keeps offsets, not pointers.
  const size_t offset = cache.bytes.size();
  cache.bytes.resize(offset + cellBytes);
  RenderGlyphCoverage(renderer, first, second, cache.bytes.data() + offset);
  cache.offsets.emplace(key, uint32_t(offset));
  return cache.bytes.data() + offset;
}
