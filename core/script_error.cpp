/*
 * Turns a failure at the script cursor into a thrown ScriptError that holds the CP932 box text and
 * an English terminal line. ScriptFail and ScriptFailWith convert fixed UTF-8 texts to CP932 and
 * hand them to ReportScriptError, which adds the position and excerpt and throws. The place comes
 * from engine.script.cursor, so the cursor must still stand at the failing spot when an error is
 * reported.
 */
#include "core/script_error.h"

#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "core/script_error_english.h"
#include "platform/encoding.h"

namespace {
// An excerpt longer than this keeps only its end, from a character boundary.
constexpr int32_t kMaxExcerpt = 4096;
}  // namespace

// Only the first "%s" is replaced, and the inserted text is not scanned again, so a '%' in it
// stays as it is. Without a "%s" the text is dropped.
std::string FormatMessage(std::string_view format, std::string_view text) {
  std::string out;
  size_t at = format.find("%s");
  if (at == std::string_view::npos) return std::string(format);
  out.append(format.substr(0, at));
  out.append(text);
  out.append(format.substr(at + 2));
  return out;
}

std::string ScriptPositionReport(const Engine& engine, int32_t position) {
  const ScriptState& script = engine.script;
  const char* text = script.buffer.data();
  // An empty buffer gives limit 0, so position becomes 0 and the loops below read nothing.
  const int32_t limit = script.buffer.empty() ? 0 : std::min<int32_t>(script.length, int32_t(script.buffer.size()) - 1);
  if (position > limit) position = limit;
  if (position < 0) position = 0;

  int file = 0, line = 1;
  LocateScriptPosition(script, position, file, line);
  char header[64];
  std::snprintf(header, sizeof header, "%d.txt line:%d\n", file, line);
  std::string out = header;

  // Filled backwards, nearest newline first. With three found, the excerpt starts at the third:
  // two whole lines, then the current one up to position.
  int32_t newlines[3] = {0, 0, 0};
  int found = 0;
  for (int32_t i = position - 1; i >= 0 && found < 3; --i)
    if (text[i] == '\n') newlines[found++] = i;
  const int32_t lastNewline = found > 0 ? newlines[0] : -1;
  int32_t start = found == 3 ? newlines[2] : 0;
  if (position - start > kMaxExcerpt) {
    // Steps by whole characters, so cut may land one byte past the target: for start 0 and
    // position 5000 the target is 904, and a two-byte character at 903 gives 905.
    int32_t cut = start;
    while (cut < position - kMaxExcerpt) cut += IsSjisLead(static_cast<unsigned char>(text[cut])) ? 2 : 1;
    start = cut;
  }
  // '>' marks the line of the error: "a\nb\nc" at position 5 becomes "a\n|b\n>c".
  for (int32_t i = start; i < position; ++i) {
    out += text[i];
    if (text[i] == '\n') out += (i == lastNewline) ? '>' : '|';
  }
  return out;
}

namespace {

// The English line of an error at the cursor. An unknown command is told
// apart from a command of the other block, and the nearest name is offered.
std::string EnglishErrorLine(const Engine& engine, std::string_view caption, std::string_view message) {
  int line = 1;
  std::string out = ScriptFileName(engine, engine.script.cursor, line);
  out += ":" + std::to_string(line) + ": ";
  const std::string messageUtf8 = Cp932ToUtf8(message, BadBytes::Escape);
  std::string text = EnglishErrorText(Cp932ToUtf8(caption, BadBytes::Escape), messageUtf8);
  constexpr std::string_view kUnknown = "unknown command \"";
  if (text.starts_with(kUnknown) && text.size() > kUnknown.size()) {
    // The extra 1 drops the closing quote.
    const std::string name = text.substr(kUnknown.size(), text.size() - kUnknown.size() - 1);
    const CommandSpec* spec = FindCommand(engine.commands, name);
    if (spec && spec->handler && spec->cls == CommandClass::DefineOnly)
      text = "\"" + name + "\" belongs in the define block (before game)";
    else if (spec && spec->handler && spec->cls == CommandClass::RunOnly)
      text = "\"" + name + "\" cannot be used in the define block (only after game)";
    else if (const std::string near = NearestCommandName(engine.commands, name); !near.empty() && near != name)
      text += " (did you mean \"" + near + "\"?)";
  }
  out += EscapeControl(text);
  return out;
}

}  // namespace

// The English line is made from the bare message, because the translation patterns must match to
// the very end and the excerpt would defeat them.
void ReportScriptError(Engine& engine, std::string_view caption, std::string_view message) {
  std::string full(message);
  full += "\n\n";
  full += ScriptPositionReport(engine, engine.script.cursor);
  throw ScriptError{std::string(caption), std::move(full), EnglishErrorLine(engine, caption, message)};
}

void ScriptFail(Engine& engine, const char* captionUtf8, const char* messageUtf8) {
  ReportScriptError(engine, Utf8ToCp932(captionUtf8), Utf8ToCp932(messageUtf8));
}

void ScriptFailWith(Engine& engine, const char* captionUtf8, const char* formatUtf8, std::string_view cp932Text) {
  ReportScriptError(engine, Utf8ToCp932(captionUtf8), FormatMessage(Utf8ToCp932(formatUtf8), cp932Text));
}
