#pragma once
// The screen surfaces: what the window shows and the layers it is composed from.
#include "graphics/surface.h"

struct Engine;

struct ScreenSurfaces {
  Surface display;     // what the window shows
  Surface work;        // the newly composed screen
  Surface background;
  Surface effect;
  Surface textLayer;
  Surface glyph;       // 128 x 128, white text on black
};

// Creates the display and work surfaces with the screen size, and the glyph surface.
void CreateScreenSurfaces(Engine& engine);
// Creates the remaining layer surfaces, cleared to black.
void CreateLayerSurfaces(Engine& engine);
// Fills every screen surface with black.
void ClearScreenSurfaces(Engine& engine);
// Copies a rectangle of the display surface to the window.
void PresentDisplay(Engine& engine, const PixelRect& rect);
void PresentWholeDisplay(Engine& engine);
