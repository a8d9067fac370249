#pragma once
// Pictures read straight from archive entries and SPB picture files.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/archives.h"
#include "graphics/surface.h"

struct Engine;

// Decodes a picture entry that FindArchiveEntry found for a ".bmp" name: an
// SPB entry with the SPB decoder, an LZSS entry expanded in memory and read as
// a BMP file (with its palette). An uncompressed entry is the script error
// "BMPが圧縮されていません". False, with no picture, when the entry cannot be
// read or holds none.
bool DecodeArchivePicture(Engine& engine, const ArchiveEntry& entry, DibBitmap& picture);

// Decodes an SPB picture file (a path on disk). False when it cannot be read
// or holds no whole picture.
bool DecodeSpbFile(const std::string& path, DibBitmap& picture);

// Reads length bytes at offset of the file; false when the file is shorter.
bool ReadFileBytes(const std::string& path, uint64_t offset, uint64_t length, std::vector<uint8_t>& out);
