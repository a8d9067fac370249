#pragma once
// Transition effects: moving the composed work surface onto the window.
#include <cstdint>
#include <string_view>

#include "graphics/dirty_rect.h"

struct Engine;

// Shows the rectangle of the work surface on the window with the effect type
// (whole screen when rect is null); afterwards the display surface equals the
// work surface there. Empties the dirty region when it starts. Type 0 does nothing.
void RunEffect(Engine& engine, int32_t type, int32_t durationMs, std::string_view maskTag, const ScreenRect* rect);
