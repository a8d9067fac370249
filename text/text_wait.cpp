// The sleep of the text display's waits: short enough that input, the window
// timer and animations are served on time, long enough that a wait does not
// spin (a zero sleep is only a yield).
#include "text/text_wait.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/animation.h"
#include "text/glyph_ahead.h"

namespace {

constexpr uint32_t kSliceMs = 10;

} // namespace

void TextWaitSleep(Engine& engine, uint32_t limit) {
  CollectEvents(engine);
  uint32_t ms = engine.messages.empty() ? std::min({limit, kSliceMs, AnimationIdleMs(engine)}) : 0;
  // Half of a longer idle time renders the characters that come next.
  if (ms >= 4) ms -= std::min(ms, RenderGlyphsAhead(engine, ms / 2));
  engine.platform.sleep(ms);
}
