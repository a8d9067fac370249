// Writes the demo's opening video: three seconds of 640x480 MPEG-1 with an
// MP2 tone, a bright square crossing a slowly changing sky.
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/video_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_video OUTPUT.mpg\n");
    return 2;
  }
  TestVideoSpec spec;
  spec.format = TestVideoFormat::Mpeg1;
  spec.width = 640;
  spec.height = 480;
  spec.picturesPerSecond = 25;
  spec.pictures = 75;
  spec.gopSize = 12;
  spec.bitRate = 1500000;
  spec.tone = true;
  const std::string error = WriteVideoFile(argv[1], spec, [](int n, int x, int y) -> uint32_t {
    // The square moves from left to right and bobs up and down.
    const int left = 40 + n * 7;
    const int top = 190 + static_cast<int>(std::lround(80 * std::sin(n * 0.25)));
    if (x >= left && x < left + 100 && y >= top && y < top + 100) return 0xFFD040;
    const int shade = 60 + (y * 120) / 480;
    return (uint32_t(20 + n) << 16) | (uint32_t(shade / 2) << 8) | uint32_t(shade + 60);
  });
  if (!error.empty()) {
    std::fprintf(stderr, "make_demo_video: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
