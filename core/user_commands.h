#pragma once
// User-defined commands: `defsub NAME` (define block) makes NAME a command of
// run mode whose body is the label *NAME. Running it is a gosub whose frame
// holds the position of the caller's parameters; `getparam` (the body's first
// command) reads them from there, and `return` goes on after the caller's
// whole statement. Nothing but the call stack is needed, so a game saved
// inside a user command loads and returns as it would have.
#include <cstdint>
#include <string_view>

#include "core/commands.h"

struct Engine;

bool IsUserCommand(const Engine& engine, std::string_view name);
// The call of the user command whose name was just read (the cursor stands
// at its parameters).
void CallUserCommand(Engine& engine, std::string_view name);
// Where a subroutine's return goes: after the caller's statement when the
// position is that of a user command's parameters, else the position itself.
int32_t ReturnPosition(const Engine& engine, int32_t position);

CommandTable UserCommands();
