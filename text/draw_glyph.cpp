// DrawGlyph: a character cell blended into the display surface and stored in
// the text layer. A cached character costs a hash lookup and the blend; nothing
// is allocated then.
#include "text/draw_glyph.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/screen.h"
#include "text/glyph_blend.h"
#include "text/text_rows.h"

TextGlyphs::~TextGlyphs() {
  if (started) FreeGlyphRenderer(renderer);
}

namespace {

GlyphStyle WindowStyle(const Engine& engine) {
  const TextWindow& w = engine.textWindow;
  const TextSettings& s = engine.textSettings;
  return GlyphStyle{w.glyphW, w.glyphH, w.bold != 0, w.shadow != 0, s.shadowX, s.shadowY};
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
  const int32_t fw = engine.textGlyphs.renderer.glyphWidth, fh = engine.textGlyphs.renderer.glyphHeight;
  const int64_t i0 = std::max<int64_t>(0, -int64_t(x)), i1 = std::min<int64_t>(fw, int64_t(width) - x);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(y)), j1 = std::min<int64_t>(fh, int64_t(height) - y);
  if (i0 >= i1 || j0 >= j1) return;
  const int32_t top = int32_t(y + j0);
  MarkTextLayerInked(screen, top, int32_t(y + j1 - 1));
  uint8_t* map = screen.textCoverage.data() + size_t(height - 1 - top) * size_t(width) + size_t(x + i0);
  StoreCoverageRect(BestBlendKernel(), RowOf(layer, top) + 3 * (x + i0), -ptrdiff_t(layer.stride), map,
                    -ptrdiff_t(width), coverage + j0 * fw + i0, fw, int(j1 - j0), int(i1 - i0), rgb);
}

// Blends the cell into the display surface and shows it on the window; the
// coverage drawn, or null when no font could be had.
const uint8_t* DrawCellOnDisplay(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y,
                                 uint32_t rgb, const GlyphStyle& style) {
  if (!FontMatches(engine, style) && !SelectStyledFont(engine, style)) return nullptr;
  TextGlyphs& glyphs = engine.textGlyphs;
  const uint8_t* coverage = CachedGlyphCoverage(glyphs.cache, glyphs.renderer, first, second, glyphs.scratch);
  const int32_t fw = glyphs.renderer.glyphWidth, fh = glyphs.renderer.glyphHeight;
  BlendGlyphCell(engine.screen.display.bitmap, x, y, coverage, fw, fh, rgb, style.shadow, style.shadowX,
                 style.shadowY);
  // The cell and the pixels its shadow falls on.
  const ShadowedCellRect shown = ShadowedCell(x, y, fw, fh, style.shadow, style.shadowX, style.shadowY);
  PresentDisplay(engine, PixelRect{int32_t(shown.x), int32_t(shown.y), shown.width, shown.height});
  return coverage;
}

} // namespace

bool TextFontSelected(const Engine& engine) { return FontMatches(engine, WindowStyle(engine)); }

bool SelectTextFont(Engine& engine) { return SelectStyledFont(engine, WindowStyle(engine)); }

void DrawGlyph(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb) {
  DrawGlyphStyled(engine, first, second, x, y, rgb, WindowStyle(engine));
}

void DrawGlyphStyled(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb,
                     const GlyphStyle& style) {
  if (const uint8_t* coverage = DrawCellOnDisplay(engine, first, second, x, y, rgb, style))
    StoreInTextLayer(engine, coverage, x, y, rgb);
}

void DrawGlyphOnDisplay(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb) {
  DrawCellOnDisplay(engine, first, second, x, y, rgb, WindowStyle(engine));
}
