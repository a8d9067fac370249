// `systemcall` runs a system-menu function from the script; `rmode` switches
// right clicks on and off. A game reset the function asked for is carried
// out before the script goes on, and a load leaves the script where the save
// was made.
#include <string_view>

#include "core/call_stack.h"
#include "core/commands.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "menus/menu_bar.h"
#include "menus/menu_commands.h"
#include "menus/system_menu.h"

namespace {

// What a keyword of `systemcall` does.
enum class CallKind { RightClick, Action, AutoMode };
struct SystemCall {
  std::string_view name;
  CallKind kind;
  int32_t action;
};
constexpr SystemCall kSystemCalls[] = {
    {"rmenu", CallKind::RightClick, kSystemMenuRightClick},
    {"lookback", CallKind::Action, kActionLookback},
    {"windowerase", CallKind::Action, kActionWindowErase},
    {"load", CallKind::Action, kActionLoad},
    {"save", CallKind::Action, kActionSave},
    {"reset", CallKind::Action, kActionReset},
    {"resetdlg", CallKind::Action, kActionResetDialog},
    {"skip", CallKind::Action, kActionSkip},
    {"automode", CallKind::AutoMode, 0},
    {"loaddlg", CallKind::Action, kActionLoadDialog},
    {"savedlg", CallKind::Action, kActionSaveDialog},
};

const SystemCall* FindSystemCall(std::string_view keyword) {
  for (const SystemCall& call : kSystemCalls)
    if (EqualsIgnoringAsciiCase(call.name, keyword)) return &call;
  return nullptr;
}

bool IsSystemCallKeyword(std::string_view word) { return FindSystemCall(word) != nullptr; }

bool AtStatementEnd(const Engine& engine) {
  const char c = engine.script.buffer[size_t(engine.script.cursor)];
  return c == '\0' || c == '\n' || c == ':' || c == ';';
}

bool TakeComma(Engine& engine) {
  SkipBlanks(engine);
  if (engine.script.buffer[size_t(engine.script.cursor)] != ',') return false;
  ++engine.script.cursor;
  return true;
}

// savedlg is followed by a string and a comma that are read and not used.
void SkipSaveDialogParameters(Engine& engine) {
  TakeComma(engine);
  SkipBlanks(engine);
  if (AtStatementEnd(engine)) return;
  ReadStringParam(engine);
  TakeComma(engine);
}

void CmdSystemCall(Engine& engine) {
  const SystemCall* call = FindSystemCall(ReadKeyword(engine, IsSystemCallKeyword));
  if (call == nullptr) ScriptFail(engine, "エラー", "systemcall命令へのパラメータが間違っています。");
  if (call->action == kActionSaveDialog) SkipSaveDialogParameters(engine);

  switch (call->kind) {
  case CallKind::AutoMode: engine.messages.post(Message{MsgId::Command, 0, 0, kMenuAutoMode}); break;
  case CallKind::RightClick:
    // No wait was interrupted: the right-click routine's return re-issues none.
    engine.control.interruptedWaitKind = kChoiceWaitKind;
    SystemMenu(engine, kSystemMenuRightClick);
    break;
  case CallKind::Action: SystemMenu(engine, call->action); break;
  }
  if (engine.life.systemResetRequest) {
    engine.life.systemResetRequest = 0;
    GameReset(engine);
  }
  engine.saves.justLoaded = false;
}

void CmdRMode(Engine& engine) { engine.systemMenu.rightClickEnabled = ReadNumberParam(engine); }

} // namespace

namespace {

constexpr CommandEntry kSystemCallCommands[] = {
    {"systemcall", CommandClass::RunOnly, "(w|s)", CmdSystemCall},
    {"rmode", CommandClass::RunOnly, "n", CmdRMode},
};

} // namespace

CommandTable SystemCallCommands() { return kSystemCallCommands; }
