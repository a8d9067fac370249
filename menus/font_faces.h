#pragma once
// The faces the font menu offers: the fixed-pitch Japanese outline fonts
// that fontconfig finds.
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kMaxFontFaces = 999;

// Face names in CP932, sorted, without duplicates, at most kMaxFontFaces.
std::vector<std::string> FixedPitchJapaneseFaces();
