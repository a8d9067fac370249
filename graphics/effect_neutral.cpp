// The transition effects are not built yet: every effect other than 0 is the
// cut (type 1), which copies the rectangle to the display and the window.
#include <algorithm>

#include "core/engine.h"
#include "graphics/effect.h"

void RunEffect(Engine& engine, int32_t type, int32_t, std::string_view, const ScreenRect* rect) {
  if (type == 0) return;
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  ScreenRect r = rect ? *rect : ScreenRect{0, 0, width - 1, height - 1};
  EmptyDirtyRect(engine.screen.dirtyRect);
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, width - 1);
  r.y2 = std::min(r.y2, height - 1);
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  const int32_t w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
  CopyRect(engine.screen.work, r.x1, r.y1, engine.screen.display, r.x1, r.y1, w, h);
  PresentDisplay(engine, PixelRect{r.x1, r.y1, w, h});
}
