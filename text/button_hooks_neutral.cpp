// Hooks of the buttons into the text display's links and the custom choices,
// neutral until those are on this tree: a page has no links, and choice-text
// buttons draw nothing.
#include "core/engine.h"
#include "text/buttons.h"

std::span<const PageLink> PageTextLinks(Engine&) { return {}; }

void ClearPageTextLinks(Engine&) {}

void DrawChoiceButtonText(Engine&, int32_t, int32_t, int32_t, bool) {}
