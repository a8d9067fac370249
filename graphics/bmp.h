#pragma once
// BMP files: 1-, 4-, 8-, 16-, 24- and 32-bit pictures with a 40-byte info
// header read, 24- and palette pictures written, as files or in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "platform/atomic_file.h"

// Loads a BMP file into the bitmap, freeing the old picture first. False
// (and no picture) when the file does not exist or cannot be loaded: a header
// with impossible sizes or bit counts, or data that ends too early. A
// compressed file loads with blank pixels.
bool LoadBmpFile(DibBitmap& bitmap, const std::string& path);
// The same for the bytes of a BMP file held in memory.
bool LoadBmpMemory(DibBitmap& bitmap, const uint8_t* data, size_t size);
// Writes the picture as a BMP file with the atomic writer: a failed write
// keeps the old file. False when the bitmap holds no picture or the file
// cannot be written.
bool SaveBmpFile(const DibBitmap& bitmap, const std::string& path, const AtomicWriteOptions& options = {});
// The bytes SaveBmpFile writes, into out. False (out emptied) when the bitmap
// holds no picture.
bool SaveBmpMemory(const DibBitmap& bitmap, std::vector<uint8_t>& out);
