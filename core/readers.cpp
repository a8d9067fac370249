// The parameter readers of the script language.
#include "core/readers.h"

#include "core/engine.h"
#include "core/script_error.h"
#include "platform/ascii.h"

namespace {

// Parses script parameters directly from the text at the shared cursor, moving it as they go. The
// readers recurse into one another: a variable's index is itself a number parameter, a label may
// be given as a string, and a condition holds a string or label followed by two more strings. Bare
// names are resolved through the alias maps. The scanning loops carry no length check and rely on
// the zero byte that ends the text. Bad input raises a script error, so a reader that returns has
// read a usable value.
inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// Reads the digits at the cursor (at most 18) into a 64-bit value.
int64_t TakeDigits(Engine& engine) {
  const char* text = engine.script.buffer.data();
  int32_t& at = engine.script.cursor;
  int64_t value = 0;
  int count = 0;
  while (IsDigit(text[at])) {
    // Eighteen digits always fit in 64 bits, so the sum cannot overflow. Leading zeros count too,
    // and a nineteenth digit is an error that quotes all nineteen.
    if (count == 18) {
      FixedString<19> digits;
      digits.append(std::string_view(text + at - 18, 19));
      at += 1;
      ScriptFailWith(engine, "構文エラー", "数字が長すぎます。:%s", digits.view());
    }
    value = value * 10 + (text[at] - '0');
    ++count;
    ++at;
  }
  return value;
}

// Literals beyond the 32-bit range wrap around, as a 32-bit store of the value would.
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Parameters nest ("%%%0", "((...", "?%?..."), and each level is a recursive call. A depth
// that no script needs is refused before it can exhaust the stack.
constexpr int kMaxParamNesting = 100;

struct NestingGuard {
  Engine& engine;
  explicit NestingGuard(Engine& e) : engine(e) {
    // The hundredth level is accepted and the next refused. "%%%0" takes four levels: one for each
    // '%' and one for the digit.
    if (++engine.interp.paramNesting > kMaxParamNesting) {
      // A constructor that throws gets no destructor call, so this level has to take back its own
      // count here.
      --engine.interp.paramNesting;  // the outer levels undo theirs as the error unwinds them
      ScriptFail(engine, "構文エラー", "パラメータの入れ子が深すぎます。");
    }
  }
  ~NestingGuard() { --engine.interp.paramNesting; }
  // A copy would lower the counter a second time when destroyed.
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

// The two strings after a parenthesised or bracketed condition.
StringParam ChooseString(Engine& engine, bool first) {
  // Both strings are read whatever the condition says, because the cursor must end up after the
  // second. They follow each other with no comma, and an error in the unchosen one still counts.
  StringParam a = ReadStringParam(engine);
  StringParam b = ReadStringParam(engine);
  return first ? a : b;
}

}  // namespace

void SkipBlanks(Engine& engine) {
  while (IsBlank(At(engine))) ++engine.script.cursor;
}

void SkipBlanksAndNewlines(Engine& engine) {
  while (IsBlank(At(engine)) || At(engine) == '\n') ++engine.script.cursor;
}

NameToken ReadNameToken(Engine& engine) {
  SkipBlanks(engine);
  NameToken token;
  const char* text = engine.script.buffer.data();
  int32_t& at = engine.script.cursor;
  for (;;) {
    const char c = Lower(text[at]);
    const bool letter = (c >= 'a' && c <= 'z') || c == '_';
    // A digit is accepted only after the first character: "v10" is one token, while "10v" gives an
    // empty token with the cursor still on the '1'. An empty token is no error here; the caller
    // decides.
    if (!letter && !(IsDigit(c) && token.size > 0)) break;
    if (token.size == 254) {
      FixedString<255> shown;
      shown.append(token.view());
      shown.push(c);
      ++at;
      ScriptFailWith(engine, "命令エラー", "長すぎるトークンです:%s", shown.view());
    }
    token.push(c);
    ++at;
  }
  SkipBlanks(engine);
  return token;
}

// Reads a single value and does no arithmetic: on "3+4" it returns 3 and leaves the cursor at the
// '+'.
int32_t ReadNumberParam(Engine& engine) {
  const NestingGuard nesting(engine);
  SkipBlanks(engine);
  const char c = At(engine);
  if (c == '?') {
    ++engine.script.cursor;
    ArrayRef ref = ReadArrayRef(engine, ArrayCheck::Whole);
    return ArrayElement(engine, ref);
  }
  if (c == '%') {
    ++engine.script.cursor;
    // The index is read by the same function, which gives indirection: if variable 0 holds 5,
    // "%%0" reads index 5 and returns variable 5.
    const int32_t index = CheckVariableIndex(engine, ReadNumberParam(engine));
    SkipBlanks(engine);
    return engine.vars.numbers[index];
  }
  if (c == '-' || c == '+' || IsDigit(c)) {
    bool negative = false;
    if (!IsDigit(c)) {
      negative = c == '-';
      ++engine.script.cursor;
      // A sign must touch its digits. For "- 5" the result is 0 and the cursor is left on the '5'.
      if (!IsDigit(At(engine))) {
        SkipBlanks(engine);
        return 0;
      }
    }
    const int64_t value = TakeDigits(engine);
    SkipBlanks(engine);
    // The sign is applied in 64 bits before the value is narrowed, so "-2147483648" comes out
    // exact. 4294967297 wraps to 1.
    return Wrap32(negative ? -value : value);
  }
  NameToken name = ReadNameToken(engine);
  const auto found = engine.vars.numberAliases.find(name.view());
  if (found == engine.vars.numberAliases.end())
    ScriptFail(engine, "構文エラー", "数字がくるべきところに数字がありません。");
  return found->second;
}

StringParam ReadStringParam(Engine& engine) {
  const NestingGuard nesting(engine);
  SkipBlanks(engine);
  const char c = At(engine);
  int32_t& at = engine.script.cursor;
  // A condition on the file log: ("a.bmp")"x""y" gives x when a.bmp is in the log, otherwise y.
  if (c == '(') {
    ++at;
    StringParam file = ReadStringParam(engine);
    if (At(engine) != ')')
      ScriptFail(engine, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
    ++at;
    return ChooseString(engine, IsInList(engine.logs.fileLog, file.view()));
  }
  // The same choice made on the label log, as in [*name]"x""y".
  if (c == '[') {
    ++at;
    StringParam label = ReadLabelParam(engine);
    if (At(engine) != ']')
      ScriptFail(engine, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
    ++at;
    return ChooseString(engine, IsInList(engine.logs.labelLog, label.view()));
  }
  if (c == '$') {
    ++at;
    const int32_t index = CheckVariableIndex(engine, ReadNumberParam(engine));
    SkipBlanks(engine);
    StringParam value;
    value.assign(engine.vars.strings[index]);
    return value;
  }
  if (IsQuote(c)) {
    ++at;
    StringParam value;
    const char* text = engine.script.buffer.data();
    // The closing character must equal the opening one, so a double quote can stand inside
    // backticks and the reverse.
    while (text[at] != c) {
      if (text[at] == '\n' || text[at] == 0) ScriptFail(engine, "構文エラー", "文字列中に改行が有ります。");
      if (value.size == 254) {
        FixedString<255> shown;
        shown.append(value.view());
        shown.push(text[at]);
        ++at;
        ScriptFailWith(engine, "構文エラー", "文字列が長すぎます。:%s", shown.view());
      }
      value.push(text[at]);
      ++at;
    }
    ++at;
    SkipBlanks(engine);
    return value;
  }
  NameToken name = ReadNameToken(engine);
  const auto found = engine.vars.stringAliases.find(name.view());
  if (found == engine.vars.stringAliases.end())
    ScriptFail(engine, "構文エラー", "文字列が来るべきところに文字列がありません。");
  StringParam value;
  value.assign(found->second);
  return value;
}

StringParam ReadLabelParam(Engine& engine) {
  SkipBlanks(engine);
  const char c = At(engine);
  if (IsQuote(c) || c == '$') {
    StringParam text = ReadStringParam(engine);
    if (text.size == 0 || text.data[0] != '*')
      ScriptFail(engine, "実行時エラー",
                 "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。");
    StringParam name;
    // This form keeps its letter case, while the bare '*' form below is lowered by ReadNameToken.
    // JumpToLabel lowers the name itself, so both reach the same label.
    name.append(text.view().substr(1));
    return name;
  }
  if (c == '*') {
    ++engine.script.cursor;
    // Blanks after the '*' are skipped, and a '*' with no name after it gives an empty label name
    // rather than an error.
    NameToken token = ReadNameToken(engine);
    StringParam name;
    name.append(token.view());
    return name;
  }
  // ScriptFail throws, which is why no return follows.
  ScriptFail(engine, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

// Leaves the script cursor where it is, so the caller has to step over the digits.
int32_t ReadColour(Engine& engine, int32_t position) {
  const char* text = engine.script.buffer.data();
  int32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    const char c = text[position + i];
    const int digit = HexDigitValue(c);
    if (digit < 0)
      ScriptFail(engine, "構文エラー",
                 "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
    // Puts the first digit highest: for 75fe1b the value goes 7, then 7 * 16 + 5 = 117, and ends
    // as 0x75FE1B.
    value = value * 16 + digit;
  }
  return value;
}

// Blanks after the comma stay unread; the parameter readers skip them on their own.
void ExpectComma(Engine& engine) {
  SkipBlanks(engine);
  if (At(engine) != ',') ScriptFail(engine, "構文エラー", "コンマが必要なところにコンマが有りません。");
  ++engine.script.cursor;
}

// Works on the given text, not on the script; engine serves the error report. With no digit at
// position it returns 0 and leaves position unchanged, so a caller that must tell this from a real
// 0 has to compare positions. Signs are not read.
int32_t ReadDigits(Engine& engine, std::string_view text, size_t& position) {
  int64_t value = 0;
  int count = 0;
  while (position < text.size() && IsDigit(text[position])) {
    if (count == 18) {
      ScriptFailWith(engine, "構文エラー", "数字が長すぎます。:%s", text.substr(position - 18, 19));
    }
    value = value * 10 + (text[position] - '0');
    ++count;
    ++position;
  }
  return Wrap32(value);
}

int32_t ReadColourLiteral(Engine& engine, const char* captionUtf8, const char* messageUtf8) {
  SkipBlanks(engine);
  if (At(engine) != '#') ScriptFail(engine, captionUtf8, messageUtf8);
  const int32_t value = ReadColour(engine, engine.script.cursor + 1);
  // Steps over the '#' and the six digits, which ReadColour read without moving the cursor.
  engine.script.cursor += 7;
  SkipBlanks(engine);
  return value;
}
