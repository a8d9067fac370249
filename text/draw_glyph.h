#pragma once
// Drawing one character of the text window: rendered (or taken from the glyph
// cache), blended straight into the display surface and remembered in the
// text layer, so that later compositions draw it again.
#include <cstdint>
#include <vector>

#include "text/glyph_cache.h"
#include "text/glyph_renderer.h"

struct Engine;

// The text window's glyph renderer, started when first needed, and its cache.
struct TextGlyphs {
  GlyphRenderer renderer;
  bool started = false;
  bool fontSelected = false;
  GlyphCache cache;
  std::vector<uint8_t> scratch; // coverage of cells too large for the cache
  // The characters ahead of the script cursor already offered to the cache
  // while the engine waited: the cursor they were read from and how far.
  int32_t aheadFrom = -1;
  int32_t aheadTo = 0;
  int32_t aheadCount = 0; // characters looked at from aheadFrom to aheadTo
  TextGlyphs() = default;
  TextGlyphs(const TextGlyphs&) = delete;
  TextGlyphs& operator=(const TextGlyphs&) = delete;
  ~TextGlyphs();
};

// How a character cell is drawn: the glyph size, heavy strokes, the shadow.
// The text window has its style; the system menu has its own.
struct GlyphStyle {
  int32_t width = 0;
  int32_t height = 0;
  bool bold = false;
  bool shadow = false;
  int32_t shadowX = 1; // where a pixel's shadow falls, from the pixel (`shadedistance`)
  int32_t shadowY = 0;
};

// Whether the glyph font made last is the text window's (its face, cell size and bold).
bool TextFontSelected(const Engine& engine);
// Creates the glyph font from the current face and the window's cell size and
// bold; false when no font can be opened (characters then draw nothing).
bool SelectTextFont(Engine& engine);
// Draws the two bytes (a two-byte character, or two one-byte characters) into
// the cell at (x, y) in the colour 0xRRGGBB, with the window's shadow, and
// shows the cell on the window. Selects the glyph font first when the face,
// cell size or bold changed since it was made.
void DrawGlyph(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb);
// DrawGlyph into the display surface and the window only, leaving the text
// layer as it is (the lookback draws earlier pages over the current one).
void DrawGlyphOnDisplay(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb);
// DrawGlyph with another style than the text window's (the system menu's).
void DrawGlyphStyled(Engine& engine, uint8_t first, uint8_t second, int32_t x, int32_t y, uint32_t rgb,
                     const GlyphStyle& style);
