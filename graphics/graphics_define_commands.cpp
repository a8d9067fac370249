// Define-block commands of the graphics: effects, the composition's layers and
// the switches of picture loading. Masks and pictures are only named here;
// they are loaded when they are used.
#include "core/engine.h"
#include "graphics/effect.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "graphics/surface.h"

namespace {

// effect n, type[, duration[, mask]].
void CmdEffect(Engine& engine) {
  const int32_t number = ReadNumberParam(engine);
  if (number < 2 || number > 255)
    ScriptFail(engine, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  ExpectComma(engine);
  engine.effects.entries[number] = ReadEffectDefinition(engine);
}

void CmdEffectBlank(Engine& engine) { engine.effectSettings.pauseMs = ReadNumberParam(engine); }

void CmdEffectCut(Engine& engine) { engine.effectSettings.cutWhenSkipping = true; }

void CmdHumanZ(Engine& engine) {
  const int32_t z = ReadNumberParam(engine);
  if (z < 0 || z > 255) ScriptFail(engine, "エラー", "humanz指定が範囲外です。");
  engine.scene.humanZ = z;
}

void CmdBgAlia(Engine& engine) {
  BackgroundWindow area;
  area.x = ReadNumberParam(engine);
  ExpectComma(engine);
  area.y = ReadNumberParam(engine);
  ExpectComma(engine);
  area.width = ReadNumberParam(engine);
  ExpectComma(engine);
  area.height = ReadNumberParam(engine);
  engine.scene.backgroundWindow = area;
}

void CmdUnderline(Engine& engine) { engine.standingLayout.baseline = ReadNumberParam(engine); }

void CmdModeSaya(Engine& engine) { engine.scene.modeSaya = true; }

void CmdJpegMode(Engine& engine) { engine.pictureLoadSettings.jpegMode = true; }

void CmdNoLoadError(Engine& engine) { engine.pictureLoadSettings.noLoadError = true; }

// spi "dll|extension": a picture plug-in for files of that extension.
void CmdSpi(Engine& engine) {
  const StringParam entry = ReadStringParam(engine);
  std::vector<std::string>& plugins = engine.pictureLoadSettings.plugins;
  if (plugins.size() >= kMaxPicturePlugins) ScriptFail(engine, "エラー", "SPI設定が多すぎます。");
  std::string lowered(entry.view());
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  plugins.push_back(std::move(lowered));
}

// transmode leftup|copy|alpha: the mode of tags without an option; any other
// word leaves it as it is. The word may also be given as a string.
void CmdTransMode(Engine& engine) {
  SkipBlanks(engine);
  const char c = engine.script.buffer[size_t(engine.script.cursor)];
  StringParam word;
  if (IsQuote(c) || c == '$')
    word = ReadStringParam(engine);
  else
    word.assign(ReadNameToken(engine).view());
  int32_t& mode = engine.pictureLoadSettings.defaultMode;
  if (word.view() == "leftup")
    mode = kModeLeftUp;
  else if (word.view() == "copy")
    mode = kModeCopy;
  else if (word.view() == "alpha")
    mode = kModeAlpha;
}

}  // namespace

namespace {

constexpr CommandEntry kGraphicsDefineCommands[] = {
    {"effect", CommandClass::DefineOnly, "n,n[,n[,i]]", CmdEffect},
    {"effectblank", CommandClass::DefineOnly, "n", CmdEffectBlank},
    {"effectcut", CommandClass::DefineOnly, "", CmdEffectCut},
    {"humanz", CommandClass::DefineOnly, "n", CmdHumanZ},
    {"bgalia", CommandClass::DefineOnly, "n,n,n,n", CmdBgAlia},
    {"underline", CommandClass::DefineOnly, "n", CmdUnderline},
    {"mode_saya", CommandClass::DefineOnly, "", CmdModeSaya},
    {"jpegmode", CommandClass::DefineOnly, "", CmdJpegMode},
    {"noloaderror", CommandClass::DefineOnly, "", CmdNoLoadError},
    {"spi", CommandClass::DefineOnly, "s", CmdSpi},
    {"transmode", CommandClass::DefineOnly, "('leftup'|'copy'|'alpha'|s)", CmdTransMode},
};

} // namespace

CommandTable GraphicsDefineCommands() { return kGraphicsDefineCommands; }
