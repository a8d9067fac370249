#pragma once
// The sleep of one pass of the text display's waits (the character delay and
// the click wait).
#include <cstdint>

struct Engine;

// Sleeps at most limit ms, never past the next animation step nor longer than
// a short slice that keeps the window timer and input responsive; only yields
// while messages wait to be handled.
void TextWaitSleep(Engine& engine, uint32_t limit);
