#pragma once
// A small screen with an old picture on the window and a new one composed,
// screenshots taken by the headless backend at chosen virtual times, and
// comparisons of pictures with computed expectations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/interpreter.h"
#include "core/main_loop.h"
#include "graphics/bmp.h"
#include "graphics/effect.h"
#include "graphics_helpers.h"
#include "platform/headless/input_script.h"
#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

// A distinct colour for every pixel of a small picture, different for each seed.
inline uint32_t PatternColour(int seed, int x, int y) {
  const uint32_t v = static_cast<uint32_t>((x * 37 + y * 91 + seed * 53) * 2654435761u);
  return (v >> 8) & 0xFFFFFF;
}

inline Surface PatternPicture(int seed, int width, int height) {
  Surface s;
  CreateSurface(s, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetPixel(s, x, y, PatternColour(seed, x, y));
  return s;
}

using PixelRule = std::function<uint32_t(int x, int y)>;

// A picture (top row first, 0xRRGGBB) against a rule; reports the first few mismatches.
inline void ExpectPicture(int width, int height, const std::function<uint32_t(int, int)>& actual,
                          const PixelRule& expected, const std::string& what) {
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t a = actual(x, y), e = expected(x, y);
      if (a != e && ++mismatches <= 3)
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << a << ", expected "
                      << e;
    }
  EXPECT_EQ(mismatches, 0) << what;
}

inline void ExpectImage(const RgbImage& image, const PixelRule& expected, const std::string& what) {
  ExpectPicture(
      image.width, image.height, [&](int x, int y) { return image.pixel(x, y); }, expected, what);
}

inline void ExpectSurface(const Surface& s, const PixelRule& expected, const std::string& what) {
  ExpectPicture(
      s.bitmap.width, s.bitmap.height, [&](int x, int y) { return PixelAt(s, x, y); }, expected, what);
}

// One channel-wise fade: T[255 - a][old] + T[a][new] for each of blue, green, red,
// with the alpha of each byte given by its index within the pixel.
inline uint32_t FadeBytes(uint32_t oldColour, uint32_t newColour,
                          const std::function<int(int channel)>& alphaOf) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int o = (oldColour >> (8 * c)) & 0xFF, n = (newColour >> (8 * c)) & 0xFF, a = alphaOf(c);
    out |= uint32_t(Mul(255 - a, o) + Mul(a, n)) << (8 * c);
  }
  return out;
}

struct EffectScreen : ScreenEngine {
  GameFolder folder; // screenshots and mask pictures
  int width, height;
  std::vector<std::string> shots;

  explicit EffectScreen(int w = 64, int h = 48) : ScreenEngine(w, h), width(w), height(h) {
    Engine& e = *engine;
    e.life.gameFolder = folder.path();
    CopyRect(PatternPicture(1, w, h), 0, 0, e.screen.display, 0, 0, w, h);
    CopyRect(PatternPicture(2, w, h), 0, 0, e.screen.work, 0, 0, w, h);
    PresentWholeDisplay(e);
  }
  static uint32_t Old(int x, int y) { return PatternColour(1, x, y); }
  static uint32_t New(int x, int y) { return PatternColour(2, x, y); }

  // Screenshots at virtual times counted from now, numbered in order.
  void screenshotsAfter(const std::vector<uint32_t>& delays) {
    std::vector<InputEvent> events;
    for (uint32_t delay : delays) {
      InputEvent event;
      event.timing = InputTiming::At;
      event.time = platform.now() + delay;
      event.kind = InputKind::Screenshot;
      event.text = folder.path() + "shot" + std::to_string(shots.size()) + ".png";
      shots.push_back(event.text);
      events.push_back(event);
    }
    platform.setInput(std::move(events));
  }
  RgbImage shot(size_t n) const {
    RgbImage image;
    EXPECT_TRUE(ReadPng(shots.at(n), image)) << "no screenshot " << n;
    return image;
  }
  RgbImage window() const {
    const std::string path = folder.path() + "window.png";
    EXPECT_TRUE(platform.writeScreenshot(path));
    RgbImage image;
    EXPECT_TRUE(ReadPng(path, image));
    return image;
  }
  // Runs the effect and returns the virtual ms it took.
  uint32_t run(int32_t type, int32_t duration, const ScreenRect* rect = nullptr, std::string_view mask = {}) {
    const uint32_t start = platform.now();
    RunEffect(*engine, type, duration, mask, rect);
    return platform.now() - start;
  }
};

// A script run on a small screen: "*define\n" DEFINE "\ngame\n*start\n" START
// "\nend\n", the define block first, then the start block, with the engine's
// surfaces made for that screen and the game folder for pictures and screenshots.
struct SceneScript {
  GameFolder folder;
  std::unique_ptr<ScriptHarness> harness;
  std::vector<std::string> shots;

  SceneScript(const std::string& define, const std::string& start, int width = 64, int height = 48)
      : harness(
            std::make_unique<ScriptHarness>("*define\n" + define + "\ngame\n*start\n" + start + "\nend\n")) {
    Engine& e = engine();
    e.life.gameFolder = folder.path();
    e.window.screenWidth = width;
    e.window.screenHeight = height;
    harness->platform.createWindow(width, height);
    e.window.created = true;
    CreateScreenSurfaces(e);
    CreateLayerSurfaces(e);
    ClearScreenSurfaces(e);
    ResetRestartDefaults(e);
  }
  Engine& engine() { return *harness->engine; }
  HeadlessPlatform& platform() { return harness->platform; }
  // A 24-bit BMP picture in the game folder.
  void picture(const std::string& name, const Surface& s) {
    ASSERT_TRUE(SaveBmpFile(s.bitmap, folder.path() + name)) << name;
  }
  void screenshotsAt(const std::vector<uint32_t>& times) {
    std::vector<InputEvent> events;
    for (uint32_t time : times) {
      InputEvent event;
      event.time = time;
      event.kind = InputKind::Screenshot;
      event.text = folder.path() + "shot" + std::to_string(shots.size()) + ".png";
      shots.push_back(event.text);
      events.push_back(event);
    }
    platform().setInput(std::move(events));
  }
  RgbImage shot(size_t n) const {
    RgbImage image;
    EXPECT_TRUE(ReadPng(shots.at(n), image)) << "no screenshot " << n;
    return image;
  }
  RgbImage window() {
    const std::string path = folder.path() + "window.png";
    EXPECT_TRUE(platform().writeScreenshot(path));
    RgbImage image;
    EXPECT_TRUE(ReadPng(path, image));
    return image;
  }
  // Runs the define block, then the start block; returns the script error
  // that ended it, if any (caption and message, UTF-8; empty when none).
  std::pair<std::string, std::string> run() {
    try {
      RunInterpreter(engine(), RunMode::Define);
      JumpToLabel(engine(), "start");
      engine().interp.mode = RunMode::Run;
      while (InterpreterStep(engine())) {
      }
    } catch (const ScriptError& error) {
      return {Utf8(error.caption), Utf8(ErrorText(error))};
    }
    return {};
  }
};
