#pragma once
// Loading pictures named by image tags into surfaces: from loose files, the
// archives or the archive plug-ins, decoded as BMP, JPEG, PNG, SPB or through a
// picture plug-in, with the tag's options applied and load errors reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

struct Engine;

// What a load left in the surface.
enum class PictureLoad {
  None,         // no picture
  Placeholder,  // the 2 x 2 black picture of a missing optional picture
  Loaded,       // the picture (or, for the same tag again, whatever the surface held)
};

// Loads the tag into the surface. Loading the tag the surface already holds
// only sets the current cell to 0. Errors end the program through
// ReportScriptError unless jpegmode, noloaderror or the optional-picture flag
// silence them.
PictureLoad LoadPicture(Engine& engine, Surface& surface, std::string_view tag);
// LoadPicture; in JPEG mode, when no picture resulted, the tag again with
// ".bmp" turned into ".jpg", and the error "ロードエラー(JPEGMODE)" when that
// gives none either. Every command that loads pictures uses this form.
PictureLoad LoadPictureJpegRetry(Engine& engine, Surface& surface, std::string_view tag);
// The tag of the JPEG-mode retry: after the last '.', a 'b' becomes 'j', a
// following 'm' 'p' and a following 'p' 'g' (upper-case letters likewise).
std::string JpegRetryTag(std::string_view tag);

// Sets the optional-picture flag while alive: missing pictures become 2 x 2
// black pictures instead of errors.
struct OptionalPictures {
  explicit OptionalPictures(Engine& engine);
  ~OptionalPictures();
  OptionalPictures(const OptionalPictures&) = delete;
  OptionalPictures& operator=(const OptionalPictures&) = delete;
  Engine& engine;
  bool previous;
};

// Decoders, each leaving the bitmap without a picture when they fail.
// JPEG data (24-bit colour, or 8-bit with a grey palette for greyscale files).
// A picture file is refused beyond this size before it is read, as a decoded
// picture is beyond it (a surface's limit).
inline constexpr size_t kPictureFileLimit = size_t(256) << 20;

bool DecodeJpegPicture(const uint8_t* data, size_t size, DibBitmap& bitmap);
bool LoadJpegFile(const std::string& path, DibBitmap& bitmap);
// PNG data as a 24-bit picture; a file with transparency also fills alpha
// (width x height bytes, top row first, 255 opaque), else alpha is emptied.
bool DecodePngPicture(const uint8_t* data, size_t size, DibBitmap& bitmap, std::vector<uint8_t>& alpha);
bool LoadPngFile(const std::string& path, DibBitmap& bitmap, std::vector<uint8_t>& alpha);
// A picture plug-in library (by file name, through the plug-in library table)
// decoding the file at path with its "GetPicture".
bool LoadPluginPicture(Engine& engine, std::string_view library, const std::string& path, DibBitmap& bitmap);
