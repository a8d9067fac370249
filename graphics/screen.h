#pragma once
// The screen surfaces: what the window shows and the layers it is composed from.
#include <cstdint>
#include <vector>

#include "graphics/dirty_rect.h"
#include "graphics/surface.h"

struct Engine;

struct ScreenSurfaces {
  Surface display;                   // exactly what the window shows
  Surface work;                      // the newly composed screen; effects read the new picture here
  Surface background;                // the background picture
  Surface effect;                    // scratch of the effects and screen commands
  Surface textLayer;                 // the coloured text of the current page
  std::vector<uint8_t> textCoverage; // one coverage byte per screen pixel, rows bottom-up
  // The rows (screen y, inclusive) that text may have touched in the text layer
  // since it was last cleared, so that a new page clears only those.
  int32_t inkedTop = 0;
  int32_t inkedBottom = -1;
  Surface glyph; // 128 x 128 to start with, white text on opaque black
  DirtyRect dirtyRect;
};

// Creates the display and work surfaces with the screen size, and the glyph surface.
void CreateScreenSurfaces(Engine& engine);
// Creates the remaining layer surfaces and the text coverage map, cleared to black.
void CreateLayerSurfaces(Engine& engine);
// Fills every screen surface with black, clears the text coverage and empties the dirty region.
void ClearScreenSurfaces(Engine& engine);
// Copies a rectangle of the display surface to the window.
void PresentDisplay(Engine& engine, const PixelRect& rect);
// Copies a rectangle of another screen-sized surface to the window (the steps
// of an effect that are not in the display surface).
void PresentSurface(Engine& engine, const Surface& surface, const PixelRect& rect);
void PresentWholeDisplay(Engine& engine);
// Notes that text was written into rows top..bottom of the text layer (the
// whole layer with MarkTextLayerInked(screen, 0, INT32_MAX)).
void MarkTextLayerInked(ScreenSurfaces& screen, int32_t top, int32_t bottom);
// Clears the text layer and its coverage to zero where text may have touched them.
void ClearTextLayerInk(ScreenSurfaces& screen);
