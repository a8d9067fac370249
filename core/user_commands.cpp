// User-defined commands (defsub, getparam) and the call that runs them.
#include "core/user_commands.h"

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/variables.h"
#include "platform/encoding.h"

namespace {

// Lets a script define commands of its own whose bodies are labels. defsub records a name;
// CallUserCommand jumps to the label of that name and pushes the position of the caller's
// parameters as the frame. getparam reads values through the top frame, and ReturnPosition turns
// such a position into the end of the caller's statement. No flag marks a frame as a user call:
// IsUserCallSite works it out again from the script text before the position, so the text and the
// recorded names must still match the frames on the stack.
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
char At(const Engine& engine) { return engine.script.buffer[size_t(engine.script.cursor)]; }
// The zero byte counts as an end because StatementEnd scans without a length check and stops on
// it.
bool IsStatementEnd(char c) { return c == 0 || c == '\n' || c == ':' || c == ';'; }

// The name token that ends just before position (past the blanks before
// it), when it stands where a statement starts; empty otherwise.
std::string_view NameBefore(const Engine& engine, int32_t position) {
  const char* text = engine.script.buffer.data();
  int32_t end = position;
  while (end > 0 && IsBlank(text[end - 1]))
    --end;
  int32_t start = end;
  while (start > 0 && IsNameByte(text[start - 1]))
    --start;
  if (start == end || (text[start] >= '0' && text[start] <= '9')) return {};
  const char before = start > 0 ? text[start - 1] : '\n';
  // A name written as *foo gives an empty result, since '*' stands before it; this keeps a label
  // reference from passing for a call of foo.
  if (!(IsBlank(before) || before == '\n' || before == ':' || before == '~')) return {};
  return std::string_view(text + start, size_t(end - start));
}

bool IsUserCallSite(const Engine& engine, int32_t position) {
  // The position may equal the length, because NameBefore reads only bytes below it.
  if (position < 0 || position > engine.script.length) return false;
  std::string_view name = NameBefore(engine, position);
  // The limit keeps the lower-cased copy inside lower.
  if (name.empty() || name.size() > 254) return false;
  char lower[255];
  // The script text may hold capitals, so a call written FOO is looked up as foo.
  for (size_t i = 0; i < name.size(); ++i)
    lower[i] = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] + 32) : name[i];
  return IsUserCommand(engine, std::string_view(lower, name.size()));
}

// The end of the statement whose parameters start at position: a newline, a
// ':' or a ';' outside quoted strings.
int32_t StatementEnd(const Engine& engine, int32_t position) {
  const char* text = engine.script.buffer.data();
  int32_t at = position;
  while (!IsStatementEnd(text[at])) {
    const char c = text[at];
    if (IsQuote(c)) {
      ++at;
      // Only the quote that opened the string closes it. A newline or zero byte also stops the
      // scan, so an unclosed string ends with its line.
      while (text[at] != c && text[at] != '\n' && text[at] != 0)
        ++at;
      if (text[at] == c) ++at;
    } else if (IsSjisLead(uint8_t(c)) && text[at + 1] != 0) {
      // The second byte of a Shift-JIS character can equal an ASCII byte, so both are stepped over
      // together and it is never tested on its own.
      at += 2;
    } else {
      ++at;
    }
  }
  return at;
}

// defsub NAME: a name that is already a command (or a user command) is an error.
void CmdDefSub(Engine& engine) {
  const NameToken name = ReadNameToken(engine);
  if (name.size == 0 || FindCommand(engine.commands, name.view()) || IsUserCommand(engine, name.view()))
    ScriptFailWith(engine, "定義ブロックエラー", "defsubの命令名%sはすでに使われています。", name.view());
  // Only the name is kept; its label is looked for when CallUserCommand runs.
  engine.control.userCommands.emplace(name.view());
}

// getparam v1,v2,...: the caller's parameters, in order, into the variables.
void CmdGetParam(Engine& engine) {
  const CallStack& stack = engine.callStack;
  // An empty stack gives -1, so the next test refuses it along with frames that are not user
  // calls.
  const int32_t top = stack.depth > 0 ? stack.entries[size_t(stack.depth - 1)] : -1;
  if (top < 0 || !IsUserCallSite(engine, top))
    ScriptFail(engine, "実行時エラー", "getparamはdefsubで定義した命令の最初に書きます。");
  int32_t& cursor = engine.script.cursor;
  // Two parameter lists are read in step through the one script cursor: here keeps the place in
  // getparam's list, caller the place in the call. For foo 5,"a" and getparam %1,$2 the first
  // round reads 5 and leaves caller at the comma; the second steps over it and reads "a".
  int32_t caller = top;
  for (bool first = true;; first = false) {
    SkipBlanks(engine);
    const char kind = At(engine);
    if (kind != '%' && kind != '$' && kind != '?')
      ScriptFail(engine, "構文エラー", "getparamの引数は数字変数、文字変数か配列です。");
    ++cursor;
    int32_t index = 0;
    ArrayRef element{};
    if (kind == '?')
      element = ReadArrayRef(engine, ArrayCheck::Whole);
    else
      index = CheckVariableIndex(engine, ReadNumberParam(engine));
    const int32_t here = cursor;
    // The caller's parameter, read (and failing) at the caller's line.
    cursor = caller;
    SkipBlanks(engine);
    // No comma precedes the first parameter, so only an ended statement means it is missing; each
    // later one must begin with a comma.
    if (first ? IsStatementEnd(At(engine)) : At(engine) != ',')
      ScriptFail(engine, "パラメータエラー", "defsubで定義した命令のパラメータが足りません。");
    if (!first) ++cursor;
    if (kind == '$') {
      const StringParam value = ReadStringParam(engine);
      engine.vars.strings[size_t(index)].assign(value.view());
    } else {
      const int32_t value = ReadNumberParam(engine);
      if (kind == '?') {
        StoreArrayElement(engine, element, value);
      } else {
        engine.vars.numbers[size_t(index)] = value;
        ApplyIntLimits(engine.vars);
      }
    }
    caller = cursor;
    cursor = here;
    SkipBlanks(engine);
    // The number of targets decides how much is read: further parameters of the caller are left
    // unread.
    if (At(engine) != ',') return;
    ++cursor;
  }
}

constexpr CommandEntry kEntries[] = {
    {"defsub", CommandClass::DefineOnly, "w", CmdDefSub},
    {"getparam", CommandClass::RunOnly, "(%|$|?){,(%|$|?)}", CmdGetParam},
};

} // namespace

CommandTable UserCommands() { return kEntries; }

bool IsUserCommand(const Engine& engine, std::string_view name) {
  return engine.control.userCommands.find(name) != engine.control.userCommands.end();
}

void CallUserCommand(Engine& engine, std::string_view name) {
  CallStack& stack = engine.callStack;
  // Checked before the jump and the push; the last call allowed fills the final entry of the
  // stack.
  if (stack.depth > kCallStackSize - 1)
    ScriptFail(engine, "スタックエラー", "defsubで定義した命令のせいでスタックが溢れました。");
  // Must be taken before JumpToLabel moves the cursor, as this is the position getparam and the
  // return work from.
  const int32_t parameters = engine.script.cursor;
  const std::string label(name);
  JumpToLabel(engine, label);
  stack.entries[size_t(stack.depth++)] = parameters;
}

int32_t ReturnPosition(const Engine& engine, int32_t position) {
  // For foo 1,"a:b":bar the frame points just after foo, and the result is the second ':', because
  // the first is inside quotes.
  return IsUserCallSite(engine, position) ? StatementEnd(engine, position) : position;
}
