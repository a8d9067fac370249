#pragma once
// The SPB picture coding: width and height (16 bits each), then the blue,
// green and red planes, each visited row by row from the top in a serpentine
// walk, coded as a first 8-bit value and groups of four pixels that share one
// field width.
#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"

// The picture's size from the first four bytes; false when there are fewer.
bool ReadSpbSize(const uint8_t* data, size_t size, int& width, int& height);

// Decodes data[0, size) into a 24-bit picture (bottom-up rows, blue-green-red).
// False, with the picture emptied, when the size is zero or larger than any
// picture may be, or the data ends before the last pixel has been read.
bool DecodeSpb(const uint8_t* data, size_t size, DibBitmap& picture);

// The fewest bytes a stream for a picture of this size can have.
uint64_t SpbMinimumBytes(int width, int height);
// More bytes than a stream for a picture of this size can use: the size, and
// per plane its first value and groups of four fields of at most 8 bits under
// a header of at most 4 bits. Bytes beyond it are never read.
uint64_t SpbMaximumBytes(int width, int height);
