#pragma once
// A text screen for the text display tests: a script run on a headless engine
// with scripted input, whose platform writes down every wait for the player
// with the text drawn before it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/interpreter.h"
#include "platform/encoding.h"
#include "platform/headless/input_script.h"
#include "tests/graphics/screen_script.h"
#include "text/text_window.h"

// Writes, at each wait for the player, the characters recorded since the
// previous one followed by '@' (click wait), '\' (page wait) or '*' (a click
// wait without cursor). Line feeds and page markers are left out.
struct WaitRecordingPlatform : FramePlatform {
  Engine* engine = nullptr;
  std::string transcript;             // UTF-8
  int32_t read = 0;                   // lookback bytes already in the transcript
  std::vector<uint32_t> waitTimes;    // when each wait for the player began
  std::vector<uint32_t> waitEndTimes; // ... and ended
  std::function<void()> atEachWait;   // runs as each wait for the player begins, before its events

  void playerWaitBegins() override {
    if (engine) record();
    if (atEachWait) atEachWait();
    FramePlatform::playerWaitBegins();
  }
  void playerWaitEnds() override {
    waitEndTimes.push_back(now());
    FramePlatform::playerWaitEnds();
  }
  void record() {
    const LookbackBuffer& b = engine->textDisplay.lookback;
    if (b.position < read) read = 0; // the history restarted
    std::string cp932;
    for (int32_t k = read; k < b.position; ++k)
      if (b.bytes[size_t(k)] != 0x01 && b.bytes[size_t(k)] != 0x0A) cp932 += char(b.bytes[size_t(k)]);
    read = b.position;
    transcript += Cp932ToUtf8(cp932);
    const int32_t kind = engine->textDisplay.waitKind;
    transcript += kind == kClickWait ? "@" : kind == kPageWait ? "\\" : "*";
    waitTimes.push_back(now());
  }
};

// Five columns and four rows of 12 x 12 cells from (4, 4), pitch 14, no
// delay, over the whole 160 x 120 screen.
inline const char* kTextGrid = "setwindow 4,4,5,4,12,12,2,2,0,1,1,#999999,0,0,159,119\n";

struct TextScreen {
  WaitRecordingPlatform platform;
  std::unique_ptr<Engine> engine;

  // The script (UTF-8) runs from *start after a blue background; input is an
  // input file's text. The define part runs first, in define mode.
  explicit TextScreen(const std::string& script, const std::string& input = "", int width = 160,
                      int height = 120, const std::string& gameFolder = "", const std::string& define = "") {
    IsolateTestProcess();
    engine = std::make_unique<Engine>(platform);
    platform.engine = engine.get();
    Engine& e = *engine;
    e.life.gameFolder = gameFolder;
    e.window.screenWidth = width;
    e.window.screenHeight = height;
    platform.createWindow(width, height);
    e.window.created = true;
    CreateScreenSurfaces(e);
    CreateLayerSurfaces(e);
    ClearScreenSurfaces(e);
    const std::string text = "*define\n" + define + "\ngame\n*start\nbg #4080c0,1\n" + script + "\nend\n";
    SetScriptText(e.script, Utf8ToCp932(text));
    ScanLabels(e);
    if (!define.empty()) RunInterpreter(e, RunMode::Define);
    e.fonts.userFont = e.fonts.currentFont = Utf8ToCp932("ＭＳ ゴシック");
    ResetTextDefaults(e);
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(input, events, error)) << error;
    platform.setInput(std::move(events));
    JumpToLabel(e, "start");
    e.interp.mode = RunMode::Run;
  }
  Engine& e() { return *engine; }
  void run() {
    while (InterpreterStep(*engine)) {
    }
  }
  ScriptError runToError() {
    try {
      run();
    } catch (const ScriptError& error) {
      return error;
    }
    return ScriptError{"<no error>", "<no error>", ""};
  }
  uint32_t now() { return platform.now(); }
  uint8_t coverage(int x, int y) {
    const Surface& layer = engine->screen.textLayer;
    return engine->screen.textCoverage[size_t(layer.bitmap.height - 1 - y) * layer.bitmap.width + x];
  }
};
