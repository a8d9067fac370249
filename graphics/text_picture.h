#pragma once
// Text pictures (the image tag ':s'): a text drawn once per colour into the
// cells of an alpha picture, each cell the coloured text beside its mask.
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/surface.h"
#include "text/glyph_renderer.h"

struct Engine;
struct ImageTag;

// The glyph renderer of the text pictures, started when first needed and
// freed with the engine.
struct TextPictureGlyphs {
  GlyphRenderer renderer;
  bool started = false;
  std::vector<uint8_t> coverage;  // one cell's coverage, top-down rows
  TextPictureGlyphs() = default;
  TextPictureGlyphs(const TextPictureGlyphs&) = delete;
  TextPictureGlyphs& operator=(const TextPictureGlyphs&) = delete;
  ~TextPictureGlyphs();
};

// How the text is drawn: the cell size, the pitch between characters and the
// text window's bold and shadow settings.
struct TextPictureStyle {
  int32_t glyphWidth = 26;
  int32_t glyphHeight = 26;
  int32_t pitch = 26;
  bool bold = true;
  bool shadow = true;
};

// Draws text into a 24-bit target, one two-byte cell at a time from x = 0 on,
// each channel blended as min(255, T[d][255 - c] + T[colour][c]) with the
// cell's coverage c; with shadow, the pixel to the right of each one is
// darkened to T[d][255 - c]. The mask variant first fills the target white
// and draws in black. Spaces and tabs between cells are skipped without
// moving on; a cell that would start beyond the target's width ends the text.
// renderer is null when no font could be selected: then nothing is drawn
// (the mask variant still fills white).
void DrawPictureText(GlyphRenderer* renderer, std::vector<uint8_t>& coverage, std::string_view text,
                     const TextPictureStyle& style, bool maskVariant, uint32_t colour, DibBitmap& target);

// Builds the text picture of a parsed ':s' tag into the surface, with the
// text window's cell size, pitch, bold, shadow and current font: for L bytes of
// text a half-cell is (glyph width x L) / 2 wide, the picture has one cell of
// two half-cells per colour. An empty text leaves the surface without a picture.
void BuildTextPicture(Engine& engine, Surface& surface, const ImageTag& tag);
