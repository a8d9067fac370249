#include "graphics/dirty_rect.h"

#include <algorithm>

#include "core/engine.h"

void WidenDirtyRect(DirtyRect& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t screenWidth,
                    int32_t screenHeight) {
  if (IsEmpty(d)) {
    d = DirtyRect{x1, y1, x2, y2};
  } else {
    d.x1 = std::min(d.x1, x1);
    d.y1 = std::min(d.y1, y1);
    d.x2 = std::max(d.x2, x2);
    d.y2 = std::max(d.y2, y2);
  }
  d.x1 = std::max(d.x1, 0);
  d.y1 = std::max(d.y1, 0);
  d.x2 = std::min(d.x2, screenWidth - 1);
  d.y2 = std::min(d.y2, screenHeight - 1);
}

void MarkDirty(Engine& engine, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Every change of a layer marks its area: the animation schedule looks at the pictures again.
  engine.scene.animation.stale = true;
  WidenDirtyRect(engine.screen.dirtyRect, x1, y1, x2, y2, engine.window.screenWidth, engine.window.screenHeight);
}
