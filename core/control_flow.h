#pragma once
// The subroutine calls the engine itself makes, and the call stack's resets.
#include <cstdint>

struct Engine;

// A click wait (kind 0) or page wait (kind 1) of the text display calls the
// textgosub routine instead of waiting; texec later finishes the wait's effect.
void CallTextGosub(Engine& engine, int32_t kind);
// A right click in rgosub mode calls the right-click routine; kind is the
// interrupted wait (0 click, 1 page, 2 choice). The routine's return re-issues
// a click or page wait.
void CallRgosub(Engine& engine, int32_t kind);
// Game reset: the stack is emptied and no engine-initiated call is open.
void ClearCallStack(Engine& engine);
// Full restart: the textgosub and rgosub settings are forgotten as well.
void ResetControlFlow(Engine& engine);
