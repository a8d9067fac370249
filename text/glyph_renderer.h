#pragma once
// The engine's one glyph path: a character cell is drawn at three times its
// size in white on black and reduced to a coverage map with a 1-2-1 kernel.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GlyphFace; // a loaded font file (FreeType)

struct GlyphRenderer {
  void* library = nullptr;              // FT_Library
  std::vector<GlyphFace*> faces;        // loaded font files, kept for the run
  std::vector<uint32_t> cp932ToUnicode; // two-byte code (lead << 8 | trail) or one byte -> code point
  GlyphFace* face = nullptr;            // the selected font
  int faceIndex = -1;                   // its place in faces
  std::string faceName;                 // the face name last resolved (CP932), and the file it gave
  std::string faceFile;
  int glyphWidth = 0; // cell size in screen pixels
  int glyphHeight = 0;
  bool bold = false;
  std::vector<uint8_t> scratch; // 3 glyphWidth x 3 glyphHeight, one byte a pixel
};

void InitGlyphRenderer(GlyphRenderer& renderer);
void FreeGlyphRenderer(GlyphRenderer& renderer);
// No cell is rendered larger than this a side (the printed numbers' cell is
// two characters wide, each at most a screen's side): its scratch of three
// times the size each way stays below 40 MB whatever a script or save asks.
constexpr int kLargestGlyphCell = 2048;
// Selects the font: face name (CP932), cell size, bold. False when no font
// file can be opened, or when a side is not 1 to kLargestGlyphCell.
bool SelectGlyphFont(GlyphRenderer& renderer, std::string_view faceCp932, int glyphWidth, int glyphHeight,
                     bool bold);
// Draws the two bytes (a two-byte character, or two one-byte characters) into
// the scratch at three times the cell size; drawn once more one pixel to the
// right when bold. Then reduces it to glyphWidth x glyphHeight coverage values
// (0-255, top-down rows) with the kernel 1 2 1 / 2 4 2 / 1 2 1 over 16.
void RenderGlyphCoverage(GlyphRenderer& renderer, uint8_t first, uint8_t second, uint8_t* coverage);

// A one-bit-a-pixel bitmap as FreeType renders it: rows top-down, pitch bytes
// apart, the leftmost pixel in the most significant bit.
struct MonoBitmap {
  const uint8_t* bits = nullptr;
  int width = 0;
  int rows = 0;
  int pitch = 0;
};

// Sets to 255 every pixel of the source (width x height, one byte a pixel)
// that a set bit of the bitmap falls on, with the bitmap's top-left at
// (left, top); with bold, sets the same pixels once more one to the right.
// Bits outside the source are dropped.
void StampMonoBitmap(uint8_t* source, int width, int height, const MonoBitmap& bitmap, int left, int top,
                     bool bold);
// Reduces a source of 3 glyphWidth x 3 glyphHeight bytes to glyphWidth x
// glyphHeight coverage values: each one the 3 x 3 block under it weighted
// 1 2 1 / 2 4 2 / 1 2 1, summed and divided by 16 (truncated).
void ReduceGlyphSource(const uint8_t* source, int glyphWidth, int glyphHeight, uint8_t* coverage);
