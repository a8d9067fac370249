#pragma once
// The LZSS coder of the archive tool: an optimal parse into 9-bit literals and
// 13-bit ring copies, which the engine's decoder reads back exactly.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> CompressLzss(const uint8_t* data, size_t size);
