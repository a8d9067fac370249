#pragma once
// Characters rendered ahead of the text: while the engine waits, the
// two-byte characters that follow the script cursor are put into the glyph
// cache in the text window's font, so that the next page draws from the
// cache. Only the cache changes: every pixel is what drawing them would give.
#include <cstdint>

struct Engine;

// At most this many characters after the cursor are looked at.
constexpr int32_t kGlyphsAheadLimit = 736; // two pages of 23 x 16

// Renders characters ahead of the script cursor until maxMs of the engine
// clock have passed or maxGlyphs were rendered; does nothing unless the text
// window's glyph font is the one made last. Returns the milliseconds spent.
uint32_t RenderGlyphsAhead(Engine& engine, uint32_t maxMs, int maxGlyphs = 32);
