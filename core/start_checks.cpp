// The start's plain words on a script that cannot work: a define block with
// no game runs on into the game's own text and fails there, far from the cause.
#include "core/start_checks.h"

#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "core/script_error_english.h"

namespace {

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

bool ScriptHasGameStatement(const ScriptState& script) {
  const char* text = script.buffer.data();
  const int32_t length = std::min<int32_t>(script.length, int32_t(script.buffer.size()));
  bool statementStart = true;
  for (int32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '\n' || c == ':') {
      statementStart = true;
    } else if (c == ' ' || c == '\t') {
      // blanks keep a statement's start
    } else if (c == ';') {
      while (i < length && text[i] != '\n')
        ++i;
      statementStart = true;
    } else {
      if (statementStart && i + 4 <= length && (text[i] | 0x20) == 'g' && (text[i + 1] | 0x20) == 'a' &&
          (text[i + 2] | 0x20) == 'm' && (text[i + 3] | 0x20) == 'e' &&
          (i + 4 == length || !IsNameByte(text[i + 4])))
        return true;
      statementStart = false;
    }
  }
  return false;
}

void WarnDefineBlockWithoutGame(Engine& engine) {
  if (ScriptHasGameStatement(engine.script)) return;
  const auto found = engine.script.labelIndex.find(std::string_view("define"));
  int32_t position =
      found != engine.script.labelIndex.end() ? engine.script.labels[size_t(found->second)].position : 0;
  // A label's position is past its name: the line to name is the label's own.
  while (position > 0 && engine.script.buffer[size_t(position)] != '*')
    --position;
  int line = 1;
  const std::string file = ScriptFileName(engine, position, line);
  std::fprintf(stderr, "orvn: %s:%d: the define block has no game: end it with game before *start\n",
               file.c_str(), line);
  std::fflush(stderr);
}
