// The interpreter step: looks at the byte at the cursor and runs one statement.
#include "core/interpreter.h"

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/user_commands.h"
#include "platform/encoding.h"

namespace {

inline bool IsCommandStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Appends value in full-width digits: "－" for a negative sign, no leading zeros.
void AppendFullWidth(std::string& out, int32_t value) {
  int64_t v = value;
  if (v < 0) {
    out += "\x81\x7C";
    v = -v;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>(v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) {
    out += '\x82';
    out += static_cast<char>(0x4F + digits[--n]);
  }
}

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// Whether the '%' or '?' at the position begins a variable or array
// reference: a number, a sign and a digit, another reference, or a numeric
// alias follows at once. Any other is shown as itself.
bool ReadsAsReference(const Engine& engine, const char* text, int32_t at) {
  const char next = text[at + 1];
  if (IsDigitByte(next) || next == '%' || next == '?') return true;
  if ((next == '-' || next == '+') && IsDigitByte(text[at + 2])) return true;
  if (!IsCommandStart(next)) return false;
  char name[256];
  size_t n = 0;
  for (int32_t k = at + 1; n < sizeof(name) - 1; ++k) {
    const char b = text[k];
    if (!IsCommandStart(b) && !(n > 0 && IsDigitByte(b))) break;
    name[n++] = b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b;
  }
  return engine.vars.numberAliases.find(std::string_view(name, n)) != engine.vars.numberAliases.end();
}

// A text line: assembled, shown, then the reset that came during it.
void ShowTextLine(Engine& engine) {
  AssembleTextLine(engine);
  DisplayTextLine(engine, engine.interp.textSegment);
  if (engine.life.systemResetRequest) {
    engine.life.systemResetRequest = 0;
    GameReset(engine);
  }
}

// In a quoted line the blanks after a reference are text (a reference ends
// with no blank of its own): the cursor goes back before them.
void KeepBlanksAfterReference(const char* text, int32_t& at) {
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
    --at;
}

} // namespace

void AssembleTextLine(Engine& engine) {
  std::string& out = engine.interp.textSegment;
  out.clear();
  const char* text = engine.script.buffer.data();
  int32_t& at = engine.script.cursor;
  const bool textGosub = engine.control.textGosubOn;
  // A line begun with a backtick or a lone '^' is quoted: that character is
  // not shown, here nor where it closes the quote.
  InterpreterState& interp = engine.interp;
  char quote = interp.quotedRestAt == at ? interp.quote : 0;
  interp.quotedRestAt = -1;
  if (!quote && (text[at] == '`' || text[at] == '^')) quote = text[at++];
  for (;;) {
    const char c = text[at];
    if (c == 0 || c == '\n') {
      if (engine.textDisplay.linePage) out += '\\';
      break;
    }
    if (quote && c == quote) {
      ++at;
      continue;
    }
    // A two-byte character is copied whole, so that a trail byte that happens to be '@' or '\\'
    // never ends a segment and one whose trail byte looks like a lead byte cannot hide a real '@'.
    if (IsSjisLead(static_cast<unsigned char>(c))) {
      out += c;
      ++at;
      if (IsSjisTrail(static_cast<unsigned char>(text[at]))) out += text[at++];
      continue;
    }
    if (textGosub && (c == '@' || c == '\\')) {
      out += c;
      ++at;
      if (quote) {
        interp.quotedRestAt = at;
        interp.quote = quote;
      }
      break;
    }
    if (c == '$') {
      out += ReadStringParam(engine).view();
      if (quote) KeepBlanksAfterReference(text, at);
      continue;
    }
    if ((c == '%' || c == '?') && !(at >= 2 && text[at - 2] == '!') && ReadsAsReference(engine, text, at)) {
      // A quoted line is half-width text: its numbers are written in ASCII digits.
      const int32_t value = ReadNumberParam(engine);
      if (quote) {
        out += std::to_string(value);
        KeepBlanksAfterReference(text, at);
      } else {
        AppendFullWidth(out, value);
      }
      continue;
    }
    out += c;
    ++at;
  }
}

std::string VoiceShortcutFile(std::string_view name, bool& onChannel) {
  onChannel = name.substr(0, 2) == "dv";
  if (!onChannel && name.substr(0, 1) != "v") return {};
  std::string file = "voice\\";
  file += name.substr(onChannel ? 2 : 1);
  file += ".wav";
  return file;
}

namespace {

// Runs the command found for name (nullptr: none of that name) in the current mode.
void RunCommand(Engine& engine, std::string_view name, const CommandSpec* spec) {
  if (engine.life.systemResetRequest) {
    engine.life.systemResetRequest = 0;
    GameReset(engine);
    return;
  }
  const RunMode mode = engine.interp.mode;
  const bool matches = spec && (spec->cls == CommandClass::Common ||
                                (spec->cls == CommandClass::DefineOnly) == (mode == RunMode::Define));
  if (matches && spec->handler) {
    spec->handler(engine);
    return;
  }
  if (!spec && mode == RunMode::Run && IsUserCommand(engine, name)) {
    CallUserCommand(engine, name);
    return;
  }
  if (!spec && mode == RunMode::Run) {
    // A command name of the other mode (versionstr) stays the unknown-command error.
    bool onChannel = false;
    const std::string file = VoiceShortcutFile(name, onChannel);
    if (!file.empty()) {
      PlayVoiceShortcut(engine, file, onChannel);
      return;
    }
  }
  ScriptFailWith(engine, "構文エラー", "不正な命令\"%s\"です。", name);
}

// A label line: logged through its label record when it is in the table (a label after ':' is
// not, and is logged by name).
void LogLabelLine(Engine& engine, std::string_view name) {
  ScriptState& script = engine.script;
  const auto found = script.labelIndex.find(name);
  if (found != script.labelIndex.end())
    LogLabel(engine.logs.labelLog, script.labels[static_cast<size_t>(found->second)]);
  else
    AddToList(engine.logs.labelLog, name);
}

} // namespace

void DispatchCommand(Engine& engine, std::string_view name) {
  RunCommand(engine, name, FindCommand(engine.commands, name));
}

bool InterpreterStep(Engine& engine) {
  Lifecycle& life = engine.life;
  if (life.restartFlag != 0 || engine.window.destroyed) return false;
  if (life.menuResetRequest) {
    life.menuResetRequest = 0;
    GameReset(engine);
  }
  engine.input.steppedBack = false;
  engine.platform.yieldStatement();
  // Music is decoded here and in the waits, never on the audio thread.
  FillMixerStreams(engine.sound.mixer);
  CheckTraps(engine);
  const RunMode mode = engine.interp.mode;
  if (mode == RunMode::Run && engine.textWindow.curCol == 0 && engine.textWindow.curHalf == 0 &&
      engine.textWindow.curRow == 0 && engine.saves.saveEnabled)
    TakeSnapshot(engine);
  MarkReadPosition(engine, engine.script.cursor);

  const char* text = engine.script.buffer.data();
  int32_t& at = engine.script.cursor;
  const char c = text[at];
  if (c == 0) ScriptFail(engine, "スクリプトエラー", "ファイルの終端に達しました。");
  // The rest of a quoted line that a textgosub wait split is text, whatever it begins with.
  const bool quotedRest = mode == RunMode::Run && engine.interp.quotedRestAt == at && c != '\n';
  if (quotedRest) {
    ShowTextLine(engine);
  } else if (c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '~') {
    ++at;
  } else if (c == '*') {
    StringParam label = ReadLabelParam(engine);
    LogLabelLine(engine, label.view());
  } else if (c == ';') {
    while (text[at] != 0 && text[at] != '\n')
      ++at;
  } else if (IsCommandStart(c)) {
    const int32_t start = at;
    NameToken name = ReadNameToken(engine);
    RunCommand(engine, name.view(),
               FindCommandAt(engine.commands, engine.script.commandCache, start, name.view()));
    if (mode == RunMode::Define && life.defineEnded) return false;
  } else if (mode == RunMode::Define) {
    ScriptFail(engine, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
  } else {
    ShowTextLine(engine);
  }
  return life.restartFlag == 0 && !engine.window.destroyed;
}

void RunInterpreter(Engine& engine, RunMode mode) {
  engine.interp.mode = mode;
  if (mode == RunMode::Define) {
    JumpToLabel(engine, "define");
    ClearClickTrapLabel(engine);
    engine.life.defineEnded = 0;
  }
  SkipBlanks(engine);
  while (InterpreterStep(engine)) {
  }
}
