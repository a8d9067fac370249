// DrawGlyph: a character cell blended into the display surface and stored in
// the text layer. A cached character costs a hash lookup and the blend; nothing
// is allocated then.
#include "text/draw_glyph.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "text/glyph_blend.h"

TextGlyphs::~TextGlyphs() {
  if (started) FreeGlyphRenderer(renderer);
}

namespace {

GlyphStyle WindowStyle(const TextWindow& w) {
  return GlyphStyle{w.glyphW, w.glyphH, w.bold != 0, w.shadow != 0};
}

bool FontMatches(const Engine& engine, const GlyphStyle& style) {
  const TextGlyphs& glyphs = engine.textGlyphs;
  return glyphs.fontSelected && glyphs.renderer.glyphWidth == style.width &&
         glyphs.renderer.glyphHeight == style.height && glyphs.renderer.bold == style.bold &&
         glyphs.renderer.faceName == engine.fonts.currentFont;
}

bool SelectStyledFont(Engine& engine, const GlyphStyle& style) {
  TextGlyphs& glyphs = engine.textGlyphs;
  if (!glyphs.started) {
    InitGlyphRenderer(glyphs.renderer);
    glyphs.started = true;
  }
  glyphs.fontSelected =
      SelectGlyphFont(glyphs.renderer, engine.fonts.currentFont, style.width, style.height, style.bold);
  return glyphs.fontSelected;
}

// The text layer keeps, for every pixel text touched, the colour times the
// coverage and the coverage; pixels a cell leaves uncovered keep what an
// earlier cell put there.
void StoreInTextLayer(Engine& engine, const uint8_t* coverage, int32_t x, int32_t y, uint32_t rgb) {
  ScreenSurfaces& screen = engine.screen;
  DibBitmap& layer = screen.textLayer.bitmap;
  const int32_t width = layer.width, height = layer.height;
  if (!HasPicture(layer) || layer.bitCount != 24 ||
      screen.textCoverage.size() != size_t(width) * size_t(height))
    return;
  const auto& T = kBlendTable.t;
  const uint8_t* tint[3] = {T[rgb & 0xFF], T[(rgb >> 8) & 0xFF], T[(rgb >> 16) & 0xFF]};
  const int32_t fw = engine.textGlyphs.renderer.glyphWidth, fh = engine.textGlyphs.renderer.glyphHeight;
  const int64_t i0 = std::max<int64_t>(0, -int64_t(x)), i1 = std::min<int64_t>(fw, int64_t(width) - x);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(y)), j1 = std::min<int64_t>(fh, int64_t(height) - y);
  for (int64_t j = j0; j < j1; ++j) {
    const int32_t row = int32_t(y + j);
    uint8_t* pixels = RowOf(layer, row);
    uint8_t* cov = screen.textCoverage.data() + size_t(height - 1 - row) * size_t(width);
    const uint8_t* source = coverage + j * fw;
    for (int64_t i = i0; i < i1; ++i) {
      const uint8_t c = source[i];
      if (c == 0) continue;
      const int64_t px = x + i;
      cov[px] = c;
      for (int k = 0; k < 3; ++k)
        pixels[3 * px + k] = tint[k][c];
    }
  }
}

// Blends the cell into the display surface and shows it on the window; the
// coverage drawn, or null when no font could be had.
const uint8_t* DrawCellOnDisplay(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y,
                                 uint32_t rgb, const GlyphStyle& style) {
  if (!FontMatches(engine, style) && !SelectStyledFont(engine, style)) return nullptr;
  TextGlyphs& glyphs = engine.textGlyphs;
  const uint8_t* coverage = CachedGlyphCoverage(glyphs.cache, glyphs.renderer, first, second, glyphs.scratch);
  const int32_t fw = glyphs.renderer.glyphWidth, fh = glyphs.renderer.glyphHeight;
  BlendGlyphCell(engine.screen.display.bitmap, x, y, coverage, fw, fh, rgb, style.shadow);
  // The cell and the column its shadow falls on.
  PresentDisplay(engine, PixelRect{x, y, fw + 1, fh});
  return coverage;
}

} // namespace

bool SelectTextFont(Engine& engine) { return SelectStyledFont(engine, WindowStyle(engine.textWindow)); }

void DrawGlyph(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb) {
  DrawGlyphStyled(engine, first, second, x, y, rgb, WindowStyle(engine.textWindow));
}

void DrawGlyphStyled(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb,
                     const GlyphStyle& style) {
  if (const uint8_t* coverage = DrawCellOnDisplay(engine, first, second, x, y, rgb, style))
    StoreInTextLayer(engine, coverage, x, y, rgb);
}

void DrawGlyphOnDisplay(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb) {
  DrawCellOnDisplay(engine, first, second, x, y, rgb, WindowStyle(engine.textWindow));
}
