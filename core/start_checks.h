#pragma once
// Checks of the loaded script made once at the start, whose findings the
// engine writes for the author on standard error before the define block runs.
#include <string_view>

struct Engine;
struct ScriptState;

// True when some statement of the text is the command game (the end of the define block).
bool ScriptHasGameStatement(const ScriptState& script);
// Writes "orvn: FILE:LINE: the define block has no game ..." when it has none.
void WarnDefineBlockWithoutGame(Engine& engine);
