// The input commands: inputstr, input and inputnum read their target, the
// prompt and the checks into the dialog request, run the dialog, then store
// the answer in the target variable.
#include "core/commands.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/value_commands.h"
#include "text/input_dialogs.h"

namespace {

inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// The four optional sizes: present when a comma follows the fixed parameters.
void ReadDialogSizes(Engine& engine, InputDialogRequest& request) {
  SkipBlanks(engine);
  request.resize = At(engine) == ',';
  if (!request.resize) return;
  int32_t* sizes[] = {&request.dialogWidth, &request.dialogHeight, &request.editWidth, &request.editHeight};
  for (int32_t* size : sizes) {
    ExpectComma(engine);
    *size = ReadNumberParam(engine);
  }
}

// The prompt never exceeds the answer buffer it shares.
void ReadPrompt(Engine& engine, InputDialogRequest& request) {
  ExpectComma(engine);
  request.prompt.assign(ClipAnswer(ReadStringParam(engine).view()));
}

void ReadStringChecks(Engine& engine, InputDialogRequest& request) {
  ExpectComma(engine);
  request.maxLength = ReadNumberParam(engine);
  ExpectComma(engine);
  request.fullWidthOnly = ReadNumberParam(engine) != 0;
  ReadDialogSizes(engine, request);
}

void AskString(Engine& engine, int32_t index) {
  if (RunInputDialog(engine)) engine.vars.strings[index] = engine.inputDialog.prompt;
}

void CmdInputStr(Engine& engine) {
  const int32_t index = ReadStringTarget(engine, "inputstrの第一引数は文字変数です。");
  InputDialogRequest& request = engine.inputDialog;
  ReadPrompt(engine, request);
  request.defaultText.clear();
  ReadStringChecks(engine, request);
  AskString(engine, index);
}

void CmdInput(Engine& engine) {
  const int32_t index = ReadStringTarget(engine, "inputの第一引数は文字変数です。");
  InputDialogRequest& request = engine.inputDialog;
  ReadPrompt(engine, request);
  ExpectComma(engine);
  request.defaultText.assign(ReadStringParam(engine).view());
  ReadStringChecks(engine, request);
  AskString(engine, index);
}

void CmdInputNum(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "inputnumの第一引数は数字変数です。");
  InputDialogRequest& request = engine.inputDialog;
  ReadPrompt(engine, request);
  request.defaultText.clear();
  request.maxLength = kNumberMode;
  request.fullWidthOnly = false;
  ReadDialogSizes(engine, request);
  if (!RunInputDialog(engine)) return;
  engine.vars.numbers[index] = LeadingNumber(request.prompt);
  ApplyIntLimits(engine.vars);
}

} // namespace

namespace {

constexpr CommandEntry kInputDialogCommands[] = {
    {"inputstr", CommandClass::RunOnly, "$,s,n,n[,n,n,n,n]", CmdInputStr},
    {"input", CommandClass::RunOnly, "$,s,s,n,n[,n,n,n,n]", CmdInput},
    {"inputnum", CommandClass::RunOnly, "%,s[,n,n,n,n]", CmdInputNum},
};

} // namespace

CommandTable InputDialogCommands() { return kInputDialogCommands; }
