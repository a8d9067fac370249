#pragma once
// Where the three standing pictures (left, centre, right) are placed: the
// horizontal centre of each and the line their bottom edges stand on.
#include <array>
#include <cstdint>

struct StandingLayout {
  std::array<int32_t, 3> anchorX{160, 320, 480};
  int32_t baseline = 480;  // `underline`
};

// The layout of a full restart for the given screen size.
void ResetStandingLayout(StandingLayout& layout, int screenWidth, int screenHeight);
