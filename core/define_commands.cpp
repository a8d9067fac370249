// Commands of the define block that belong to no other subsystem.
#include "core/engine.h"
#include "core/readers.h"
#include "platform/encoding.h"

namespace {

void CmdGame(Engine& engine) {
  engine.life.defineEnded = 1;
  FontSettings& fonts = engine.fonts;
  // The fallback name is converted to code page 932, and a default font already set is taken as it
  // is.
  const std::string font = fonts.defaultFont.empty() ? Utf8ToCp932("ＭＳ ゴシック") : fonts.defaultFont;
  fonts.userFont = font;
  fonts.currentFont = font;
  SetUpMenuForGame(engine);
}

void CmdVersionStr(Engine& engine) {
  // Both texts are read before either is stored, so an error in the second leaves the menu's texts
  // unchanged.
  StringParam first = ReadStringParam(engine);
  ExpectComma(engine);
  StringParam second = ReadStringParam(engine);
  engine.menu.versionText1 = first.view();
  engine.menu.versionText2 = second.view();
}

void CmdAutoModeOn(Engine& engine) { engine.menu.autoModeEnabled = true; }

}  // namespace

namespace {

// The names mode_ext and automode share one handler and have the same effect.
constexpr CommandEntry kDefineCommands[] = {
    {"game", CommandClass::DefineOnly, "", CmdGame},
    {"versionstr", CommandClass::DefineOnly, "s,s", CmdVersionStr},
    {"mode_ext", CommandClass::DefineOnly, "", CmdAutoModeOn},
    {"automode", CommandClass::DefineOnly, "", CmdAutoModeOn},
};

} // namespace

CommandTable DefineCommands() { return kDefineCommands; }
