#pragma once
// The two animated cursors shown while the text waits for a click.
#include <array>

#include "graphics/surface.h"

struct ClickCursors {
  std::array<Surface, 2> cursors; // 0: the click wait, 1: the page wait
};
