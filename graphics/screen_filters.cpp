// The whole-screen colour filters: monochrome with a colour, and the negative
// before or after it. Compose applies them; the commands set them.
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

namespace {

constexpr const char* kMonocroForm =
    "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。";

void MarkWholeScreen(Engine& engine) {
  MarkDirty(engine, 0, 0, engine.window.screenWidth, engine.window.screenHeight);
}

void CmdMonocro(Engine& engine) {
  SkipBlanks(engine);
  const char c = engine.script.buffer[engine.script.cursor];
  Scene& scene = engine.scene;
  if (c != 'o' && c != 'O') {
    const int32_t colour = ReadColourLiteral(engine, "構文エラー", kMonocroForm);
    scene.monochrome = true;
    scene.monochromeRed = static_cast<uint8_t>(colour >> 16);
    scene.monochromeGreen = static_cast<uint8_t>(colour >> 8);
    scene.monochromeBlue = static_cast<uint8_t>(colour);
  } else {
    if (ReadNameToken(engine).view() != "off") ScriptFail(engine, "構文エラー", kMonocroForm);
    scene.monochrome = false;
  }
  MarkWholeScreen(engine);
}

// Values other than 1 and 2 are kept as given and act as off.
void CmdNega(Engine& engine) {
  engine.scene.negative = ReadNumberParam(engine);
  MarkWholeScreen(engine);
}

} // namespace

namespace {

constexpr CommandEntry kFilterCommands[] = {
    {"monocro", CommandClass::RunOnly, "('off'|c)", CmdMonocro},
    {"nega", CommandClass::RunOnly, "n", CmdNega},
};

} // namespace

CommandTable FilterCommands() { return kFilterCommands; }
