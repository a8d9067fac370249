// The choice commands. `select`, `selgosub` and `selnum` read their items into
// the choice list, wait for the player with ChoiceWait and then jump, call or
// store; `csel` hands its items to the script's own choice screen, which reads
// them back with `getcselnum`, `cselbtn` and `cselgoto`.
#include <span>

#include "core/commands.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/value_commands.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "text/choices.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// After a parameter: whether a comma continues the list (it is stepped over).
bool ListContinues(Engine& engine) {
  SkipBlanks(engine);
  if (At(engine) != ',') return false;
  ++engine.script.cursor;
  return true;
}

// Reads "text, label, text, label, ..." (each parameter may start on a later
// line) into texts and labels from entry 0. An empty text is not entered; its
// label is read and dropped. Returns the count entered.
template <size_t N>
int ReadTextLabelList(Engine& engine, std::array<std::string, N>& texts,
                      std::array<std::string, kMaxChoiceItems>& labels) {
  static_assert(N <= kMaxChoiceItems);
  int count = 0;
  do {
    SkipBlanksAndNewlines(engine);
    const StringParam text = ReadStringParam(engine);
    ExpectComma(engine);
    SkipBlanksAndNewlines(engine);
    const StringParam label = ReadLabelParam(engine);
    if (text.size == 0) continue;
    if (count == int(N)) ScriptFail(engine, "エラー", "選択肢が多すぎます。");
    texts[size_t(count)].assign(text.view());
    labels[size_t(count)].assign(label.view());
    ++count;
  } while (ListContinues(engine));
  return count;
}

// The choice at the text cursor; -1 when it did not end with a choice.
int WaitAtTextCursor(Engine& engine) {
  ChoiceList& list = engine.choices.list;
  if (list.count == 0) ScriptFail(engine, "エラー", "選択肢がありません。");
  const TextWindow& w = engine.textWindow;
  return ChoiceWait(engine, std::span<const std::string>(list.texts.data(), size_t(list.count)), w.curCol,
                    w.curRow, ChoiceMode::Text);
}

// The checks after a choice, in their order. True when the command ends here:
// the right-click routine runs (its return continues after the command), the
// game is reset, a game was loaded, or the wait was cut short.
bool EndedBeforeChoice(Engine& engine, bool checkRoutine, bool checkOthers) {
  if (checkRoutine && engine.choices.wait.enteredRightGosub) return true;
  if (!checkOthers) return false;
  if (engine.life.systemResetRequest) {
    engine.life.systemResetRequest = 0;
    GameReset(engine);
    return true;
  }
  if (engine.saves.justLoaded) {
    engine.saves.justLoaded = false;
    return true;
  }
  // The window went away or a reset is due: the interpreter stops or resets next.
  return WaitInterrupted(engine);
}

void ClearPage(Engine& engine) {
  ClearTextPage(engine);
  CommitLookbackPage(engine);
}

void SelectAndJump(Engine& engine, bool asSubroutine) {
  ChoiceList& list = engine.choices.list;
  list.count = ReadTextLabelList(engine, list.texts, list.labels);
  const int chosen = WaitAtTextCursor(engine);
  if (EndedBeforeChoice(engine, true, true) || chosen < 0) return;
  if (asSubroutine) {
    CallStack& stack = engine.callStack;
    if (stack.depth > kCallStackSize - 1)
      ScriptFail(engine, "スタックエラー", "gosub文のせいでスタックが溢れました。");
    stack.entries[size_t(stack.depth++)] = engine.script.cursor;
  }
  ClearPage(engine);
  JumpToLabel(engine, list.labels[size_t(chosen)]);
}

void CmdSelect(Engine& engine) { SelectAndJump(engine, false); }

void CmdSelGosub(Engine& engine) { SelectAndJump(engine, true); }

void CmdSelNum(Engine& engine) {
  const int32_t target = ReadNumericTarget(engine, "selnumの第一引数は数値変数です。");
  ChoiceList& list = engine.choices.list;
  int count = 0;
  while (ListContinues(engine)) {
    SkipBlanksAndNewlines(engine);
    const StringParam text = ReadStringParam(engine);
    if (text.size == 0) continue;
    if (count == kMaxChoiceItems) ScriptFail(engine, "エラー", "選択肢が多すぎます。");
    list.texts[size_t(count++)].assign(text.view());
  }
  list.count = count;
  const int chosen = WaitAtTextCursor(engine);
  if (EndedBeforeChoice(engine, true, false)) return;
  ClearPage(engine);
  if (EndedBeforeChoice(engine, false, true) || chosen < 0) return;
  engine.vars.numbers[size_t(target)] = chosen;
  ApplyIntLimits(engine.vars);
}

void CmdCsel(Engine& engine) {
  ChoiceList& list = engine.choices.list;
  list.customCount = ReadTextLabelList(engine, list.customTexts, list.labels);
  engine.saves.saveEnabled = false;
  engine.modes.skipMode = engine.modes.autoMode = false;
  engine.textWindow.inComposition = 1;
  Compose(engine, nullptr);
  RunEffect(engine, 1, 0, {}, nullptr);
  JumpToLabel(engine, "customsel");
}

void CmdGetCselNum(Engine& engine) {
  const int32_t target = ReadNumericTarget(engine, "getcselnumの第一引数は数字変数です。");
  engine.vars.numbers[size_t(target)] = engine.choices.list.customCount;
  ApplyIntLimits(engine.vars);
}

// A custom entry number from the script; one outside the custom choice is the script error given.
int32_t CheckedCustomEntry(Engine& engine, int32_t entry, const char* messageUtf8) {
  if (entry < 0 || entry >= engine.choices.list.customCount) ScriptFail(engine, "エラー", messageUtf8);
  return entry;
}

void CmdCselGoto(Engine& engine) {
  const int32_t entry =
      CheckedCustomEntry(engine, ReadNumberParam(engine), "cselgotoの番号がcselの選択肢の範囲外です。");
  ClearPage(engine);
  JumpToLabel(engine, engine.choices.list.labels[size_t(entry)]);
}

void CmdCselBtn(Engine& engine) {
  CustomChoiceButton button;
  button.entry = ReadNumberParam(engine);
  ExpectComma(engine);
  button.number = ReadNumberParam(engine);
  ExpectComma(engine);
  button.x = ReadNumberParam(engine);
  ExpectComma(engine);
  button.y = ReadNumberParam(engine);
  CheckedCustomEntry(engine, button.entry, "cselbtnの番号がcselの選択肢の範囲外です。");
  const TextWindow& w = engine.textWindow;
  const int64_t length = int64_t(engine.choices.list.customTexts[size_t(button.entry)].size());
  button.width = int32_t(length * w.pitchX / 2);
  button.height = w.pitchY;
  AddCustomChoiceButton(engine, button);
}

} // namespace

namespace {

constexpr CommandEntry kChoiceCommands[] = {
    {"select", CommandClass::RunOnly, "^s,l{,s,l}", CmdSelect},
    {"selgosub", CommandClass::RunOnly, "^s,l{,s,l}", CmdSelGosub},
    {"selnum", CommandClass::RunOnly, "^%,s{,s}", CmdSelNum},
    {"csel", CommandClass::RunOnly, "^s,l{,s,l}", CmdCsel},
    {"getcselnum", CommandClass::RunOnly, "%", CmdGetCselNum},
    {"cselgoto", CommandClass::RunOnly, "n", CmdCselGoto},
    {"cselbtn", CommandClass::RunOnly, "n,n,n,n", CmdCselBtn},
};

} // namespace

CommandTable ChoiceCommands() { return kChoiceCommands; }
