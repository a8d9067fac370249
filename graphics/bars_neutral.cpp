// Bars and printed numbers are not built yet: no bar or number is ever
// defined, so there is nothing to draw.
#include "graphics/bars.h"

void DrawBars(Engine&, const ScreenRect&) {}

void DrawNumbers(Engine&, const ScreenRect&) {}
