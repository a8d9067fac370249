#pragma once
// A screen-sized test picture in the engine's layout (bottom-up rows of blue,
// green, red bytes, rows padded to 4 bytes) whose neighbouring pixels differ,
// so that a shifted, flipped, scaled or colour-swapped copy shows.
#include <cstdint>
#include <vector>

#include "platform/platform.h"

struct TestPicture {
  int width, height, stride;
  std::vector<uint8_t> pixels;
  TestPicture(int w, int h, int seed) : width(w), height(h), stride(((w * 24 + 31) / 32) * 4) {
    pixels.assign(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        set(x, y, static_cast<uint32_t>(((x * 7 + seed) & 0xFF) << 16 | ((y * 5 + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF)));
  }
  // Pixels as 0xRRGGBB, y counted from the top.
  void set(int x, int y, uint32_t rgb) {
    uint8_t* p = pixels.data() + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
    p[0] = rgb & 0xFF;
    p[1] = (rgb >> 8) & 0xFF;
    p[2] = (rgb >> 16) & 0xFF;
  }
  uint32_t get(int x, int y) const {
    const uint8_t* p = pixels.data() + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  FrameView view() const { return FrameView{pixels.data(), width, height, stride}; }
};
