// Define-block commands of the text window, the text display, choices, buttons
// and waits. Voices are only named here; they are played when they are used.
#include <algorithm>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

namespace {

// Reads N comma-separated string parameters into out.
template <size_t N> void ReadStrings(Engine& engine, std::array<std::string, N>& out) {
  // The strings collect in a local array first, so out keeps its old values until all N parameters
  // have been read.
  std::array<std::string, N> read;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) ExpectComma(engine);
    // Each element is a std::string, so it owns its characters and does not depend on the
    // temporary parameter.
    read[i] = ReadStringParam(engine).view();
  }
  out = std::move(read);
}

void CmdLinePage(Engine& engine) { engine.textDisplay.linePage = true; }

void CmdWindowBack(Engine& engine) { engine.textWindow.windowBack = 1; }

void CmdDefaultFont(Engine& engine) { engine.fonts.defaultFont = ReadStringParam(engine).view(); }

// linkcolor red, green, blue: each channel is kept within 0-255, as the
// blending of text needs.
void CmdLinkColor(Engine& engine) {
  int32_t channels[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ExpectComma(engine);
    // Without the clamp a channel above 255 would spill into its neighbour when the three are
    // packed below; -5 becomes 0 and 300 becomes 255.
    channels[i] = std::clamp(ReadNumberParam(engine), 0, 255);
  }
  // Packed as 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
  engine.textSettings.linkColour = (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

void CmdDefaultSpeed(Engine& engine) {
  std::array<int32_t, 3> speeds;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ExpectComma(engine);
    speeds[i] = ReadNumberParam(engine);
  }
  // CharacterDelay picks one of these three by the menu's speed (0 to 2) while the text speed is
  // -1. A negative entry makes SpeedWait return without a delay.
  engine.textSettings.menuSpeeds = speeds;
}

void CmdClickStr(Engine& engine) {
  StringParam characters = ReadStringParam(engine);
  ExpectComma(engine);
  const int32_t lines = ReadNumberParam(engine);
  engine.textSettings.clickString = characters.view();
  // DisplayTextLine turns a click string wait into a page wait once curRow, counted from 0,
  // reaches rows minus this number. With 10 rows and a value of 2, rows 8 and 9 get page waits and
  // the rows above them click waits.
  engine.textSettings.clickStringLines = lines;
}

// `shadedistance x,y`: where the text shadow falls from each text pixel.
// Offsets beyond the limit either way are refused, as setwindow's are.
void CmdShadeDistance(Engine& engine) {
  const int32_t x = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t y = ReadNumberParam(engine);
  // The limit itself is accepted on both sides. SaveUnderCell also uses these offsets, to size the
  // pixels it saves under a half-width character and its shadow.
  for (const int32_t offset : {x, y})
    if (offset < -kLargestShadowOffset || offset > kLargestShadowOffset)
      ScriptFail(engine, "エラー", "shadedistanceの影の位置が範囲外です。");
  engine.textSettings.shadowX = x;
  engine.textSettings.shadowY = y;
}

void CmdClickVoice(Engine& engine) {
  std::array<std::string, 2> voices;
  ReadStrings(engine, voices);
  engine.textSettings.clickVoice = std::move(voices[0]);
  engine.textSettings.pageVoice = std::move(voices[1]);
}

void CmdAutoModeTime(Engine& engine) { engine.textSettings.autoModeTime = ReadNumberParam(engine); }

// The highlighted colour comes first in the script, then the normal one; both are read before
// either setting changes.
void CmdSelectColor(Engine& engine) {
  const int32_t highlight = ReadColourLiteral(engine, "エラー", "selectcolorのパラメータが違います。");
  ExpectComma(engine);
  const int32_t normal = ReadColourLiteral(engine, "エラー", "selectcolorのパラメータが違います。");
  engine.choiceSettings.highlightColour = highlight;
  engine.choiceSettings.normalColour = normal;
}

// N is deduced from the size of the voices array, so that size must agree with the three
// parameters in the table below.
void CmdSelectVoice(Engine& engine) { ReadStrings(engine, engine.choiceSettings.voices); }

void CmdUseWheel(Engine& engine) { engine.buttonSettings.useWheel = true; }

void CmdBtnNoWindowErase(Engine& engine) { engine.buttonSettings.keepWindow = true; }

} // namespace

namespace {

// The third column lists the parameters in the order the handler reads them, so keep both in step.
// Only shadedistance is in the Common class; the other entries are DefineOnly.
constexpr CommandEntry kTextDefineCommands[] = {
    {"linepage", CommandClass::DefineOnly, "", CmdLinePage},
    {"windowback", CommandClass::DefineOnly, "", CmdWindowBack},
    {"defaultfont", CommandClass::DefineOnly, "s", CmdDefaultFont},
    {"linkcolor", CommandClass::DefineOnly, "n,n,n", CmdLinkColor},
    {"defaultspeed", CommandClass::DefineOnly, "n,n,n", CmdDefaultSpeed},
    {"clickstr", CommandClass::DefineOnly, "s,n", CmdClickStr},
    {"shadedistance", CommandClass::Common, "n,n", CmdShadeDistance},
    {"clickvoice", CommandClass::DefineOnly, "a,a", CmdClickVoice},
    {"automode_time", CommandClass::DefineOnly, "n", CmdAutoModeTime},
    {"selectcolor", CommandClass::DefineOnly, "c,c", CmdSelectColor},
    {"selectvoice", CommandClass::DefineOnly, "a,a,a", CmdSelectVoice},
    {"usewheel", CommandClass::DefineOnly, "", CmdUseWheel},
    {"btnnowindowerase", CommandClass::DefineOnly, "", CmdBtnNoWindowErase},
};

} // namespace

CommandTable TextDefineCommands() { return kTextDefineCommands; }
