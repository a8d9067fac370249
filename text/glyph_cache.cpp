// The glyph cache: a hash lookup and the stored coverage, so drawing a
// character again costs only its blend.
#include "text/glyph_cache.h"

#include <algorithm>

namespace {

// The largest value a 12-bit field holds, so width and height each fit their place in the key.
constexpr int kMaxCachedSide = 4095;

// face (8 bits) | bold (1) | width (12) | height (12) | bytes (16)
uint64_t GlyphKey(const GlyphRenderer& r, uint8_t first, uint8_t second) {
  // Fields must not overlap, or two characters would share an entry: face 0, not bold, 24 x 24,
  // bytes 0x82 0xA0 gives 0x1801882A0.
  return (uint64_t(r.faceIndex & 0xFF) << 41) | (uint64_t(r.bold) << 40) | (uint64_t(r.glyphWidth) << 28) |
         (uint64_t(r.glyphHeight) << 16) | (uint64_t(first) << 8) | second;
}

// Checked before a key is made: faceIndex is -1 until a font is selected, and the key's mask would
// turn that into 255.
bool Cacheable(const GlyphRenderer& r) {
  return r.faceIndex >= 0 && r.faceIndex < 256 && r.glyphWidth > 0 && r.glyphWidth <= kMaxCachedSide &&
         r.glyphHeight > 0 && r.glyphHeight <= kMaxCachedSide;
}

size_t CellBytes(const GlyphRenderer& r) {
  return size_t(std::max(r.glyphWidth, 0)) * size_t(std::max(r.glyphHeight, 0));
}

// Renders a character that is not in the cache into it; its offset.
uint32_t Render(GlyphCache& cache, GlyphRenderer& renderer, uint64_t key, uint8_t first, uint8_t second) {
  const size_t cellBytes = CellBytes(renderer);
  // Both are emptied together, since an offset means nothing without its bytes; at 24 x 24, 576
  // bytes each, 58254 characters fit in 32 MiB.
  if (cache.bytes.size() + cellBytes > cache.limitBytes) {
    cache.offsets.clear();
    cache.bytes.clear();
  }
  // An offset stays right when the resize moves the storage, where a pointer would not.
  const size_t offset = cache.bytes.size();
  cache.bytes.resize(offset + cellBytes);
  RenderGlyphCoverage(renderer, first, second, cache.bytes.data() + offset);
  cache.offsets.emplace(key, uint32_t(offset));
  ++cache.rendered;
  return uint32_t(offset);
}

} // namespace

const uint8_t* CachedGlyphCoverage(GlyphCache& cache, GlyphRenderer& renderer, uint8_t first, uint8_t second,
                                   std::vector<uint8_t>& scratch) {
  if (!Cacheable(renderer)) {
    scratch.resize(CellBytes(renderer));
    RenderGlyphCoverage(renderer, first, second, scratch.data());
    return scratch.data();
  }
  const uint64_t key = GlyphKey(renderer, first, second);
  const auto found = cache.offsets.find(key);
  if (found != cache.offsets.end()) return cache.bytes.data() + found->second;
  const uint32_t offset = Render(cache, renderer, key, first, second); // may move the bytes
  return cache.bytes.data() + offset;
}

// A character already cached gives false, so it does not count towards maxGlyphs in
// RenderGlyphsAhead. Rendering here also invalidates pointers CachedGlyphCoverage returned into
// the cache.
bool PrepareGlyph(GlyphCache& cache, GlyphRenderer& renderer, uint8_t first, uint8_t second) {
  if (!Cacheable(renderer)) return false;
  const uint64_t key = GlyphKey(renderer, first, second);
  if (cache.offsets.count(key)) return false;
  Render(cache, renderer, key, first, second);
  return true;
}
