// Screenshots as PNG files: the picture comes back from the file pixel for
// pixel, replaces an older screenshot whole, and a picture libpng refuses
// leaves the older one as it was.
#include "platform/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "tests/support/game_fixture.h"

namespace {

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A bottom-up picture of blue, green, red bytes, rows padded to 4 bytes, in
// which every pixel has its own colour.
struct Picture {
  int width, height, stride;
  std::vector<uint8_t> bytes;
  Picture(int w, int h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4), bytes(size_t(stride) * h, 0xEE) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = bytes.data() + size_t(h - 1 - y) * stride + 3 * x; // row y from the top
        p[0] = uint8_t(10 * x + y), p[1] = uint8_t(100 + y), p[2] = uint8_t(200 + x);
      }
  }
  uint32_t rgb(int x, int y) const {
    return (uint32_t(200 + x) & 0xFF) << 16 | uint32_t(100 + y) << 8 | uint8_t(10 * x + y);
  }
  FrameView view() const { return FrameView{bytes.data(), width, height, stride}; }
};

TEST(PngFile, ReplacesTheOldScreenshotWithThePicture) {
  GameFolder folder;
  folder.write("shot.png", "an older screenshot");
  const Picture picture(5, 3); // rows of 15 bytes padded to 16
  ASSERT_TRUE(WritePng(folder.path() + "shot.png", picture.view()));
  RgbImage back;
  ASSERT_TRUE(ReadPng(folder.path() + "shot.png", back));
  ASSERT_EQ(back.width, 5);
  ASSERT_EQ(back.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(back.pixel(x, y), picture.rgb(x, y)) << x << "," << y;
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"shot.png"});
}

TEST(PngFile, ARefusedPictureKeepsTheOldFile) {
  GameFolder folder;
  folder.write("shot.png", "an older screenshot");
  // Wider than libpng writes: it fails while the file is being written.
  std::vector<uint8_t> row(3 * 1000001 + 1, 0);
  const FrameView tooWide{row.data(), 1000001, 1, int(row.size())};
  const Picture empty(0, 0);
  for (const FrameView& picture : {tooWide, empty.view()}) {
    EXPECT_FALSE(WritePng(folder.path() + "shot.png", picture)) << picture.width;
    EXPECT_EQ(folder.read("shot.png"), "an older screenshot");
    EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"shot.png"});
  }
  EXPECT_FALSE(WritePng(folder.path() + "no/such/folder/shot.png", Picture(2, 2).view()));
}

} // namespace
