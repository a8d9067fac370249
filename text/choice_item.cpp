// DrawChoiceItem: one choice item drawn cell by cell, in the text grid of the
// window or, in menu mode, at pixel positions in the system menu's style.
// Each cell is first restored from the composed screen, so drawing an item
// again in another colour leaves nothing of the earlier drawing.
#include <algorithm>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "text/choices.h"
#include "text/draw_glyph.h"
#include "text/kinsoku.h"

namespace {

// How many characters after this one must move to the next row with it: the
// rule of the text display, except that an opening bracket and a character
// of the not-at-row-start list right after it are taken in one step.
int ChoiceKinsokuCarry(const uint16_t* ahead, int count) {
  int t = 0;
  while (t + 2 <= count) {
    if (InKinsokuList(kNotAtRowEnd, ahead[t])) {
      ++t;
      if (InKinsokuList(kNotAtRowStart, ahead[t])) ++t;
    } else if (InKinsokuList(kNotAtRowStart, ahead[t + 1])) {
      ++t;
    } else {
      break;
    }
  }
  return t;
}

struct ItemGeometry {
  int32_t pitchX = 0;
  int32_t pitchY = 0;
  GlyphStyle style;
  ScreenRect clip; // inclusive; x1 > x2 when nothing can be drawn
};

ItemGeometry GeometryOf(const Engine& engine, ChoiceMode mode) {
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  if (mode == ChoiceMode::Menu) {
    const SystemMenuSettings& m = engine.systemMenuSettings;
    return ItemGeometry{m.pitchX, m.pitchY,
                        GlyphStyle{m.glyphWidth, m.glyphHeight, m.bold != 0, m.shadow != 0},
                        ScreenRect{0, 0, width - 1, height - 1}};
  }
  const TextWindow& w = engine.textWindow;
  const TextSettings& s = engine.textSettings;
  return ItemGeometry{w.pitchX, w.pitchY,
                      GlyphStyle{w.glyphW, w.glyphH, w.bold != 0, w.shadow != 0, s.shadowX, s.shadowY},
                      ScreenRect{std::max(w.winX1, 0), std::max(w.winY1, 0), std::min(w.winX2, width - 1),
                                 std::min(w.winY2, height - 1)}};
}

// Whether the glyph at (x, y), with the column its shadow darkens, lies inside the clip.
bool CellFits(const ItemGeometry& g, int64_t x, int64_t y) {
  return x >= g.clip.x1 && y >= g.clip.y1 && x + g.style.width <= g.clip.x2 &&
         y + g.style.height - 1 <= g.clip.y2;
}

// Removes the text of the page from the rectangle (inclusive, cut to the layer).
void ClearTextLayerRect(Engine& engine, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  DibBitmap& layer = engine.screen.textLayer.bitmap;
  std::vector<uint8_t>& coverage = engine.screen.textCoverage;
  const int32_t width = layer.width, height = layer.height;
  if (!HasPicture(layer) || layer.bitCount != 24 || coverage.size() != size_t(width) * size_t(height)) return;
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, width - 1);
  y2 = std::min<int64_t>(y2, height - 1);
  for (int64_t y = y1; y <= y2; ++y) {
    uint8_t* cov = coverage.data() + size_t(height - 1 - y) * size_t(width);
    uint8_t* pixels = RowOf(layer, int32_t(y));
    for (int64_t x = x1; x <= x2; ++x) {
      cov[x] = 0;
      pixels[3 * x] = pixels[3 * x + 1] = pixels[3 * x + 2] = 0;
    }
  }
}

void DrawCell(Engine& engine, const ItemGeometry& g, ChoiceMode mode, uint8_t first, uint8_t second,
              int64_t x, int64_t y, uint32_t colour) {
  ScreenSurfaces& screen = engine.screen;
  if (mode == ChoiceMode::Text) {
    ClearTextLayerRect(engine, x, y, x + g.pitchX - 1, y + g.pitchY - 1);
    const ScreenRect cell{int32_t(x), int32_t(y), int32_t(x + g.pitchX), int32_t(y + g.pitchY)};
    Compose(engine, &cell);
  }
  CopyRect(screen.work, int32_t(x), int32_t(y), screen.display, int32_t(x), int32_t(y), g.pitchX + 1,
           g.pitchY + 1);
  DrawGlyphStyled(engine, first, second, int32_t(x), int32_t(y), colour, g.style);
  PresentDisplay(engine, PixelRect{int32_t(x), int32_t(y), g.pitchX + 1, g.pitchY + 1});
}

} // namespace

void DrawMenuBackground(Engine& engine) {
  TextWindow& w = engine.textWindow;
  w.inComposition = 0;
  Compose(engine, nullptr);
  Surface& work = engine.screen.work;
  const uint32_t dim = uint32_t(engine.systemMenuSettings.dimColour) & 0xFFFFFF;
  if (HasPicture(work) && work.bitmap.bitCount == 24) {
    const auto& T = kBlendTable.t;
    const uint8_t* tint[3] = {T[dim & 0xFF], T[(dim >> 8) & 0xFF], T[dim >> 16]};
    for (int32_t y = 0; y < work.bitmap.height; ++y) {
      uint8_t* p = RowOf(work.bitmap, y);
      for (int32_t x = 0; x < work.bitmap.width; ++x, p += 3)
        for (int k = 0; k < 3; ++k)
          p[k] = tint[k][p[k]];
    }
  }
  RunEffect(engine, 1, 0, {}, nullptr);
  engine.choices.wait.menuBackgroundDrawn = true;
}

int32_t DrawChoiceItem(Engine& engine, std::string_view text, int32_t& column, int32_t& row, uint32_t colour,
                       ChoiceMode mode) {
  const ItemGeometry g = GeometryOf(engine, mode);
  if (g.clip.x1 > g.clip.x2 || g.clip.y1 > g.clip.y2) return 0;
  if (mode == ChoiceMode::Menu && !engine.choices.wait.menuBackgroundDrawn) DrawMenuBackground(engine);
  const TextWindow& w = engine.textWindow;
  const int32_t columns = std::max(w.columns, 0);
  int64_t x = column >= 0 ? int64_t(w.textX) + int64_t(column) * g.pitchX : -int64_t(column);
  int64_t y = row >= 0 ? int64_t(w.textY) + int64_t(row) * g.pitchY : -int64_t(row);
  auto at = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : uint8_t(0); };

  int32_t cells = 0;
  size_t pos = 0;
  bool lastHalfWidth = false;
  // Whether the next character from k, past blanks, is a half-width one.
  auto halfWidthFollows = [&](size_t k) {
    while (at(k) == ' ' || at(k) == '\t')
      ++k;
    return at(k) != 0 && !IsSjisLead(at(k));
  };
  for (;;) {
    const uint8_t first = at(pos);
    // The end of the item: a grid item ends its row, so the next item starts on the row below.
    if (first == 0 || (at(pos + 1) == 0 && IsSjisLead(first))) {
      if (column > 0 && row >= 0) {
        column = 0;
        row += 1;
      }
      return cells;
    }
    // Blanks take no cell, except a space beside half-width text ("Go home").
    if (first == '\t' || (first == ' ' && !lastHalfWidth && !halfWidthFollows(pos + 1))) {
      ++pos;
      continue;
    }
    // Two half-width characters share a cell; one left alone (at the end, or
    // before a full-width character) takes a cell by itself, so that an item
    // of one letter can still be seen and chosen.
    uint8_t second = at(pos + 1);
    if (!IsSjisLead(first) && (IsSjisLead(second) || second == '\t')) second = 0;
    lastHalfWidth = !IsSjisLead(first);
    pos += second ? 2 : 1;
    // A cell that does not fit is left out; the layout goes on as if it was drawn.
    if (CellFits(g, x, y)) DrawCell(engine, g, mode, first, second, x, y, colour);
    cells = std::min(cells + 1, columns);
    x += g.pitchX;
    if (column < 0) {
      column = int32_t(-std::min<int64_t>(x, INT32_MAX));
      continue;
    }
    column += 1;
    if (mode != ChoiceMode::Text) continue;
    uint16_t ahead[kLookAheadSteps];
    const int count = LookAheadCharacters(text, pos, ahead);
    if (int64_t(column) + ChoiceKinsokuCarry(ahead, count) >= columns) {
      column = 0;
      x = w.textX;
      y += g.pitchY;
      row = row >= 0 ? row + 1 : int32_t(-std::min<int64_t>(y, INT32_MAX));
    }
  }
}
