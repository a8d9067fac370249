// The save-file test helpers: the layout model, the file builder and the runs
// with hooks.
#include "tests/persist/save_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/main_loop.h"
#include "platform/atomic_file.h"
#include "platform/headless/input_script.h"
#include "tests/sound/wav_bytes.h"
#include "tests/support/archive_fixture.h"

namespace {

// Cuts the file into rows from front to back; `at` is where the next row begins. It keeps counting
// past the end of a short file, so the names still come out in full, with empty bytes where
// nothing is left.
struct Splitter {
  const std::string& file;
  size_t at = 0;
  std::vector<SaveRow> rows;
  // Clamping the start keeps substr from throwing once `at` is past the end. In a 6-byte file
  // three calls give rows of 4, 2 and 0 bytes.
  void i(const std::string& name) {
    rows.push_back({name, file.substr(std::min(at, file.size()), 4)});
    at += 4;
  }
  void s(const std::string& name) {
    const size_t from = std::min(at, file.size());
    const size_t nul = file.find('\0', from);
    const size_t end = nul == std::string::npos ? file.size() : nul + 1;
    rows.push_back({name, file.substr(from, end - from)});
    // When a NUL was found, end is already at least at + 1. The maximum matters at or beyond the
    // end of the file, where end is only file.size() and `at` would stand still or move back.
    at = std::max(end, at + 1);
  }
};

// The command handlers are plain functions that cannot carry a test's closure, so the hooks of the
// current run lie here: RunWithHooks fills the list before the engine starts and empties it
// afterwards.
std::vector<TestHook> gHooks;

// N ties each handler to one entry of gHooks. A test may give fewer than four hooks, and calling
// an empty std::function would throw, so both cases do nothing.
template <int N> void CallHook(Engine& engine) {
  if (size_t(N) < gHooks.size() && gHooks[N]) gHooks[N](engine);
}

constexpr const char* kHookNames[4] = {"testhook1", "testhook2", "testhook3", "testhook4"};
constexpr CommandHandler kHookHandlers[4] = {CallHook<0>, CallHook<1>, CallHook<2>, CallHook<3>};

} // namespace

// The file carries no names or types, so the order of these calls is the layout: one call missing
// or out of place shifts the rows after it.
std::vector<SaveRow> SplitSaveRows(const std::string& file, size_t arrayElements) {
  Splitter p{file, 0, {}};
  for (const char* name : {"format", "bold", "shadow", "lookback position", "rmode", "red", "blue", "green"})
    p.i(name);
  p.s("cursor 0 tag");
  p.s("cursor 1 tag");
  p.i("window effect");
  p.i("window effect ms");
  p.s("window effect mask");
  for (const char* name : {"textX", "textY", "columns", "rows", "glyphW", "glyphH", "pitchX", "pitchY",
                           "windowColour", "speed", "winX1", "winY1", "winX2", "winY2"})
    p.i(name);
  p.s("window picture");
  for (const char* name :
       {"cursor 0 relative", "cursor 1 relative", "cursor 0 x", "cursor 1 x", "cursor 0 y", "cursor 1 y"})
    p.i(name);
  p.s("background");
  const char* sides[3] = {"left", "centre", "right"};
  for (const char* side : sides)
    p.s(std::string("standing tag ") + side);
  for (const char* what : {"x ", "y ", "cell "})
    for (const char* side : sides)
      p.i(std::string("standing ") + what + side);
  for (int n = 0; n < 256; ++n) {
    const std::string sprite = "sprite " + std::to_string(n) + " ";
    p.s(sprite + "tag");
    for (const char* what : {"x", "y", "visible", "cell"})
      p.i(sprite + what);
  }
  for (int n = 0; n < 200; ++n) {
    p.i(std::string("%") + std::to_string(n));
    p.s(std::string("$") + std::to_string(n));
  }
  p.i("stack depth");
  int32_t depth = 0;
  if (p.rows.back().bytes.size() == 4) std::memcpy(&depth, p.rows.back().bytes.data(), 4);
  // A depth of 5 gives stack words 0 to 4 and a negative one gives none; the bound on k keeps a
  // damaged, huge depth from piling up rows.
  for (int32_t k = 0; k < depth && k <= 1000; ++k)
    p.i("stack word " + std::to_string(k));
  for (const char* name : {"monochrome", "monochrome blue", "monochrome green", "monochrome red", "negative"})
    p.i(name);
  p.s("midi");
  p.s("wave");
  for (const char* name : {"cd track", "midi loop", "wave loop", "cd loop", "mp3 loop", "mp3 saved"})
    p.i(name);
  p.s("mp3");
  p.i("erase on effect");
  p.i("text mode");
  // Bars and numbers are split only for format 1. The explicit length 4 is needed because the
  // literal holds NULs; without it the string compared would be the single byte 1.
  if (p.rows.front().bytes == std::string("\1\0\0\0", 4)) {
    for (int n = 0; n < 100; ++n)
      for (const char* what : {"value", "x", "y", "width", "height", "maximum", "colour"})
        p.i("bar " + std::to_string(n) + " " + what);
    for (int n = 0; n < 100; ++n)
      for (const char* what : {"value", "x", "y", "width", "height", "colour"})
        p.i("number " + std::to_string(n) + " " + what);
  }
  p.i("menu speed");
  p.i("all sprites hidden");
  p.i("lookback recording");
  p.s("button picture");
  for (size_t k = 0; k < arrayElements; ++k)
    p.i("array element " + std::to_string(k));
  p.s("lookback text");
  p.i("line index");
  p.i("statement index");
  // Leftover bytes get a row of their own, so a test that expects "statement index" in rows.back()
  // also catches a file that is too long.
  if (p.at < file.size()) p.rows.push_back({"(bytes after the trailer)", file.substr(p.at)});
  return p.rows;
}

SaveFileBuilder& SaveFileBuilder::i(int32_t value) {
  for (int k = 0; k < 4; ++k)
    bytes.push_back(char((uint32_t(value) >> (8 * k)) & 0xFF));
  return *this;
}

SaveFileBuilder& SaveFileBuilder::s(const std::string& text) {
  bytes += text;
  bytes.push_back('\0');
  return *this;
}

SaveFileBuilder& SaveFileBuilder::zeros(int count) {
  for (int k = 0; k < count; ++k)
    i(0);
  return *this;
}

SaveFileBuilder& SaveFileBuilder::empties(int count) {
  for (int k = 0; k < count; ++k)
    s("");
  return *this;
}

// The music the fixtures' saves name, so that a load can start it again: a
// one-note MIDI piece and short waves (the streamed piece is a wave too).
void WriteFixtureMusic(const GameFolder& game) {
  std::string track;
  track += std::string("\x00\xC0\x00", 3);
  track += std::string("\x00\x90\x3C\x64", 4);
  track += std::string("\x60\x80\x3C\x00", 4);
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string midi = "MThd";
  midi += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10);
  midi += "MTrk";
  // The track length goes into one byte after three zeros, so the track must stay below 256 bytes;
  // here it is 3 + 4 + 4 + 4 = 15.
  midi += std::string("\x00\x00\x00", 3) + char(track.size());
  WriteFileAtomically(game.path() + "song.mid", midi + track);
  const std::string samples(400, '\0');
  for (const char* name : {"rain.wav", "other.wav", "theme.ogg"})
    WriteFileAtomically(game.path() + name, WavFile(1, 1, 22050, 16, samples, uint32_t(samples.size())));
  // The button sheet they name.
  WriteFileAtomically(game.path() + "btn.bmp", MakeBmp24(4, 4, [](int, int) { return 0x336699u; }));
}

InProcessRun RunWithHooks(const GameFolder& game, const std::vector<TestHook>& hooks,
                          const std::string& inputFile) {
  WriteFixtureMusic(game);
  InProcessRun run;
  run.platform = std::make_unique<HeadlessPlatform>(HeadlessOptions{false, 60000, nullptr});
  if (!inputFile.empty()) {
    std::vector<InputEvent> events;
    std::string error;
    if (ParseInputScript(inputFile, events, error)) run.platform->setInput(std::move(events));
  }
  run.engine = std::make_unique<Engine>(*run.platform);
  run.engine->life.gameFolder = game.path();
  CommandRegistry& registry = run.engine->commands;
  for (int k = 0; k < 4; ++k) {
    // The index is taken before push_back, so it is the position the new spec is about to fill;
    // taken afterwards it would point one past it.
    registry.index[kHookNames[k]] = uint16_t(registry.specs.size());
    registry.specs.push_back({kHookNames[k], CommandClass::RunOnly, kHookHandlers[k]});
  }
  gHooks = hooks;
  run.reason = RunEngine(*run.engine);
  gHooks.clear();
  return run;
}
