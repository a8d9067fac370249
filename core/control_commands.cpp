// Control-flow commands: jumps, subroutines, loops, conditions, line skips,
// '~' marks, and the commands that end or restart the game.
#include <string_view>

#include "core/control_flow.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/user_commands.h"
#include "menus/system_menu.h"
#include "platform/encoding.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

// The buffer ends in a zero byte that the scans below use as their stop: a cursor standing on it
// may be read, but must not be moved past it.
inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }
inline const char* Text(const Engine& engine) { return engine.script.buffer.data(); }

// Signed 32-bit sum with wrap-around, as the variables store it.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  // Adding as unsigned avoids the undefined behaviour of signed overflow: 2147483647 + 1 gives
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Bytes taken by the character at position: 2 for a Shift-JIS pair, else 1.
inline int32_t CharLength(const char* text, int32_t position) {
  // The second byte is looked at only after a lead byte. A lead byte right before the closing zero
  // counts as 1, because zero is no trail byte, so a scan cannot step over the end of the text.
  return IsSjisLead(static_cast<unsigned char>(text[position])) &&
                 IsSjisTrail(static_cast<unsigned char>(text[position + 1]))
             ? 2
             : 1;
}

// --- the call stack -------------------------------------------------------

void Push(CallStack& stack, int32_t value) { stack.entries[stack.depth++] = value; }

// A position taken from the stack must lie inside the script: a stack restored
// from a save of another script must not move the cursor outside the text.
[[noreturn]] void BrokenStack(Engine& engine) { ScriptFail(engine, "スタックエラー", "スタックの内容が壊れています。"); }

// Takes 64 bits so that a caller can negate a stack entry without overflow. A position equal to
// the length is accepted: it is the end of the text.
int32_t CheckedPosition(Engine& engine, int64_t position) {
  if (position < 0 || position > engine.script.length) BrokenStack(engine);
  return static_cast<int32_t>(position);
}

// The sign of the top entry tells the two kinds of frame apart: CmdFor pushes its body position
// negated and last, while a subroutine frame is a single position that is not negative.
bool TopIsLoopFrame(const CallStack& stack) {
  return stack.depth >= kLoopFrameSize && stack.entries[stack.depth - 1] < 0;
}

// --- jumps and subroutines --------------------------------------------------

void CmdGoto(Engine& engine) {
  // The label is copied out of the script before the jump moves the cursor.
  const StringParam label = ReadLabelParam(engine);
  JumpToLabel(engine, label.view());
}

void CmdGosub(Engine& engine) {
  CallStack& stack = engine.callStack;
  // Push does not check for room, so every caller has to do it first; a subroutine frame takes one
  // entry.
  if (stack.depth > kCallStackSize - 1)
    ScriptFail(engine, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  const StringParam label = ReadLabelParam(engine);
  // The return position is the cursor after the label, so it has to be taken before the jump. It
  // is pushed only once the jump has gone through, so a jump that fails leaves no frame behind.
  const int32_t back = engine.script.cursor;
  JumpToLabel(engine, label.view());
  Push(stack, back);
}

void CmdReturn(Engine& engine) {
  CallStack& stack = engine.callStack;
  // Loop frames above the subroutine's frame belong to loops the routine left
  // without finishing them (a return inside a for loop): they end with it.
  int depth = stack.depth;
  while (depth >= kLoopFrameSize && stack.entries[depth - 1] < 0) depth -= kLoopFrameSize;
  // With a gosub frame at entry 0 and one loop above it in entries 1 to 4, depth falls from 5 to 1
  // and entry 0 is the return position. If only loop frames were there, depth reaches 0 and there
  // is nothing to return to.
  if (depth == 0 || stack.entries[depth - 1] < 0)
    ScriptFail(engine, "スタックエラー", "returnとgosub文が正しく対応していません。");
  const int32_t back = CheckedPosition(engine, stack.entries[depth - 1]);
  stack.depth = depth - 1;
  // A user command's frame holds its caller's parameters: go on after them.
  engine.script.cursor = ReturnPosition(engine, back);

  ControlFlow& control = engine.control;
  // Here depth still counts the frame being removed, as rightGosubDepth does. If the routine's
  // frame made the depth 2, a gosub inside it returns at depth 3 and does not match; the routine's
  // own return does.
  if (control.rightGosubActive && depth == control.rightGosubDepth) {
    // The right-click routine ends: the wait it interrupted is made again.
    control.rightGosubActive = false;
    // The frame is already gone and the flag cleared at this point, so a new right click during
    // the repeated wait can open its own call. Any other kind is left to the statement at the
    // return position.
    if (control.rightGosubKind == kClickWaitKind)
      DisplayTextLine(engine, "@");
    else if (control.rightGosubKind == kPageWaitKind)
      DisplayTextLine(engine, "\\");
  }
}

void CmdTableGoto(Engine& engine) {
  // Labels count from 0: with the value 2, the list *a,*b,*c has *a and *b read and dropped, and
  // the jump goes to *c. A value beyond the list runs into ExpectComma where no comma follows. A
  // negative value skips nothing and takes the first label, as 0 does.
  const int32_t choice = ReadNumberParam(engine);
  for (int32_t i = 0; i < choice; ++i) {
    ExpectComma(engine);
    ReadLabelParam(engine);
  }
  ExpectComma(engine);
  const StringParam label = ReadLabelParam(engine);
  JumpToLabel(engine, label.view());
}

// --- loops --------------------------------------------------------------------

[[noreturn]] void ForSyntaxError(Engine& engine) {
  ScriptFail(engine, "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。");
}

void CmdFor(Engine& engine) {
  CallStack& stack = engine.callStack;
  // Room for the complete frame is checked before anything is read, so the variable is not changed
  // when the loop cannot be opened.
  if (stack.depth > kCallStackSize - kLoopFrameSize)
    ScriptFail(engine, "スタックエラー", "for文のせいでスタックが溢れました。");
  SkipBlanks(engine);
  if (At(engine) != '%') ForSyntaxError(engine);
  ++engine.script.cursor;
  const int32_t index = CheckVariableIndex(engine, ReadNumberParam(engine));
  SkipBlanks(engine);
  if (At(engine) != '=') ForSyntaxError(engine);
  ++engine.script.cursor;
  // The start value is stored before the limit is read, so a limit that names the loop variable
  // sees the new value: for %0=3 to %0 has the limit 3.
  engine.vars.numbers[index] = ReadNumberParam(engine);
  ApplyIntLimits(engine.vars);

  if (ReadNameToken(engine).view() != "to") ForSyntaxError(engine);
  const int32_t limit = ReadNumberParam(engine);
  int32_t step = 1;
  SkipBlanks(engine);
  // The keyword folds to lower case like every name token, so STEP is step too.
  if (At(engine) == 's' || At(engine) == 'S') {
    if (ReadNameToken(engine).view() != "step") ForSyntaxError(engine);
    step = ReadNumberParam(engine);
  }
  // The order index, limit, step, negated position is what CmdNext reads back and what
  // TopIsLoopFrame relies on. Limit and step are kept as numbers, so later changes to variables
  // they came from do not affect the loop. The limit is not tested here, so the body runs at least
  // once: for %0=5 to 1 runs it with 5, then next makes 6 and ends the loop.
  Push(stack, index);
  Push(stack, limit);
  Push(stack, step);
  Push(stack, -engine.script.cursor);
}

void CmdNext(Engine& engine) {
  CallStack& stack = engine.callStack;
  if (!TopIsLoopFrame(stack)) ScriptFail(engine, "スタックエラー", "next文とfor文が正しく対応していません。");
  const int32_t* frame = &stack.entries[stack.depth - kLoopFrameSize];
  const int32_t index = frame[0], limit = frame[1], step = frame[2];
  // Widened before the negation, because the lowest 32-bit value has no positive counterpart.
  const int32_t body = CheckedPosition(engine, -static_cast<int64_t>(frame[3]));
  // The index was checked by CmdFor, but the frame may come from a restored stack, and it is about
  // to be used to write into the variables.
  if (index < 0 || index >= kVariableCount) BrokenStack(engine);

  int32_t& variable = engine.vars.numbers[index];
  variable = WrapAdd(variable, step);
  ApplyIntLimits(engine.vars);
  // Read again after the limits are applied, so the comparison uses what the variable really
  // holds.
  const int32_t value = variable;
  // The limit itself still gets a pass: from 1 to 3 the body runs with 1, 2 and 3, and the
  // variable is left at 4. When the loop ends the cursor stays after next. A step of 0 meets
  // neither test, so such a loop goes on until something else leaves it.
  if ((value > limit && step > 0) || (value < limit && step < 0))
    stack.depth -= kLoopFrameSize;
  else
    engine.script.cursor = body;
}

void CmdBreak(Engine& engine) {
  CallStack& stack = engine.callStack;
  if (!TopIsLoopFrame(stack)) ScriptFail(engine, "スタックエラー", "break文とfor文が正しく対応していません。");
  SkipBlanks(engine);
  // With a label the jump comes first and the frame is dropped afterwards, so a failed jump leaves
  // the loop open. One frame is removed, that of the innermost loop.
  if (At(engine) == '*') {
    const StringParam label = ReadLabelParam(engine);
    JumpToLabel(engine, label.view());
    stack.depth -= kLoopFrameSize;
    return;
  }
  // The loop's end is the first statement that begins with the word next.
  const char* text = Text(engine);
  // A reference, so the readers called in the loop and the scan over the text move the same
  // cursor.
  int32_t& at = engine.script.cursor;
  const int32_t start = at;
  for (;;) {
    SkipBlanks(engine);
    if (ReadNameToken(engine).view() == "next") break;
    while (text[at] != ':' && text[at] != '\n' && text[at] != 0) ++at;
    // The cursor goes back to the break statement so that the error is reported there and not at
    // the end of the script. Testing for zero before the step keeps the scan inside the text.
    if (text[at] == 0) {
      at = start;
      ScriptFail(engine, "構文エラー", "break文に対応するnext文が見つかりませんでした。");
    }
    ++at;
  }
  stack.depth -= kLoopFrameSize;
}

// --- line skips and '~' marks ---------------------------------------------------

[[noreturn]] void SkipOutOfRange(Engine& engine) {
  ScriptFail(engine, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。");
}

void CmdSkip(Engine& engine) {
  const int32_t count = ReadNumberParam(engine);
  const char* text = Text(engine);
  int32_t position = engine.script.cursor;
  // skip 1 goes to the start of the next line, and skip 0 leaves the cursor after its parameter.
  if (count > 0) {
    for (int32_t i = 0; i < count; ++i) {
      while (text[position] != '\n') {
        if (text[position] == 0) SkipOutOfRange(engine);
        ++position;
      }
      ++position;
    }
  } else if (count < 0) {
    // The newline that ends the current line still belongs to it.
    if (text[position] == '\n') --position;
    const int64_t lines = -static_cast<int64_t>(count);
    int32_t lineStart = 0;
    // Runs one time more than the lines asked for, because the first pass only finds the start of
    // the current line. For skip -1, pass 0 finds that start and pass 1 the start of the line
    // before it.
    for (int64_t i = 0; i <= lines; ++i) {
      while (position >= 0 && text[position] != '\n') --position;
      // No newline is left in front, so this pass has reached the first line; that is an error if
      // more lines were still to be passed.
      if (position < 0) {
        if (i < lines) SkipOutOfRange(engine);
        lineStart = 0;  // the target is the script's first line
        break;
      }
      lineStart = position + 1;
      --position;
    }
    position = lineStart;
  }
  engine.script.cursor = position;
}

// The scans step over Shift-JIS characters as a whole, because a '~' byte can
// be the second byte of a two-byte character.
void CmdJumpForward(Engine& engine) {
  const char* text = Text(engine);
  int32_t position = engine.script.cursor;
  while (text[position] != '~') {
    if (text[position] == 0) ScriptFail(engine, "エラー", "jumpf命令が~を見つけられませんでした。");
    position += CharLength(text, position);
  }
  // The cursor goes behind the mark, so another jumpf from there finds the next one.
  engine.script.cursor = position + 1;
}

void CmdJumpBack(Engine& engine) {
  const char* text = Text(engine);
  int32_t lineEnd = engine.script.cursor;  // look at the positions before this one
  for (;;) {
    // Goes back line by line but scans each line forward from its start, since two-byte characters
    // cannot be told apart reliably when read backwards. The last mark in the nearest line wins.
    // In "a~b", newline, "jumpb", the second line has none, the first has one at position 1, and
    // the cursor becomes 2.
    int32_t lineStart = lineEnd;
    while (lineStart > 0 && text[lineStart - 1] != '\n') --lineStart;
    int32_t found = -1;
    for (int32_t p = lineStart; p < lineEnd; p += CharLength(text, p))
      if (text[p] == '~') found = p;
    if (found >= 0) {
      engine.script.cursor = found + 1;
      return;
    }
    if (lineStart == 0) ScriptFail(engine, "エラー", "jumpb命令が~を見つけられませんでした。");
    lineEnd = lineStart - 1;  // the newline before this line is no '~'
  }
}

// --- conditions -------------------------------------------------------------------

[[noreturn]] void BadCondition(Engine& engine) { ScriptFail(engine, "エラー", "if条件式が間違っています。"); }

// Reads one condition and leaves the cursor behind it, where RunConditional looks for '&'. A
// condition that begins with f or l has to be fchk or lchk.
bool Condition(Engine& engine) {
  SkipBlanks(engine);
  const char c = At(engine);
  if (c == 'f') {
    if (ReadNameToken(engine).view() != "fchk") BadCondition(engine);
    if (engine.interp.mode == RunMode::Define)
      ScriptFail(engine, "エラー", "fchk条件式は、定義ブロックでは使えません。");
    const StringParam file = ReadStringParam(engine);
    return IsInList(engine.logs.fileLog, file.view());
  }
  if (c == 'l') {
    if (ReadNameToken(engine).view() != "lchk") BadCondition(engine);
    if (engine.interp.mode == RunMode::Define)
      ScriptFail(engine, "エラー", "lchk条件式は、定義ブロックでは使えません。");
    const StringParam label = ReadLabelParam(engine);
    return IsInList(engine.logs.labelLog, label.view());
  }
  const int32_t left = ReadNumberParam(engine);
  SkipBlanks(engine);
  int32_t& at = engine.script.cursor;
  const char op = At(engine);
  // Tested before the cursor moves, so the look at the following byte stays inside the text.
  if (op == 0) BadCondition(engine);
  ++at;
  const char next = At(engine);
  int kind;  // 0 ==, 1 !=, 2 <, 3 <=, 4 >, 5 >=
  // One '=' and two mean the same.
  if (op == '=') {
    kind = 0;
    if (next == '=') ++at;
  } else if (op == '!') {
    if (next != '=') BadCondition(engine);
    kind = 1;
    ++at;
  } else if (op == '<') {
    // "<>" is a second spelling of "!=". In "<5" the following byte belongs to the number, so the
    // cursor does not move over it.
    kind = next == '=' ? 3 : next == '>' ? 1 : 2;
    if (kind != 2) ++at;
  } else if (op == '>') {
    kind = next == '=' ? 5 : 4;
    if (kind == 5) ++at;
  } else {
    // Back onto the unknown character, so that the error points at it.
    --at;
    BadCondition(engine);
  }
  const int32_t right = ReadNumberParam(engine);
  switch (kind) {
    case 0: return left == right;
    case 1: return left != right;
    case 2: return left < right;
    case 3: return left <= right;
    case 4: return left > right;
    default: return left >= right;
  }
}

// Runs the rest of the line when every condition comes out as wanted, else
// skips it, statements after ':' included.
void RunConditional(Engine& engine, bool wanted) {
  for (;;) {
    // The first condition that fails ends the test, and those after it are not read. On success
    // the cursor stands at the rest of the line, which then runs as ordinary statements.
    if (Condition(engine) != wanted) {
      const char* text = Text(engine);
      int32_t& at = engine.script.cursor;
      while (text[at] != '\n' && text[at] != 0) ++at;
      if (text[at] == '\n') ++at;
      return;
    }
    SkipBlanks(engine);
    if (At(engine) != '&') return;
    ++engine.script.cursor;
    // "&" and "&&" join conditions alike.
    if (At(engine) == '&') ++engine.script.cursor;
  }
}

void CmdIf(Engine& engine) { RunConditional(engine, true); }
// Every condition must be false: notif A & B runs the line when A and B are both false, not when
// just one of them is.
void CmdNotIf(Engine& engine) { RunConditional(engine, false); }

void CmdCmp(Engine& engine) {
  SkipBlanks(engine);
  if (At(engine) != '%') ScriptFail(engine, "構文エラー", "cmpの第一引数は数字変数です。");
  ++engine.script.cursor;
  const int32_t index = CheckVariableIndex(engine, ReadNumberParam(engine));
  ExpectComma(engine);
  const StringParam first = ReadStringParam(engine);
  ExpectComma(engine);
  const StringParam second = ReadStringParam(engine);
  // A text that is the beginning of the other sorts first, so "ab" against "abc" stores -1.
  const int order = first.view().compare(second.view());  // unsigned bytes
  engine.vars.numbers[index] = order < 0 ? -1 : order > 0 ? 1 : 0;
}

// --- the engine-initiated calls -----------------------------------------------------

void CmdTextGosub(Engine& engine) {
  const StringParam label = ReadLabelParam(engine);
  // Kept as text and looked up when CallTextGosub jumps.
  engine.control.textGosubLabel.assign(label.view());
  engine.control.textGosubOn = true;
}

void CmdRgosub(Engine& engine) {
  const StringParam label = ReadLabelParam(engine);
  engine.control.rightGosubLabel.assign(label.view());
  engine.systemMenuSettings.rightClickMode = kRightClickSubroutine;
}

void CmdTexec(Engine& engine) {
  ControlFlow& control = engine.control;
  // Without an open textgosub call there is no wait to finish, so the command does nothing;
  // clearing the flag makes a second texec harmless.
  if (!control.textGosubPending) return;
  control.textGosubPending = false;
  if (control.textGosubKind == kPageWaitKind) {
    engine.textWindow.curCol = 0;
    engine.textWindow.curHalf = 0;
    engine.textWindow.curRow = 0;
    // The page has to go into the lookback before it is cleared, or its text would be lost.
    CommitLookbackPage(engine);
    ClearTextPage(engine);
  } else if (control.textGosubEndedLine) {
    NewLine(engine);
  }
}

// --- ending and restarting ------------------------------------------------------------

void CmdEnd(Engine& engine) { DestroyMainWindow(engine, EndReason::End); }

void CmdReset(Engine& engine) { GameReset(engine); }

// Only sets a flag; nothing is reset inside this call.
void CmdDefineReset(Engine& engine) { engine.life.restartFlag = 1; }

}  // namespace

void CallTextGosub(Engine& engine, int32_t kind) {
  CallStack& stack = engine.callStack;
  ControlFlow& control = engine.control;
  if (stack.depth > kCallStackSize - 1)
    ScriptFail(engine, "スタックエラー", "textgosub処理のせいでスタックが溢れました。");
  control.textGosubPending = true;
  control.textGosubKind = kind;
  // Noted now because the jump below moves the cursor away, and texec later needs to know whether
  // the wait stood at the end of its line. A page wait does not use it.
  if (kind == kClickWaitKind) control.textGosubEndedLine = At(engine) == '\n';
  const int32_t back = engine.script.cursor;
  JumpToLabel(engine, control.textGosubLabel);
  Push(stack, back);
  engine.saves.saveEnabled = false;
}

void CallRgosub(Engine& engine, int32_t kind) {
  CallStack& stack = engine.callStack;
  ControlFlow& control = engine.control;
  if (stack.depth > kCallStackSize - 1)
    ScriptFail(engine, "スタックエラー", "rgosub処理のせいでスタックが溢れました。");
  const int32_t back = engine.script.cursor;
  JumpToLabel(engine, control.rightGosubLabel);
  Push(stack, back);
  control.rightGosubActive = true;
  control.rightGosubKind = kind;
  // Taken after the push, so that it counts the routine's own frame; CmdReturn compares against
  // it.
  control.rightGosubDepth = stack.depth;
}

void ClearCallStack(Engine& engine) {
  // Entries above the depth are never read and are overwritten by later pushes, so they need no
  // clearing.
  engine.callStack.depth = 0;
  engine.control.textGosubPending = false;
  engine.control.rightGosubActive = false;
}

void ResetControlFlow(Engine& engine) {
  engine.control = ControlFlow{};
  engine.callStack.depth = 0;
}

namespace {

// The third column is the shape of the parameters: l is a label, n a number, s a string, % a
// variable, k a condition, with quoted keywords, optional parts in brackets and repeated parts in
// braces. Compiled statements are read through it, so it must agree with what the handler reads.
constexpr CommandEntry kControlCommands[] = {
    {"goto", CommandClass::Common, "l", CmdGoto},
    {"gosub", CommandClass::Common, "l", CmdGosub},
    {"return", CommandClass::Common, "", CmdReturn},
    {"tablegoto", CommandClass::Common, "n,l{,l}", CmdTableGoto},
    {"for", CommandClass::Common, "%=n'to'n['step'n]", CmdFor},
    {"next", CommandClass::Common, "", CmdNext},
    {"break", CommandClass::Common, "[l]", CmdBreak},
    {"skip", CommandClass::Common, "n", CmdSkip},
    {"jumpf", CommandClass::Common, "", CmdJumpForward},
    {"jumpb", CommandClass::Common, "", CmdJumpBack},
    {"if", CommandClass::Common, "k{&k}", CmdIf},
    {"notif", CommandClass::Common, "k{&k}", CmdNotIf},
    {"cmp", CommandClass::Common, "%,s,s", CmdCmp},
    {"textgosub", CommandClass::DefineOnly, "l", CmdTextGosub},
    {"rgosub", CommandClass::DefineOnly, "l", CmdRgosub},
    {"texec", CommandClass::Common, "", CmdTexec},
    {"end", CommandClass::Common, "", CmdEnd},
    {"reset", CommandClass::RunOnly, "", CmdReset},
    {"definereset", CommandClass::Common, "", CmdDefineReset},
};

} // namespace

CommandTable ControlCommands() { return kControlCommands; }
