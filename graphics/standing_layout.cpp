/*
 * Derives the anchors from the screen size: 640 x 480 gives 160, 320, 480.
 */
#include "graphics/standing_layout.h"

void ResetStandingLayout(StandingLayout& layout, int screenWidth, int screenHeight) {
  layout.anchorX = {screenWidth / 4, screenWidth / 2, (screenWidth / 4) * 3};
  layout.baseline = screenHeight;
}
