// Hooks of the text subsystem that do the neutral thing until their parts are built.
#include "core/engine.h"
#include "text/text_display.h"

bool ClickWait(Engine&, int32_t) { return false; }

void CommitLookbackPage(Engine&) {}

void ClearLookback(Engine&) {}

void AppendLookbackCharacter(Engine&, uint8_t, uint8_t) {}

void AppendLookbackLineFeed(Engine&) {}
