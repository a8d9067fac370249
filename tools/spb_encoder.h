#pragma once
// The SPB coder of the archive tool: for every group of four pixels the
// narrowest field width that holds all four changes.
#include <cstdint>
#include <vector>

#include "graphics/surface.h"

// The SPB stream of a 24-bit picture of at most 65535 x 65535 pixels; empty
// when the picture cannot be coded.
std::vector<uint8_t> EncodeSpb(const DibBitmap& picture);
