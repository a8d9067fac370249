#pragma once
// An engine on a game folder holding the test sound "a.wav", for running
// sound statements in this process and reading the headless mix.
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script.h"
#include "platform/encoding.h"
#include "tests/sound/wav_bytes.h"
#include "tests/support/game_fixture.h"

constexpr size_t kTestSoundFrames = 2000;

struct SoundRig {
  GameFolder game;
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine;

  SoundRig() {
    IsolateTestProcess();
    engine = std::make_unique<Engine>(platform);
    engine->life.gameFolder = game.path();
    engine->life.tempFolder = game.path() + "tmp/";
    std::filesystem::create_directories(engine->life.tempFolder);
    game.write("a.wav", TestSoundWav(kTestSoundFrames));
    engine->interp.mode = RunMode::Run;
  }

  // Runs the statements of a UTF-8 script text to its end.
  void run(const std::string& utf8) {
    SetScriptText(engine->script, Utf8ToCp932(utf8));
    ScanLabels(*engine);
    engine->script.cursor = 0;
    const ScriptState& s = engine->script;
    for (int guard = 0; guard < 10000 && s.cursor < s.length && s.buffer[s.cursor] != '\0'; ++guard)
      InterpreterStep(*engine);
  }

  // The error a script text ends in, or "<no error>".
  ScriptError runError(const std::string& utf8) {
    try {
      run(utf8);
    } catch (const ScriptError& e) {
      return e;
    }
    return ScriptError{"<no error>", "<no error>", ""};
  }

  VoiceStatus voice(int index) { return ReadVoiceStatus(engine->sound.mixer, index); }
  const ChannelState& channel(int index) { return engine->sound.channelTable.channels[size_t(index)]; }

  // Captures the mix while the script runs; the captured samples.
  std::vector<int16_t> capture(const std::string& utf8) {
    const std::string path = game.path() + "capture.wav";
    EXPECT_TRUE(platform.captureAudio(path));
    run(utf8);
    std::string error;
    EXPECT_TRUE(platform.finishAudioCapture(error)) << error;
    return CaptureSamples(game.read("capture.wav"));
  }
};
