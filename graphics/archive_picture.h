#pragma once
// Pictures read straight from archive entries and SPB picture files.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/archive_bmp.h"
#include "graphics/archives.h"

struct Engine;

// Decodes a picture entry that FindArchiveEntry found for a ".bmp" name: an
// SPB entry with the SPB decoder, an LZSS entry expanded in memory and read as
// a BMP file. An uncompressed entry is the script error "BMPが圧縮されていません".
// False when the entry cannot be read or holds no picture.
bool DecodeArchivePicture(Engine& engine, const ArchiveEntry& entry, DecodedPicture& picture);

// Decodes an SPB picture file (a path on disk). False when it cannot be read
// or holds no whole picture.
bool DecodeSpbFile(const std::string& path, DibBitmap& picture);

// Reads length bytes at offset of the file; false when the file is shorter.
bool ReadFileBytes(const std::string& path, uint64_t offset, uint64_t length, std::vector<uint8_t>& out);
