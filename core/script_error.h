#pragma once
// Script errors are final: ReportScriptError formats the message with the
// script position and throws; the main loop shows the box and shuts down.
#include <string>
#include <string_view>

struct Engine;

struct ScriptError {
  std::string caption;  // CP932
  std::string message;  // CP932, with the position header and the excerpt
  std::string english;  // UTF-8 for the author's terminal: "0.txt:11: unknown command \"bgg\""
};

[[noreturn]] void ReportScriptError(Engine& engine, std::string_view caption, std::string_view message);
// The message with "%s" replaced by text.
std::string FormatMessage(std::string_view format, std::string_view text);
// The text appended to a message: "N.txt line:L\n" and the excerpt before position.
std::string ScriptPositionReport(const Engine& engine, int32_t position);
// The same with caption and message written in UTF-8 (the engine's fixed texts).
[[noreturn]] void ScriptFail(Engine& engine, const char* captionUtf8, const char* messageUtf8);
// A fixed UTF-8 format whose "%s" takes a CP932 text from the script.
[[noreturn]] void ScriptFailWith(Engine& engine, const char* captionUtf8, const char* formatUtf8,
                                 std::string_view cp932Text);
