// Characters rendered ahead of the text, in the idle time of the waits: the
// script after the cursor is read for two-byte characters, each one missing
// from the glyph cache is rendered into it. The scan remembers how far it
// came, so a long wait renders the next characters and then nothing.
#include "text/glyph_ahead.h"

#include "core/engine.h"
#include "platform/encoding.h"
#include "text/draw_glyph.h"

uint32_t RenderGlyphsAhead(Engine& engine, uint32_t maxMs, int maxGlyphs) {
  TextGlyphs& glyphs = engine.textGlyphs;
  const ScriptState& script = engine.script;
  if (!TextFontSelected(engine) || script.cursor < 0 || script.cursor >= script.length) return 0;
  if (glyphs.aheadFrom != script.cursor) {
    glyphs.aheadFrom = script.cursor;
    glyphs.aheadTo = script.cursor;
    glyphs.aheadCount = 0;
  }
  const uint32_t start = engine.platform.now();
  const char* text = script.buffer.data();
  int32_t at = glyphs.aheadTo, characters = glyphs.aheadCount, rendered = 0;
  while (at + 1 < script.length && characters < kGlyphsAheadLimit && rendered < maxGlyphs &&
         engine.platform.now() - start < maxMs) {
    const uint8_t lead = uint8_t(text[at]);
    if (!IsSjisLead(lead)) {
      ++at;
      continue;
    }
    const uint8_t trail = uint8_t(text[at + 1]);
    at += 2;
    ++characters;
    if (trail != 0 && PrepareGlyph(glyphs.cache, glyphs.renderer, lead, trail)) ++rendered;
  }
  glyphs.aheadTo = at;
  glyphs.aheadCount = characters;
  return engine.platform.now() - start;
}
