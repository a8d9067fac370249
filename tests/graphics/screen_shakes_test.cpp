// Shakes, the zoom to white and the window copies, timed on the headless
// backend's virtual clock and seen in the pictures presented to the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "graphics/compose.h"
#include "graphics/stretch.h"
#include "platform/png_file.h"
#include "screen_script.h"

namespace {

// Column x and row y of the display picture get their own colour, so that a
// shifted picture tells its offset.
uint32_t Marker(int x, int y) { return 0x800000u | uint32_t(x + 1) << 8 | uint32_t(y + 1); }

void PaintMarkers(Surface& s) {
  for (int y = 0; y < s.bitmap.height; ++y)
    for (int x = 0; x < s.bitmap.width; ++x)
      SetPixel(s, x, y, Marker(x, y));
}

// The offset (dx, dy) at which the frame shows the marker picture, the rest
// black; nothing when the frame is not such a picture.
std::optional<std::pair<int, int>> OffsetOf(const Surface& frame) {
  const int w = frame.bitmap.width, h = frame.bitmap.height;
  for (int dy = -h; dy <= h; ++dy)
    for (int dx = -w; dx <= w; ++dx) {
      bool match = true;
      for (int y = 0; y < h && match; ++y)
        for (int x = 0; x < w && match; ++x) {
          const int sx = x - dx, sy = y - dy;
          const bool covered = sx >= 0 && sx < w && sy >= 0 && sy < h;
          match = PixelAt(frame, x, y) == (covered ? Marker(sx, sy) : 0u);
        }
      if (match) return std::make_pair(dx, dy);
    }
  return std::nullopt;
}

struct Shake : ::testing::Test {
  void start(ScreenScript& s) {
    PaintMarkers(s.e().screen.display);
    s.platform.recording = true;
  }
  // The horizontal or vertical offsets of the recorded frames, and their start times.
  static std::vector<int> Offsets(const ScreenScript& s, bool horizontal) {
    std::vector<int> offsets;
    for (const FramePlatform::Frame& f : s.platform.frames) {
      const auto offset = OffsetOf(f.window);
      EXPECT_TRUE(offset.has_value()) << "frame at " << f.time;
      if (!offset) return offsets;
      offsets.push_back(horizontal ? offset->first : offset->second);
      EXPECT_EQ(horizontal ? offset->second : offset->first, 0);
    }
    return offsets;
  }
};

TEST_F(Shake, QuakeRoundsLastAHundredMsAtRandomOffsets) {
  ScreenScript s("quake 4,250\nend\n", 40, 30);
  start(s);
  s.run();
  const std::vector<FramePlatform::Frame>& frames = s.platform.frames;
  // Two rounds, then the display picture again.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].time - frames[0].time, 100u);
  EXPECT_EQ(frames[2].time - frames[1].time, 100u);
  for (int i = 0; i < 2; ++i) {
    const auto offset = OffsetOf(frames[i].window);
    ASSERT_TRUE(offset.has_value());
    EXPECT_EQ(offset->first % 4, 0);
    EXPECT_EQ(offset->second % 4, 0);
    EXPECT_LE(std::abs(offset->first), 12);
    EXPECT_LE(std::abs(offset->second), 12);
  }
  EXPECT_EQ(OffsetOf(frames[2].window), std::make_pair(0, 0));
  // The display surface itself is not changed.
  EXPECT_EQ(PixelAt(s.e().screen.display, 3, 2), Marker(3, 2));
}

TEST_F(Shake, QuakeOffsetsAreSpreadOverTheSevenSteps) {
  ScreenScript s("quake 1,20000\nend\n", 12, 9);
  start(s);
  s.run();
  ASSERT_EQ(s.platform.frames.size(), 201u);
  std::set<int> xs, ys;
  for (size_t i = 0; i + 1 < s.platform.frames.size(); ++i) {
    const auto offset = OffsetOf(s.platform.frames[i].window);
    ASSERT_TRUE(offset.has_value());
    xs.insert(offset->first);
    ys.insert(offset->second);
  }
  EXPECT_EQ(xs, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(ys, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
}

TEST_F(Shake, QuakeXAndQuakeYSwingWithFallingAmplitude) {
  struct Case {
    const char* script;
    bool horizontal;
    uint32_t step; // ms per frame
    std::vector<int> offsets;
  } cases[] = {
      {"quakex 2,320", true, 10, {0, 8, 16, 24, 32, 24, 16, 8, 0, -8, -16, -24, -32, -24, -16, -8,
                                  0, 4, 8,  12, 16, 12, 8,  4, 0, -4, -8,  -12, -16, -12, -8,  -4}},
      {"quakey 1,160", false, 10, {0, 3, 6, 9, 12, 9, 6, 3, 0, -3, -6, -9, -12, -9, -6, -3}},
      {"quakex 1,100", true, 6, {0, 4, 8, 12, 16, 12, 8, 4, 0, -4, -8, -12, -16, -12, -8, -4}},
      // A duration of 0 (or less) shows every frame without waiting.
      {"quakey 1,-50", false, 0, {0, 3, 6, 9, 12, 9, 6, 3, 0, -3, -6, -9, -12, -9, -6, -3}},
  };
  for (const Case& c : cases) {
    ScreenScript s(std::string(c.script) + "\nend\n", 48, 40);
    start(s);
    s.run();
    std::vector<int> offsets = Offsets(s, c.horizontal);
    ASSERT_EQ(offsets.size(), c.offsets.size() + 1) << c.script;
    EXPECT_EQ(offsets.back(), 0) << c.script; // the display picture at the end
    offsets.pop_back();
    EXPECT_EQ(offsets, c.offsets) << c.script;
    const std::vector<FramePlatform::Frame>& frames = s.platform.frames;
    for (size_t i = 1; i < frames.size(); ++i)
      EXPECT_EQ(frames[i].time - frames[i - 1].time, c.step) << c.script;
  }
}

TEST_F(Shake, NoSwingWithoutAmplitudeAndNoRoundUnderAHundredMs) {
  struct Case {
    const char* script;
    size_t frames;
  } cases[] = {{"quakex 0,500", 0}, {"quakey -3,500", 0}, {"quake 5,99", 1}, {"quake 5,-100", 1}};
  for (const Case& c : cases) {
    ScreenScript s(std::string(c.script) + "\nend\n", 16, 12);
    start(s);
    const uint32_t before = s.now();
    s.run();
    EXPECT_EQ(s.platform.frames.size(), c.frames) << c.script;
    EXPECT_LT(s.now() - before, 10u) << c.script;
  }
}

TEST_F(Shake, AnAmplitudeBeyondTheScreenSwingsAsFarAsTheScreenInTheGivenTime) {
  // 32 pixels wide: at most 32 / 16 + 2 = 4 rounds of 16 frames, 1280 / 64 = 20 ms each.
  ScreenScript s("quakex 2000000000,1280\nend\n", 32, 8);
  start(s);
  const uint32_t before = s.now();
  s.run();
  ASSERT_EQ(s.platform.frames.size(), 65u);
  EXPECT_EQ(s.platform.frames.back().time - s.platform.frames.front().time, 1280u);
  EXPECT_LT(s.now() - before, 1300u);
  // The first round's turn lies beyond the screen: all black.
  for (int x = 0; x < 32; ++x)
    EXPECT_EQ(PixelAt(s.platform.frames[4].window, x, 3), 0u);
}

TEST_F(Shake, AClosedWindowEndsTheShake) {
  ScreenScript s("quake 4,100000\nend\n", 16, 12);
  start(s);
  s.e().messages.post(Message{MsgId::Close});
  const uint32_t before = s.now();
  s.run();
  EXPECT_TRUE(s.e().window.destroyed);
  EXPECT_LT(s.now() - before, 200u);
}

TEST(ZoomToWhite, TwentyEightFramesTowardsWhiteThenAllWhite) {
  for (const char* command : {"yugami 270", "flushout 270"}) {
    ScreenScript s(std::string(command) + "\nend\n", 40, 30);
    Engine& e = s.e();
    FillSurface(e.screen.display, 0x405060);
    FillSurface(e.screen.work, 0x102030);
    s.platform.recording = true;
    s.run();
    const std::vector<FramePlatform::Frame>& frames = s.platform.frames;
    ASSERT_EQ(frames.size(), 29u) << command;
    for (size_t i = 1; i < 28; ++i)
      EXPECT_EQ(frames[i].time - frames[i - 1].time, 10u) << command;
    // The first frame: the display brightened by 32, over the old work surface at 64 / 255.
    const uint32_t first = uint32_t(Mul(0x80, 64) + Mul(0x30, 191)) |
                           uint32_t(Mul(0x70, 64) + Mul(0x20, 191)) << 8 |
                           uint32_t(Mul(0x60, 64) + Mul(0x10, 191)) << 16;
    EXPECT_EQ(PixelAt(frames[0].window, 7, 5), first) << command;
    // The frames grow brighter, towards white.
    for (size_t i = 1; i < 28; ++i)
      EXPECT_GE(PixelAt(frames[i].window, 20, 15) & 0xFF, PixelAt(frames[i - 1].window, 20, 15) & 0xFF) << i;
    EXPECT_GT(PixelAt(frames[27].window, 20, 15) & 0xFF, 0xF0u);
    for (const Surface* surface : {&e.screen.display, &e.screen.work, &e.screen.background})
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(PixelAt(*surface, x, y), 0xFFFFFFu) << command;
    const Surface window = s.platform.window();
    EXPECT_EQ(PixelAt(window, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(window, 39, 29), 0xFFFFFFu);
    // The scratch keeps its drawing attributes.
    EXPECT_EQ(e.screen.effect.opacity, -1);
    EXPECT_EQ(e.screen.effect.mode, kModeCopy);
  }
}

TEST(ZoomToWhite, TheFramesStretchTheCentreOfTheDisplay) {
  ScreenScript s("yugami 0\nend\n", 40, 32);
  Engine& e = s.e();
  PaintMarkers(e.screen.display);
  FillSurface(e.screen.work, 0);
  s.platform.recording = true;
  s.run();
  ASSERT_EQ(s.platform.frames.size(), 29u);
  // i = 4: the source is (20 - 60 / 4, 16 - 48 / 4) = (5, 4), 30 x 24 pixels, over 40 x 32.
  const Surface& frame = s.platform.frames[0].window;
  for (int y = 0; y < 32; y += 5)
    for (int x = 0; x < 40; x += 3) {
      const uint32_t source = Marker(5 + x * 30 / 40, 4 + y * 24 / 32);
      uint32_t want = 0;
      for (int shift = 0; shift < 24; shift += 8)
        want |= uint32_t(Mul(std::min(255u, ((source >> shift) & 0xFF) + 32), 64)) << shift;
      ASSERT_EQ(PixelAt(frame, x, y), want) << x << "," << y;
    }
}

TEST(WindowCopies, RepaintComposesAndShowsTheWholeScreen) {
  ScreenScript s("repaint\nend\n", 16, 12);
  Engine& e = s.e();
  FillSurface(e.screen.background, 0x336699);
  e.scene.negative = 1;
  s.run();
  for (const Surface* surface : {&e.screen.work, &e.screen.display}) {
    EXPECT_EQ(PixelAt(*surface, 0, 0), 0xCC9966u);
    EXPECT_EQ(PixelAt(*surface, 15, 11), 0xCC9966u);
  }
  const Surface window = s.platform.window();
  EXPECT_EQ(PixelAt(window, 15, 11), 0xCC9966u);
}

TEST(WindowCopies, OfscpyTakesWhatTheWindowShows) {
  ScreenScript s("ofscpy\nend\n", 16, 12);
  Engine& e = s.e();
  Surface shown;
  CreateSurface(shown, 16, 12);
  PaintMarkers(shown);
  s.platform.present(ViewOf(shown), PixelRect{0, 0, 16, 12});
  s.run();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(PixelAt(e.screen.display, x, y), Marker(x, y));
}

TEST(WindowCopies, BltReadsItsParametersAndLeavesTheDisplay) {
  // Without a button sheet nothing is drawn; the optional size is read either way.
  ScreenScript s("blt 1,2,3,4,5,6\nblt 1,2,3,4,5,6,7,8\nmov %0,9\nend\n", 16, 12);
  Engine& e = s.e();
  FillSurface(e.screen.display, 0x445566);
  s.platform.recording = true;
  s.run();
  EXPECT_EQ(e.vars.numbers[0], 9);
  EXPECT_TRUE(s.platform.frames.empty());
  EXPECT_EQ(PixelAt(e.screen.display, 3, 3), 0x445566u);
}

TEST(Stretch, NearestPixelsEnlargedShrunkAndCut) {
  Surface source = Picture({{0x000001, 0x000002, 0x000003}, {0x000004, 0x000005, 0x000006}});
  Surface target = Filled(8, 6, 0xEEEEEE);
  // Twice as large at (1, 1): every source pixel becomes 2 x 2.
  StretchRect(source, 0, 0, 3, 2, target, 1, 1, 6, 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool in = x >= 1 && x < 7 && y >= 1 && y < 5;
      const uint32_t want = in ? uint32_t(1 + (x - 1) / 2 + 3 * ((y - 1) / 2)) : 0xEEEEEEu;
      ASSERT_EQ(PixelAt(target, x, y), want) << x << "," << y;
    }
  // Shrunk: 3 columns onto 2 take columns 0 and 1 (0 * 3 / 2, 1 * 3 / 2).
  FillSurface(target, 0xEEEEEE);
  StretchRect(source, 0, 0, 3, 1, target, 0, 0, 2, 1);
  EXPECT_EQ(PixelAt(target, 0, 0), 1u);
  EXPECT_EQ(PixelAt(target, 1, 0), 2u);
  EXPECT_EQ(PixelAt(target, 2, 0), 0xEEEEEEu);
  // Cut at the target's edges and where the source rectangle leaves the source.
  FillSurface(target, 0xEEEEEE);
  StretchRect(source, 1, 0, 4, 2, target, -1, 5, 4, 2);
  EXPECT_EQ(PixelAt(target, 0, 5), 3u);        // source column 2
  EXPECT_EQ(PixelAt(target, 1, 5), 0xEEEEEEu); // source column 3 does not exist
  // 8-bit sources through their palette; sizes of 0 draw nothing.
  Surface indexed = Indexed({{1, 2}}, {0, 0xFF0000, 0x00FF00});
  FillSurface(target, 0xEEEEEE);
  StretchRect(indexed, 0, 0, 2, 1, target, 0, 0, 4, 1);
  EXPECT_EQ(PixelAt(target, 1, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(target, 2, 0), 0x00FF00u);
  StretchRect(indexed, 0, 0, 2, 1, target, 0, 2, 0, 5);
  StretchRect(indexed, 0, 0, 0, 1, target, 0, 2, 4, 1);
  EXPECT_EQ(PixelAt(target, 0, 2), 0xEEEEEEu);
}

// The whole path as a player sees it: a game's bar shaken, in the headless
// window's screenshots.
TEST(ShakeInAGame, ScreenshotsShowTheShiftedPicture) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbar 0,1,0,0,8,480,1,#ff0000\nrepaint\nquakex 1,16000\nend\n");
  std::string input;
  for (int t : {2600, 3600, 4600})
    input += std::to_string(t) + " screenshot " + game.path() + "shot" + std::to_string(t) + ".png\n";
  InProcessRun run = RunInProcess(game, input);
  ASSERT_EQ(run.reason, EndReason::End);
  // Each frame lasts 1000 ms: the three shots show three frames in a row of
  // the swing 0, 4, 8, 12, 16, 12, 8, 4, 0, -4, ...
  const std::vector<int> swing = {0, 4, 8, 12, 16, 12, 8, 4, 0, -4, -8, -12, -16, -12, -8, -4};
  std::vector<int> seen;
  for (int t : {2600, 3600, 4600}) {
    RgbImage shot;
    ASSERT_TRUE(ReadPng(game.path() + "shot" + std::to_string(t) + ".png", shot)) << t;
    // The bar's left edge moved to the offset; black left of it.
    int edge = -1;
    for (int x = 0; x < 40 && edge < 0; ++x)
      if (shot.pixel(x, 240) == 0xFF0000u) edge = x;
    ASSERT_GE(edge, 0) << t;
    EXPECT_EQ(shot.pixel(edge + 8, 240), 0u) << t;
    if (edge > 0) {
      EXPECT_EQ(shot.pixel(edge - 1, 240), 0u) << t;
    }
    seen.push_back(edge);
  }
  bool inARow = false;
  for (size_t i = 0; i + 2 < swing.size(); ++i)
    inARow |= swing[i] == seen[0] && swing[i + 1] == seen[1] && swing[i + 2] == seen[2];
  EXPECT_TRUE(inARow) << seen[0] << " " << seen[1] << " " << seen[2];
  // After the shake the window shows the picture in place.
  const FrameView window = run.platform->windowPicture();
  EXPECT_EQ(window.pixels[size_t(window.height - 1 - 240) * window.stride + 2], 0xFF);
}

} // namespace
