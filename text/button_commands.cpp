// The button commands: btndef and the commands that define buttons, the
// settings of the button waits, the waits themselves and the queries of the
// mouse button and the last wait's time. Each reads its parameters, then acts.
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/value_commands.h"
#include "core/variables.h"
#include "graphics/picture_loader.h"
#include "graphics/sprites.h"
#include "text/buttons.h"

namespace {

inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// btndef name | clear: empties the table and restores the wait settings; a
// name loads the button sheet, an empty one releases it.
void CmdBtnDef(Engine& engine) {
  SkipBlanks(engine);
  if (IsLetter(At(engine))) {
    const int32_t before = engine.script.cursor;
    if (ReadNameToken(engine).view() == "clear") {
      ResetButtonTable(engine.buttons);
      return;
    }
    // Any other word is a string alias naming the sheet.
    engine.script.cursor = before;
  }
  const StringParam name = ReadStringParam(engine);
  ResetButtonTable(engine.buttons);
  if (name.size == 0) {
    FreeSurface(engine.buttons.sheet);
    return;
  }
  LoadPictureJpegRetry(engine, engine.buttons.sheet, name.view());
}

// btn number, x, y, width, height, source x, source y: a picture button.
void CmdBtn(Engine& engine) {
  int32_t p[7];
  for (int i = 0; i < 7; ++i) {
    if (i > 0) ExpectComma(engine);
    p[i] = ReadNumberParam(engine);
  }
  ButtonEntry entry;
  entry.number = p[0];
  entry.x = p[1];
  entry.y = p[2];
  entry.width = p[3];
  entry.height = p[4];
  entry.kind = ButtonKind::Picture;
  entry.sourceX = p[5];
  entry.sourceY = p[6];
  AddButton(engine.buttons, entry);
}

struct SpriteButtonParams {
  int32_t sprite = 0;
  int32_t number = 0;
};

SpriteButtonParams ReadSpriteButtonParams(Engine& engine) {
  SpriteButtonParams p;
  p.sprite = ReadNumberParam(engine);
  ExpectComma(engine);
  p.number = ReadNumberParam(engine);
  return p;
}

// A button over a sprite: at its position, one cell of its picture in size.
// A number outside the sprite table makes no button.
bool SpriteButton(Engine& engine, const SpriteButtonParams& p, ButtonKind kind, ButtonEntry& entry) {
  const SpriteSlot* sprite = FindSprite(engine, p.sprite);
  if (sprite == nullptr) return false;
  entry.number = p.number;
  entry.x = sprite->x;
  entry.y = sprite->y;
  entry.width = DisplayWidth(sprite->surface);
  entry.height = DisplayHeight(sprite->surface);
  entry.kind = kind;
  entry.sprite = p.sprite;
  return true;
}

void CmdSpBtn(Engine& engine) {
  ButtonEntry entry;
  if (SpriteButton(engine, ReadSpriteButtonParams(engine), ButtonKind::Sprite, entry))
    AddButton(engine.buttons, entry);
}

void CmdSpBtn2(Engine& engine) {
  ButtonEntry entry;
  if (SpriteButton(engine, ReadSpriteButtonParams(engine), ButtonKind::Sprite, entry))
    AddOrReplaceButton(engine.buttons, entry);
}

// Only sprites of more than one cell become buttons.
void CmdCellCheckSpBtn(Engine& engine) {
  const SpriteButtonParams p = ReadSpriteButtonParams(engine);
  const SpriteSlot* sprite = FindSprite(engine, p.sprite);
  if (sprite == nullptr || sprite->surface.cellCount <= 1) return;
  ButtonEntry entry;
  if (SpriteButton(engine, p, ButtonKind::Sprite, entry)) AddButton(engine.buttons, entry);
}

// exbtn sprite, number, specification.
void CmdExBtn(Engine& engine) {
  const SpriteButtonParams p = ReadSpriteButtonParams(engine);
  ExpectComma(engine);
  const StringParam spec = ReadStringParam(engine);
  ButtonEntry entry;
  if (!SpriteButton(engine, p, ButtonKind::Specification, entry)) return;
  entry.specification.assign(spec.view());
  AddButton(engine.buttons, entry);
}

void CmdExBtnD(Engine& engine) {
  const StringParam spec = ReadStringParam(engine);
  engine.buttons.settings.defaultSpecification.assign(spec.view());
}

void CmdDelBtn(Engine& engine) { DeleteButtons(engine.buttons, ReadNumberParam(engine)); }
void CmdBtnCancel(Engine& engine) { CancelButtons(engine.buttons, ReadNumberParam(engine)); }
void CmdMaskBtn(Engine& engine) { engine.buttons.settings.mask = ReadNumberParam(engine); }
void CmdBtnArea(Engine& engine) { engine.buttons.settings.areaLine = ReadNumberParam(engine); }
void CmdBtnDown(Engine& engine) { engine.buttons.settings.pressMode = ReadNumberParam(engine) != 0; }
void CmdBtnTime(Engine& engine) { engine.buttons.settings.timeoutMs = ReadNumberParam(engine); }

// The result variable of a wait: %n gives n; $n is accepted but names no
// variable (-1: the result is not stored); anything else is the error given.
int32_t ReadWaitTarget(Engine& engine, const char* messageUtf8) {
  SkipBlanks(engine);
  if (At(engine) == '$') {
    ++engine.script.cursor;
    CheckVariableIndex(engine, ReadNumberParam(engine));
    return -1;
  }
  return ReadNumericTarget(engine, messageUtf8);
}

// Results are stored under the limits of intlimit.
void Store(Engine& engine, int32_t index, int32_t value) {
  if (index < 0) return;
  engine.vars.numbers[index] = value;
  ApplyIntLimits(engine.vars);
}

// btnwait: a click on a button releases the sheet and empties the table.
void CmdBtnWait(Engine& engine) {
  const int32_t index = ReadWaitTarget(engine, "btnwaitの第一引数は数字変数です。");
  const int32_t result = ButtonWait(engine, ButtonWaitMode::Normal);
  Store(engine, index, result);
  if (result > 0) {
    FreeSurface(engine.buttons.sheet);
    engine.buttons.count = 0;
  }
}

void CmdBtnWait2(Engine& engine) {
  const int32_t index = ReadWaitTarget(engine, "btnwaitの第一引数は数字変数です。");
  Store(engine, index, ButtonWait(engine, ButtonWaitMode::Normal));
}

void CmdTextBtnWait(Engine& engine) {
  const int32_t index = ReadWaitTarget(engine, "textbtnwaitの第一引数は数字変数です。");
  Store(engine, index, ButtonWait(engine, ButtonWaitMode::Text));
}

void CmdSelectBtnWait(Engine& engine) {
  const int32_t index = ReadWaitTarget(engine, "textbtnwaitの第一引数は数字変数です。");
  Store(engine, index, ButtonWait(engine, ButtonWaitMode::Choice));
}

void CmdTBtnWait(Engine& engine) {
  const int32_t index = ReadWaitTarget(engine, "tbtnwaitの第一引数は数字変数です。");
  const int32_t result = TextLinkWait(engine);
  Store(engine, index, result);
  engine.textDisplay.links.count = 0;
}

void CmdGetBtnTimer(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "getbtntimerの第一引数は数字変数です。");
  Store(engine, index, static_cast<int32_t>(engine.buttons.lastWaitMs));
}

void CmdIsDown(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "isdownの引数は数字変数です。");
  engine.vars.numbers[index] = KeyDown(engine, Platform::kMouseLeft) ? 1 : 0;
}

} // namespace

namespace {

constexpr CommandEntry kButtonCommands[] = {
    {"btndef", CommandClass::RunOnly, "('clear'|i)", CmdBtnDef},
    {"btn", CommandClass::RunOnly, "n,n,n,n,n,n,n", CmdBtn},
    {"spbtn", CommandClass::RunOnly, "n,n", CmdSpBtn},
    {"spbtn2", CommandClass::RunOnly, "n,n", CmdSpBtn2},
    {"cellcheckspbtn", CommandClass::RunOnly, "n,n", CmdCellCheckSpBtn},
    {"exbtn", CommandClass::RunOnly, "n,n,s", CmdExBtn},
    {"exbtn_d", CommandClass::RunOnly, "s", CmdExBtnD},
    {"delbtn", CommandClass::RunOnly, "n", CmdDelBtn},
    {"btncancel", CommandClass::RunOnly, "n", CmdBtnCancel},
    {"maskbtn", CommandClass::RunOnly, "n", CmdMaskBtn},
    {"btnarea", CommandClass::RunOnly, "n", CmdBtnArea},
    {"btndown", CommandClass::RunOnly, "n", CmdBtnDown},
    {"btntime", CommandClass::RunOnly, "n", CmdBtnTime},
    {"btntimer", CommandClass::RunOnly, "n", CmdBtnTime},
    {"btnwait", CommandClass::RunOnly, "(%|$)", CmdBtnWait},
    {"btnwait2", CommandClass::RunOnly, "(%|$)", CmdBtnWait2},
    {"textbtnwait", CommandClass::RunOnly, "(%|$)", CmdTextBtnWait},
    {"selectbtnwait", CommandClass::RunOnly, "(%|$)", CmdSelectBtnWait},
    {"tbtnwait", CommandClass::RunOnly, "(%|$)", CmdTBtnWait},
    {"getbtntimer", CommandClass::RunOnly, "%", CmdGetBtnTimer},
    {"isdown", CommandClass::RunOnly, "%", CmdIsDown},
};

} // namespace

CommandTable ButtonCommands() { return kButtonCommands; }
