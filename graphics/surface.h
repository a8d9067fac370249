#pragma once
// Pictures in memory. A DibBitmap holds one picture's pixels: bottom-up rows of
// blue, green, red bytes (or palette indices), each row padded to a multiple of
// 4 bytes. A Surface is a picture with its drawing attributes; the same record
// serves the screen buffers, the background, standing pictures, sprites,
// cursors and button sheets.
#include <cstdint>
#include <vector>

#include "core/fixed_string.h"
#include "platform/platform.h"

// The 14-byte bitmap file header.
struct BitmapFileHeader {
  uint16_t type = 0;  // "BM"
  uint32_t size = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t offBits = 0;
};

// The 40-byte bitmap info header.
struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

inline constexpr int kFileHeaderBytes = 14;
inline constexpr int kInfoHeaderBytes = 40;

struct DibBitmap {
  BitmapFileHeader fileHeader;  // filled when a BMP is read or written
  BitmapInfoHeader infoHeader;
  // A copy of the info header followed by the palette (blue, green, red,
  // reserved per entry). Empty means the bitmap holds no picture.
  std::vector<uint8_t> block;
  std::vector<uint8_t> pixels;  // imageBytes bytes
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;
  int32_t stride = 0;      // bytes per row
  int32_t imageBytes = 0;  // stride * height
  int32_t paletteCount = 0;
};

// Attributes of text drawn onto a surface (glyphs, numbers, text pictures).
struct DrawingContext {
  uint32_t textColour = 0x000000;  // 0xRRGGBB
  uint32_t backColour = 0xFFFFFF;
  bool opaqueBackground = true;
};

// Transparency modes.
enum : int32_t {
  kModeLeftUp = 0,    // the top-left pixel of the picture is transparent
  kModeAlpha = 1,     // the right half of each cell is the mask of its left half
  kModeKey = 2,       // the key colour (or key index) is transparent
  kModeCopy = 3,      // opaque copy
  kModeRightUp = 4,   // the top-right pixel of the picture is transparent
};

// Loop modes of cell animation.
enum : int32_t { kLoopWrap = 0, kLoopStop = 1, kLoopBackAndForth = 2, kLoopNone = 3 };
inline constexpr int32_t kNeverStep = 0xFFFFFF;  // step interval: no animation
inline constexpr int32_t kPerCellSteps = -1;     // step interval: the per-cell list applies

struct Surface {
  FixedString<511> tag;  // the image tag last loaded; empty when nothing is loaded
  uint32_t stepTime = 0;  // ms of the last animation step
  int32_t stepDirection = 1;
  int32_t keyRed = 0;
  int32_t keyGreen = 0;
  int32_t keyBlue = 0;
  int32_t keyIndex = 0;  // the transparent palette index of mode 2 in 8-bit pictures
  DrawingContext context;
  DibBitmap bitmap;
  int32_t mode = kModeCopy;
  int32_t opacity = -1;  // -1: drawn at full strength without blending; else 0-255
  int32_t cell = 0;
  int32_t cellCount = 1;
  int32_t stepInterval = 0;
  std::vector<int32_t> cellDurations;  // ms per cell, only with step interval -1
  int32_t loopMode = kLoopWrap;
};

inline int32_t RowStride(int32_t width, int32_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }
// 2 for 1-bit, 16 for 4-bit, 256 for 8-bit pictures, 0 for 16-, 24- and 32-bit ones;
// -1 for a bit count that no picture has.
int32_t PaletteCountFor(int32_t bitCount);

inline bool HasPicture(const DibBitmap& bitmap) { return !bitmap.block.empty(); }
inline bool HasPicture(const Surface& surface) { return HasPicture(surface.bitmap); }
// The palette entries (4 bytes each), or nullptr for pictures without one.
inline const uint8_t* PaletteOf(const DibBitmap& b) {
  return b.paletteCount > 0 ? b.block.data() + kInfoHeaderBytes : nullptr;
}
inline uint8_t* PaletteOf(DibBitmap& b) { return b.paletteCount > 0 ? b.block.data() + kInfoHeaderBytes : nullptr; }
// The first byte of row y counted from the top.
inline const uint8_t* RowOf(const DibBitmap& b, int32_t y) {
  return b.pixels.data() + static_cast<size_t>(b.height - 1 - y) * b.stride;
}
inline uint8_t* RowOf(DibBitmap& b, int32_t y) {
  return b.pixels.data() + static_cast<size_t>(b.height - 1 - y) * b.stride;
}

// Makes a blank (zeroed) picture; the palette of a palette picture is all black.
// Returns false, leaving no picture, for sizes or bit counts no picture can have.
bool CreateDibBitmap(DibBitmap& bitmap, int32_t width, int32_t height, int32_t bitCount);
void FreeDibBitmap(DibBitmap& bitmap);
// Fills the derived fields and the block from the info header; allocates the pixels.
bool AllocateDibBitmap(DibBitmap& bitmap);

// Frees the old picture (and empties the tag), then makes a blank picture.
// The drawing attributes other than the tag stay.
bool CreateSurface(Surface& surface, int32_t width, int32_t height, int32_t bitCount = 24);
// Frees the picture and empties the tag.
void FreeSurface(Surface& surface);
// Frees the picture and restores every attribute to the cleared state.
void ClearSurface(Surface& surface);
// The width of one cell as drawn: width / cell count, halved in alpha mode.
int32_t DisplayWidth(const Surface& surface);
inline int32_t DisplayHeight(const Surface& surface) { return surface.bitmap.height; }

// Fills a 24-bit picture with a colour 0xRRGGBB (a palette picture with the index rgb & 0xFF).
void FillSurface(Surface& surface, uint32_t rgb);
// Fills the inclusive rectangle (x1, y1)-(x2, y2), cut to the picture, with a colour 0xRRGGBB.
void FillRect(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb);
// Copies w x h pixels from (sx, sy) of the source to (dx, dy) of a 24-bit target,
// like a blit: both rectangles are cut to their pictures, and pixels that fall
// outside either are left alone. 8-bit sources are converted through their
// palette. Source and target may be the same surface, the rectangles overlapping.
void CopyRect(const Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t dx, int32_t dy, int32_t w,
              int32_t h);

FrameView ViewOf(const Surface& surface);
// Pixel at (x, y) counted from the top-left corner, as 0xRRGGBB (through the
// palette for palette pictures); 0 outside the picture.
uint32_t PixelAt(const Surface& surface, int32_t x, int32_t y);
// Sets a 24-bit pixel at (x, y) counted from the top-left corner; ignored outside the picture.
void SetPixel(Surface& surface, int32_t x, int32_t y, uint32_t rgb);
