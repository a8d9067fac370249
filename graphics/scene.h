#pragma once
// The scene: what the background and the picture layers currently show, as
// read by the composition of the screen.
#include <array>
#include <cstdint>
#include <string>

#include "core/fixed_string.h"
#include "graphics/animation.h"
#include "graphics/surface.h"

struct Engine;

inline constexpr int kSpriteCount = 256;

struct SpriteSlot {
  FixedString<255> tag;  // non-empty: the sprite is defined
  int32_t visible = 0;
  int32_t x = 0;
  int32_t y = 0;
  Surface surface;
};

struct StandingPicture {
  FixedString<255> tag;  // empty: no picture
  Surface surface;
  int32_t x = 0;
  int32_t y = 0;
};

enum StandingPosition { kStandingLeft = 0, kStandingCentre = 1, kStandingRight = 2 };

// The background shown shifted to (x, y) and cut to width x height; x = -1: not set.
struct BackgroundWindow {
  int32_t x = -1;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool isSet() const { return x != -1; }
};

struct Scene {
  std::string backgroundName = "black";
  std::array<SpriteSlot, kSpriteCount> sprites;
  std::array<StandingPicture, 3> standing;  // left, centre, right
  BackgroundWindow backgroundWindow;        // a define-block setting
  int32_t humanZ = 127;  // sprites above it are drawn under the standing pictures
  bool allSpritesHidden = false;  // no sprites and no standing pictures are drawn
  // Screen filters: negative 0 off, 1 inverts before the monochrome filter, 2 after it.
  int32_t negative = 0;
  bool monochrome = false;
  uint8_t monochromeRed = 255;
  uint8_t monochromeGreen = 255;
  uint8_t monochromeBlue = 255;
  // With both set, sprites 0-9, the bars and the numbers are left out of the composition.
  bool modeSaya = false;     // a define-block setting
  bool windowErase = false;  // set while the right-click menu hides the text window
  AnimationSchedule animation;  // when the next cell step of a sprite or standing picture is due
};

// Restores the defaults of the standing pictures, sprites, bars, numbers and buttons.
void ResetSceneDefaults(Engine& engine);
