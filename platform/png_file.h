#pragma once
// PNG files of screen pictures (screenshots, test comparisons).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

bool WritePng(const std::string& path, const FrameView& picture);

// A picture read back from a PNG: top-down rows of red, green, blue bytes.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t pixel(int x, int y) const {
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
};
bool ReadPng(const std::string& path, RgbImage& image);
