#pragma once
// The bars and printed numbers drawn over the composed scene.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dirty_rect.h"
#include "text/glyph_renderer.h"

struct Engine;

inline constexpr int kBarCount = 100;
inline constexpr int kNumberCount = 100;

// A bar filled width x value / maximum pixels wide from its left edge.
struct Bar {
  int32_t x = -1; // -1: undefined
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t value = 0;
  int32_t maximum = 0;
  uint32_t colour = 0; // 0xRRGGBB
  bool defined() const { return x != -1; }
};

// A value printed right-aligned in three character cells of width x height.
struct PrintedNumber {
  int32_t x = -1; // -1: undefined
  int32_t y = 0;
  int32_t width = 0; // of one character cell
  int32_t height = 0;
  int32_t value = 0;
  uint32_t colour = 0; // 0xRRGGBB
  bool defined() const { return x != -1; }
  // The coverage of the three cells (3 width x height, top-down rows), kept
  // for the value and size it was rendered for.
  std::vector<uint8_t> coverage;
  bool rendered = false;
  int32_t renderedValue = 0;
  int32_t renderedWidth = 0;
  int32_t renderedHeight = 0;
};

// The font of the printed numbers, opened when the first number is drawn.
struct NumberGlyphs {
  NumberGlyphs() = default;
  NumberGlyphs(const NumberGlyphs&) = delete;
  NumberGlyphs& operator=(const NumberGlyphs&) = delete;
  ~NumberGlyphs();
  GlyphRenderer renderer;
  bool initialised = false;
  bool fontSelected = false;
  int32_t cellWidth = 0; // the size the font is selected for
  int32_t cellHeight = 0;
  std::string face;               // CP932
  std::vector<uint8_t> character; // one rendered character: 2 cellWidth x cellHeight
};

struct BarsAndNumbers {
  std::array<Bar, kBarCount> bars;
  std::array<PrintedNumber, kNumberCount> numbers;
  NumberGlyphs glyphs;
};

// Undefines every bar / every number.
void ClearBars(BarsAndNumbers& layer);
void ClearNumbers(BarsAndNumbers& layer);

// Draw the bars / numbers that meet the rectangle into the work surface, cut to the rectangle.
void DrawBars(Engine& engine, const ScreenRect& rect);
void DrawNumbers(Engine& engine, const ScreenRect& rect);

// The coverage of the number's three cells for its value and size: "%3d" in
// the numbers' font, a character w wide and h high. Empty when nothing can be
// drawn (a size of 0 or less, larger than the screen, or no font).
const std::vector<uint8_t>& NumberCoverage(Engine& engine, PrintedNumber& number);
