#pragma once
// Sprites: 256 numbered pictures that the script places, shows, hides, moves,
// animates and fades. Commands only mark areas dirty; the next flush shows them.
#include <cstdint>
#include <string_view>

#include "graphics/scene.h"

struct Engine;

// The slot of sprite n, or nullptr for a number outside 0-255.
SpriteSlot* FindSprite(Engine& engine, int32_t n);
// Marks the area of a picture at (x, y): (x, y, x + display width + 1, y + height + 1).
void MarkPictureArea(Engine& engine, const Surface& surface, int32_t x, int32_t y);
inline void MarkSpriteArea(Engine& engine, const SpriteSlot& sprite) {
  MarkPictureArea(engine, sprite.surface, sprite.x, sprite.y);
}
// Walks a sprite specification ("C3P4,2"): C n hides sprite n, P n[,c] shows
// it at cell c (0 when not given), each marking its area dirty. Any other
// character is the script error of a bad button specification.
void ApplySpriteSpec(Engine& engine, std::string_view spec);
// Whether the animation tick steps sprite n at all; spwait returns at once otherwise.
bool SpriteCanStep(const SpriteSlot& sprite);
// Waits for one run of sprite n's animation (the spwait command).
void SpriteWait(Engine& engine, int32_t n);

