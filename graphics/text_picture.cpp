/*
 * Draws a text once per colour into one alpha picture. BuildTextPicture sizes the picture from the
 * text window and the text's byte length, then has DrawPictureText fill two helper surfaces, one
 * with the mask and one with the coloured text, and copies them side by side into each colour's
 * cell. The glyph renderer and the coverage buffer live in the engine and are reused from one
 * build to the next, while the font is selected anew for each build.
 */
#include "graphics/text_picture.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/image_tag.h"
#include "platform/encoding.h"
#include "text/glyph_blend.h"

// The renderer is initialised by the first build that needs it, so an engine that drew no text
// picture has nothing to free here.
TextPictureGlyphs::~TextPictureGlyphs() {
  if (started) FreeGlyphRenderer(renderer);
}

void DrawPictureText(GlyphRenderer* renderer, std::vector<uint8_t>& coverage, std::string_view text,
                     const TextPictureStyle& style, bool maskVariant, uint32_t colour, DibBitmap& target) {
  if (!HasPicture(target) || target.bitCount != 24) return;
  const int32_t width = target.width;
  const int32_t fw = style.glyphWidth;
  // Blending stops at the target's height, but the coverage buffer below keeps the full glyph
  // height, because RenderGlyphCoverage is not told about the clipping.
  const int32_t fh = std::min(style.glyphHeight, target.height);
  if (maskVariant) {
    std::fill(target.pixels.begin(), target.pixels.end(), uint8_t(255));
    colour = 0;
  }
  if (!renderer || fw <= 0 || fh <= 0) return;
  coverage.resize(size_t(fw) * size_t(style.glyphHeight));

  int64_t x = 0;
  for (size_t pos = 0; pos < text.size();) {
    const uint8_t first = uint8_t(text[pos]);
    if (first == 0) break;
    if (first == ' ' || first == '\t') {
      ++pos;
      continue;
    }
    if (x >= width) break; // the cell would start beyond the half-cell
    // Two bytes share one cell, be they one double-byte character or two single-byte ones. With
    // pitch 26, "ab c" draws "ab" at x = 0, skips the blank and draws "c" at x = 26.
    const uint8_t second = pos + 1 < text.size() ? uint8_t(text[pos + 1]) : 0;
    // A lead byte without its second byte has no character to draw.
    if (!(second == 0 && IsSjisLead(first))) {
      RenderGlyphCoverage(*renderer, first, second, coverage.data());
      BlendGlyphCell(target, x, 0, coverage.data(), fw, fh, colour, style.shadow);
    }
    if (second == 0) break;
    x += style.pitch;
    pos += 2;
  }
}

void BuildTextPicture(Engine& engine, Surface& surface, const ImageTag& tag) {
  const int32_t colours = int32_t(tag.colours.size());
  // These fields are set before the first early return, so a surface left without a picture still
  // has its cell count and mode.
  surface.stepTime = engine.platform.now();
  surface.cellCount = colours;
  surface.cell = 0;
  surface.stepInterval = kNeverStep;
  surface.loopMode = kLoopNone;
  surface.mode = kModeAlpha;

  std::string_view text = tag.text;
  if (tag.textVariable >= 0) text = engine.vars.strings[CheckVariableIndex(engine, tag.textVariable)];
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);

  const TextWindow& window = engine.textWindow;
  TextPictureStyle style;
  style.glyphWidth = window.glyphW;
  style.glyphHeight = window.glyphH;
  style.pitch = window.pitchX;
  style.bold = window.bold != 0;
  style.shadow = window.shadow != 0;
  const int64_t fw = style.glyphWidth, fh = style.glyphHeight, length = int64_t(text.size());
  if (fw <= 0 || fh <= 0 || length == 0 || colours < 1) return;
  // With glyph width 25 and 3 bytes the product is 75: half is 37 and cellStep 74, so two colours
  // need 148 pixels. Rounding cellStep down to even keeps the cells adjacent.
  const int64_t half = (fw * length) / 2;
  const int64_t cellStep = (fw * length) & ~int64_t(1); // 2 x half
  const int64_t pictureWidth = 2 * half * colours;
  // Pictures wider than any surface may be are not made.
  if (half < 1 || pictureWidth > INT32_MAX || fh > INT32_MAX) return;
  if (!CreateDibBitmap(surface.bitmap, int32_t(pictureWidth), int32_t(fh), 24)) return;
  Surface mask, coloured;
  if (!CreateDibBitmap(mask.bitmap, int32_t(half), int32_t(fh), 24) ||
      !CreateDibBitmap(coloured.bitmap, int32_t(half), int32_t(fh), 24)) {
    FreeDibBitmap(surface.bitmap);
    return;
  }

  TextPictureGlyphs& glyphs = engine.textPictureGlyphs;
  if (!glyphs.started) {
    InitGlyphRenderer(glyphs.renderer);
    glyphs.started = true;
  }
  GlyphRenderer* renderer = SelectGlyphFont(glyphs.renderer, engine.fonts.currentFont, style.glyphWidth,
                                            style.glyphHeight, style.bold)
                                ? &glyphs.renderer
                                : nullptr;
  // The mask does not depend on the colour, so it is drawn once and copied into each cell.
  DrawPictureText(renderer, glyphs.coverage, text, style, true, 0, mask.bitmap);
  for (int32_t i = 0; i < colours; ++i) {
    // The coloured helper is not cleared between colours.
    DrawPictureText(renderer, glyphs.coverage, text, style, false, tag.colours[size_t(i)], coloured.bitmap);
    const int32_t x = int32_t(i * cellStep);
    CopyRect(coloured, 0, 0, surface, x, 0, int32_t(half), int32_t(fh));
    CopyRect(mask, 0, 0, surface, x + int32_t(half), 0, int32_t(half), int32_t(fh));
  }
}
