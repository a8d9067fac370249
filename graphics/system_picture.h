#pragma once
// The system picture loader's stand-in for convgif: JPEG files through the
// engine's JPEG path, the other formats the system loader reads (GIF, BMP)
// through stb_image.
#include <string>

#include "graphics/surface.h"

// Decodes the file into a 24-bit picture (8-bit grey for greyscale JPEGs).
// False, and no picture, when no decoder reads it.
bool LoadSystemPicture(const std::string& path, DibBitmap& bitmap);
