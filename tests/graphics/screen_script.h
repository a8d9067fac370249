#pragma once
// A script run on an engine with its screen made and its window created, on a
// headless backend that keeps every picture presented to the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script.h"
#include "graphics_helpers.h"
#include "platform/encoding.h"
#include "tests/support/game_fixture.h"

// Every call of present, with the virtual time and the whole window after it.
struct FramePlatform : HeadlessPlatform {
  struct Frame {
    uint32_t time = 0;
    PixelRect rect;
    Surface window;
  };
  bool recording = false;
  std::vector<Frame> frames;

  FramePlatform() : HeadlessPlatform(HeadlessOptions{false, 60000, nullptr}) {}
  void present(const FrameView& display, const PixelRect& rect) override {
    HeadlessPlatform::present(display, rect);
    if (!recording) return;
    Frame frame{now(), rect, {}};
    const FrameView shown = windowPicture();
    CreateSurface(frame.window, shown.width, shown.height);
    std::copy(shown.pixels, shown.pixels + size_t(shown.stride) * shown.height,
              frame.window.bitmap.pixels.begin());
    frames.push_back(std::move(frame));
  }
  Surface window() const {
    Surface s;
    const FrameView shown = windowPicture();
    CreateSurface(s, shown.width, shown.height);
    std::copy(shown.pixels, shown.pixels + size_t(shown.stride) * shown.height, s.bitmap.pixels.begin());
    return s;
  }
};

struct ScreenScript {
  FramePlatform platform;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);

  // The script is UTF-8 (stored as CP932); the game folder, when given, is where files are read and written.
  explicit ScreenScript(const std::string& utf8Script, int width = 64, int height = 48,
                        const std::string& gameFolder = "") {
    IsolateTestProcess();
    Engine& e = *engine;
    e.life.gameFolder = gameFolder;
    e.window.screenWidth = width;
    e.window.screenHeight = height;
    platform.createWindow(width, height);
    e.window.created = true;
    CreateScreenSurfaces(e);
    CreateLayerSurfaces(e);
    ClearScreenSurfaces(e);
    SetScriptText(e.script, Utf8ToCp932(utf8Script));
    ScanLabels(e);
    e.script.cursor = 0;
    e.interp.mode = RunMode::Run;
  }
  Engine& e() { return *engine; }
  // Runs the statements until the script ends.
  void run() {
    while (InterpreterStep(*engine)) {
    }
  }
  // Runs the statements before the first line that starts with the text (UTF-8).
  void runTo(const std::string& lineStart) {
    const std::string_view text(engine->script.buffer.data(), engine->script.length);
    std::string line = "\n";
    line.append(Utf8ToCp932(lineStart));
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string_view::npos) << lineStart;
    while (size_t(engine->script.cursor) <= at && InterpreterStep(*engine)) {
    }
  }
  // Runs the statements; returns the script error they end in, or a marker error.
  ScriptError runToError() {
    try {
      run();
    } catch (const ScriptError& error) {
      return error;
    }
    return ScriptError{"<no error>", "<no error>", ""};
  }
  uint32_t now() { return platform.now(); }
};
