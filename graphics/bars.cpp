// Bars and printed numbers: their commands and their drawing over the composed scene.
#include "graphics/bars.h"

#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "core/readers.h"
#include "graphics/blend_table.h"
#include "platform/encoding.h"

namespace {

// x + d without overflow, for areas given by the script.
int32_t Plus(int32_t x, int64_t d) {
  // The sum is made in 64 bits and held to the int32_t range, so 2147483600 + 100 gives 2147483647
  // instead of wrapping to a negative edge.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(x) + d, INT32_MIN, INT32_MAX));
}

// The rectangle x1..x2-1, y1..y2-1 (64-bit, right and bottom edges excluded) cut
// to the inclusive rectangle r; false when nothing is left.
bool CutTo(const ScreenRect& r, int64_t x1, int64_t y1, int64_t x2, int64_t y2, ScreenRect& out) {
  // The excluded right and bottom edges become inclusive here: columns 10 to 30 cut to r's 0 to 20
  // leave 10 to 20. Whatever passes the emptiness test lies inside r, so the casts to int32_t lose
  // nothing.
  x1 = std::max<int64_t>(x1, r.x1);
  y1 = std::max<int64_t>(y1, r.y1);
  x2 = std::min<int64_t>(x2 - 1, r.x2);
  y2 = std::min<int64_t>(y2 - 1, r.y2);
  if (x1 > x2 || y1 > y2) return false;
  out = ScreenRect{int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
  return true;
}

uint32_t ReadColourParam(Engine& engine) {
  return static_cast<uint32_t>(ReadColourLiteral(
      engine, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"));
}

// Reads all eight parameters before the bar number is checked, so a number out of range still
// consumes its whole parameter list. The bar is built aside and replaces the slot in one
// assignment.
void CmdBar(Engine& engine) {
  const int32_t n = ReadNumberParam(engine);
  ExpectComma(engine);
  Bar bar;
  bar.value = ReadNumberParam(engine);
  ExpectComma(engine);
  bar.x = ReadNumberParam(engine);
  ExpectComma(engine);
  bar.y = ReadNumberParam(engine);
  ExpectComma(engine);
  bar.width = ReadNumberParam(engine);
  ExpectComma(engine);
  bar.height = ReadNumberParam(engine);
  ExpectComma(engine);
  bar.maximum = ReadNumberParam(engine);
  ExpectComma(engine);
  bar.colour = ReadColourParam(engine);
  // There are bars 0-99 only: another number defines nothing.
  if (n < 0 || n >= kBarCount) return;
  Bar& slot = engine.barsAndNumbers.bars[n];
  // The old area has to be marked before the slot is overwritten, because its position and size
  // are lost afterwards.
  if (slot.defined()) MarkDirty(engine, slot.x, slot.y, Plus(slot.x, slot.width), Plus(slot.y, slot.height));
  slot = bar;
  MarkDirty(engine, bar.x, bar.y, Plus(bar.x, bar.width), Plus(bar.y, bar.height));
}

void CmdPrnum(Engine& engine) {
  const int32_t n = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t value = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t x = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t y = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t w = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t h = ReadNumberParam(engine);
  ExpectComma(engine);
  const uint32_t colour = ReadColourParam(engine);
  if (n < 0 || n >= kNumberCount) return;
  PrintedNumber& slot = engine.barsAndNumbers.numbers[n];
  if (slot.defined())
    MarkDirty(engine, slot.x, slot.y, Plus(slot.x, 3 * int64_t(slot.width)), Plus(slot.y, slot.height));
  // The fields are set one by one so that the slot's rendered coverage survives. A number that
  // only moves or changes colour is then drawn again without rendering its glyphs.
  slot.value = value;
  slot.x = x;
  slot.y = y;
  slot.width = w;
  slot.height = h;
  slot.colour = colour;
  MarkDirty(engine, x, y, Plus(x, 3 * int64_t(w)), Plus(y, h));
}

void CmdBarClear(Engine& engine) { ClearBars(engine.barsAndNumbers); }

void CmdPrnumClear(Engine& engine) { ClearNumbers(engine.barsAndNumbers); }

// Selects the numbers' font for characters w wide and h high: the glyph
// path's cell is a full-width character, two one-byte characters wide.
bool SelectNumberFont(NumberGlyphs& glyphs, int32_t w, int32_t h) {
  if (!glyphs.initialised) {
    InitGlyphRenderer(glyphs.renderer);
    glyphs.face = Utf8ToCp932("ＭＳ ゴシック");
    glyphs.initialised = true;
  }
  // A failed selection leaves fontSelected false, so the same size is tried again on the next call
  // rather than taken as ready.
  if (glyphs.fontSelected && glyphs.cellWidth == w && glyphs.cellHeight == h) return true;
  glyphs.fontSelected = SelectGlyphFont(glyphs.renderer, glyphs.face, 2 * w, h, false);
  glyphs.cellWidth = w;
  glyphs.cellHeight = h;
  return glyphs.fontSelected;
}

} // namespace

// The renderer is set up lazily by SelectNumberFont, so there is nothing to free when no number
// was ever rendered.
NumberGlyphs::~NumberGlyphs() {
  if (initialised) FreeGlyphRenderer(renderer);
}

void ClearBars(BarsAndNumbers& layer) {
  for (Bar& bar : layer.bars)
    bar.x = -1;
}

// Only x is reset, which is all defined() looks at. The coverage stays, and a number defined again
// with the same value and size reuses it.
void ClearNumbers(BarsAndNumbers& layer) {
  for (PrintedNumber& number : layer.numbers)
    number.x = -1;
}

// Renders only when value or size differ from the last rendering. Colour is not compared, since
// the coverage holds opacity alone and DrawNumbers applies the colour. The returned reference is
// to the number's own buffer, which the next rendering overwrites.
const std::vector<uint8_t>& NumberCoverage(Engine& engine, PrintedNumber& number) {
  const int32_t w = number.width, h = number.height;
  if (number.rendered && number.renderedValue == number.value && number.renderedWidth == w &&
      number.renderedHeight == h)
    return number.coverage;
  // The key is stored before the checks below, so an empty result is kept too and not worked out
  // again until the value or size changes.
  number.rendered = true;
  number.renderedValue = number.value;
  number.renderedWidth = w;
  number.renderedHeight = h;
  number.coverage.clear();
  // A character cell larger than the screen is not drawn.
  if (w < 1 || h < 1 || w > engine.window.screenWidth || h > engine.window.screenHeight)
    return number.coverage;
  NumberGlyphs& glyphs = engine.barsAndNumbers.glyphs;
  if (!SelectNumberFont(glyphs, w, h)) return number.coverage;
  const size_t cellsWidth = size_t(3) * w;
  number.coverage.assign(cellsWidth * h, 0);
  glyphs.character.resize(size_t(2) * w * h);
  char text[16];
  // 7 becomes two blanks and "7". The loop takes three characters at most, so 1234 shows as 123.
  // The longest int32_t text, 11 characters, fits the buffer.
  std::snprintf(text, sizeof text, "%3d", number.value);
  // Each character covers w columns; what it draws beyond them (up to the
  // glyph path's cell of 2 w) joins its neighbour, as one line of text would.
  for (int k = 0; k < 3 && text[k]; ++k) {
    if (text[k] == ' ') continue;
    RenderGlyphCoverage(glyphs.renderer, static_cast<uint8_t>(text[k]), 0, glyphs.character.data());
    // With w = 10 the first two characters may draw 20 columns, but the third starts at column 20
    // of 30 and is cut to 10, which keeps it inside its row.
    const size_t left = size_t(k) * w, columns = std::min<size_t>(size_t(2) * w, cellsWidth - left);
    for (int32_t j = 0; j < h; ++j) {
      const uint8_t* from = glyphs.character.data() + size_t(j) * 2 * w;
      uint8_t* to = number.coverage.data() + size_t(j) * cellsWidth + left;
      // Taking the larger value keeps what the previous character drew into this cell; a plain
      // copy would erase it.
      for (size_t i = 0; i < columns; ++i)
        to[i] = std::max(to[i], from[i]);
    }
  }
  return number.coverage;
}

void DrawBars(Engine& engine, const ScreenRect& r) {
  Surface& work = engine.screen.work;
  for (const Bar& bar : engine.barsAndNumbers.bars) {
    // A maximum of 0 would divide by zero below.
    if (!bar.defined() || bar.maximum == 0) continue;
    const int64_t right = int64_t(bar.x) + bar.width, bottom = int64_t(bar.y) + bar.height;
    if (right < r.x1 || bottom < r.y1 || bar.x > r.x2 || bar.y > r.y2) continue;
    // Multiplying first, in 64 bits, keeps the precision: width 200, value 50 and maximum 80 give
    // 125 pixels. Zero or negative results draw nothing.
    const int64_t drawn = int64_t(bar.width) * bar.value / bar.maximum;
    ScreenRect area;
    if (drawn > 0 && CutTo(r, bar.x, bar.y, int64_t(bar.x) + drawn, bottom, area))
      FillRect(work, area.x1, area.y1, area.x2, area.y2, bar.colour);
  }
}

void DrawNumbers(Engine& engine, const ScreenRect& r) {
  DibBitmap& work = engine.screen.work.bitmap;
  if (!HasPicture(work) || work.bitCount != 24) return;
  // Pixels are written straight into the rows below, so the right and bottom are also held to the
  // bitmap. The left and top are taken from r as they are, which must not be negative.
  const ScreenRect inside{r.x1, r.y1, std::min(r.x2, work.width - 1), std::min(r.y2, work.height - 1)};
  for (PrintedNumber& number : engine.barsAndNumbers.numbers) {
    if (!number.defined()) continue;
    const int64_t right = int64_t(number.x) + 4 * int64_t(number.width),
                  bottom = int64_t(number.y) + number.height;
    if (right < r.x1 || bottom < r.y1 || number.x > r.x2 || number.y > r.y2) continue;
    const std::vector<uint8_t>& coverage = NumberCoverage(engine, number);
    if (coverage.empty()) continue;
    // Coverage that is not empty means the width is at most the screen's, so this product stays
    // small.
    const int32_t cellsWidth = 3 * number.width;
    ScreenRect area;
    if (!CutTo(inside, number.x, number.y, int64_t(number.x) + cellsWidth, bottom, area)) continue;
    const uint8_t* tb = kBlendTable.t[number.colour & 0xFF];
    const uint8_t* tg = kBlendTable.t[(number.colour >> 8) & 0xFF];
    const uint8_t* tr = kBlendTable.t[(number.colour >> 16) & 0xFF];
    for (int32_t y = area.y1; y <= area.y2; ++y) {
      // Skips the rows and columns that were cut off: a number at x = -5 drawn from column 0
      // starts at column 5 of its coverage.
      const uint8_t* c = coverage.data() + size_t(y - number.y) * cellsWidth + (area.x1 - number.x);
      uint8_t* p = RowOf(work, y) + 3 * area.x1;
      for (int32_t x = area.x1; x <= area.x2; ++x, ++c, p += 3) {
        // The weights of old pixel and colour add up to 255. Coverage 128 over a pixel of 200 with
        // blue 255 gives 99 + 128 = 227; coverage 0 leaves the pixel unchanged.
        const uint8_t* keep = kBlendTable.t[255 - *c];
        p[0] = static_cast<uint8_t>(std::min(255, keep[p[0]] + tb[*c]));
        p[1] = static_cast<uint8_t>(std::min(255, keep[p[1]] + tg[*c]));
        p[2] = static_cast<uint8_t>(std::min(255, keep[p[2]] + tr[*c]));
      }
    }
  }
}

namespace {

// Each parameter string must keep the order in which its handler reads: seven numbers and a colour
// for bar, six and a colour for prnum.
constexpr CommandEntry kBarCommands[] = {
    {"bar", CommandClass::RunOnly, "n,n,n,n,n,n,n,c", CmdBar},
    {"barclear", CommandClass::RunOnly, "", CmdBarClear},
    {"prnum", CommandClass::RunOnly, "n,n,n,n,n,n,c", CmdPrnum},
    {"prnumclear", CommandClass::RunOnly, "", CmdPrnumClear},
};

} // namespace

CommandTable BarCommands() { return kBarCommands; }
