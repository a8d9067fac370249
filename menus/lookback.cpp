// The lookback: earlier pages of the text history shown one at a time in the
// text window, in the lookback colour, over the screen without the window's
// own text. Page buttons at the window's right edge, the wheel and clicks turn
// the pages; a click outside the button zones, a right click or the wheel
// towards the player on the newest page leaves, and the current page comes
// back from the text layer.
//
// Pages are drawn row by row from the window's text origin. A character cell
// that would cross the window's right edge (or the screen's) starts the next
// row; the first cell that would cross the bottom ends the page's drawing, so
// a page longer than the window shows as much as fits and nothing is drawn
// outside the window. A page that ends in half a two-byte character leaves the
// half out; a lone one-byte character at its end is drawn beside a space.
#include <algorithm>

#include "core/engine.h"
#include "core/wait_core.h"
#include "graphics/compose.h"
#include "graphics/draw_surface.h"
#include "graphics/effect.h"
#include "menus/system_menu.h"
#include "menus/window_procedure.h"
#include "sound/media.h"
#include "text/draw_glyph.h"
#include "text/text_chars.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

constexpr uint8_t kPageMarker = 0x01;
constexpr uint8_t kLineFeed = 0x0A;
constexpr size_t kNothingToLookBackVoice = 4; // menu voice 5: nothing to look back to

// Indices into the button pictures.
constexpr size_t kUpOn = 0, kUpOff = 1, kDownOn = 2, kDownOff = 3;

enum class Zone { None, Up, Down };

// Where a button goes and the screen under it, kept so that the button can be
// drawn again in the other picture.
struct ButtonPlace {
  ScreenRect area{}; // covers the button in either of its pictures (inclusive)
  bool empty = true; // no picture to draw, or nothing of it on the screen
  Surface under;     // the display surface under area before the button was drawn
};

struct LookbackView {
  int32_t markers = 0; // page markers before the write position
  int32_t page = 1;    // 1: the page before the current one
  Zone zone = Zone::None;
  ButtonPlace up, down;
};

int32_t WritePosition(const LookbackBuffer& b) { return std::clamp(b.position, 0, int32_t(kLookbackBytes)); }

int32_t CountMarkers(const LookbackBuffer& b) {
  const int32_t end = WritePosition(b);
  return int32_t(std::count(b.bytes.begin(), b.bytes.begin() + end, kPageMarker));
}

bool OlderPageExists(const LookbackView& v) { return v.page + 1 < v.markers; }

// The bytes of page p: after the (p + 1)-th marker counted back from the write
// position, up to the p-th.
void PageBounds(const LookbackBuffer& b, int32_t page, int32_t& begin, int32_t& end) {
  begin = end = WritePosition(b);
  int32_t seen = 0;
  for (int32_t k = end - 1; k >= 0; --k) {
    if (b.bytes[size_t(k)] != kPageMarker) continue;
    ++seen;
    if (seen == page) end = k;
    if (seen == page + 1) {
      begin = k + 1;
      return;
    }
  }
  begin = end; // fewer markers than the page needs: nothing to draw
}

void PlayVoice(Engine& engine, const std::string& file) {
  if (!file.empty()) PlaySystemSound(engine, file);
}

// The window rectangle cut to the screen; false when nothing of it is on it.
bool ClippedWindow(const Engine& engine, ScreenRect& r) {
  const TextWindow& w = engine.textWindow;
  r = ScreenRect{std::max(w.winX1, 0), std::max(w.winY1, 0), std::min(w.winX2, engine.window.screenWidth - 1),
                 std::min(w.winY2, engine.window.screenHeight - 1)};
  return r.x1 <= r.x2 && r.y1 <= r.y2;
}

// The window rectangle with the two pixels the shadow and the picture edge reach, cut to the screen.
ScreenRect ShownRect(const Engine& engine, const ScreenRect& window) {
  return ScreenRect{window.x1, window.y1, std::min(window.x2 + 2, engine.window.screenWidth - 1),
                    std::min(window.y2 + 2, engine.window.screenHeight - 1)};
}

// Whether a cell from x (or y) of the given size lies in the window and the
// screen along one axis, as the text display requires of every cell it draws.
bool CellFits(int64_t at, int32_t size, int32_t windowStart, int32_t windowEnd, int32_t screenSize) {
  return at >= 0 && at >= windowStart && at + size < windowEnd && at + size < screenSize;
}

// The characters of the page, in the lookback colour, into the display surface and the window.
void DrawPageText(Engine& engine, int32_t begin, int32_t end) {
  if (begin >= end || !SelectTextFont(engine)) return;
  const TextWindow& w = engine.textWindow;
  const LookbackBuffer& b = engine.textDisplay.lookback;
  const uint32_t colour = uint32_t(engine.lookbackSettings.textColour) & 0xFFFFFF;
  const int32_t screenW = engine.window.screenWidth, screenH = engine.window.screenHeight;
  // Characters as the page laid them out: half-width ones in half cells (two
  // of one cell drawn together), full-width ones in whole cells.
  const std::string_view page(reinterpret_cast<const char*>(b.bytes.data()) + begin, size_t(end - begin));
  int64_t halves = 0, y = w.textY;
  for (size_t k = 0; k < page.size();) {
    if (uint8_t(page[k]) == kLineFeed) {
      halves = 0;
      y += w.pitchY;
      ++k;
      continue;
    }
    const TextChar first = ReadTextChar(page, k);
    if (first.length == 0) return; // half a character
    k += first.length;
    uint8_t bytes[2] = {uint8_t(first.code >> 8), uint8_t(first.code)};
    int64_t cellHalves = 2;
    if (!first.wide) {
      bytes[0] = uint8_t(first.code);
      bytes[1] = 0;
      cellHalves = 1;
      // As the page drew them: a space draws nothing and pairs with nothing.
      const bool pairs = halves % 2 == 0 && !IsHalfWidthSpace(first);
      const TextChar next = pairs ? ReadTextChar(page, k) : TextChar{};
      if (next.length == 1 && !next.wide) {
        bytes[1] = uint8_t(next.code);
        cellHalves = 2;
        ++k;
      }
    }
    int64_t x = HalfCellX(w, halves);
    if (!CellFits(x, w.glyphW, w.winX1, w.winX2, screenW)) {
      if (halves == 0) return; // not even a row's first cell fits
      halves = 0;
      x = w.textX;
      y += w.pitchY;
      if (!CellFits(x, w.glyphW, w.winX1, w.winX2, screenW)) return;
    }
    if (!CellFits(y, w.glyphH, w.winY1, w.winY2, screenH)) return;
    DrawGlyphOnDisplay(engine, bytes[0], bytes[1], int32_t(x), int32_t(y), colour);
    halves += cellHalves;
  }
}

bool Drawable(const Engine& engine, size_t index) {
  const Surface& s = engine.lookbackButtons.pictures[index];
  return HasPicture(s) && !engine.lookbackButtons.standIn[index] && DisplayWidth(s) > 0 &&
         DisplayHeight(s) > 0;
}

// Where the button goes in either picture: x at the window's right edge less
// its width, y at the top (up) or at the bottom less its height (down).
// Reckoned wide and then held to a range far outside any screen, so that a
// window rectangle at the ends of the 32-bit range cannot overflow.
ScreenRect ButtonRect(const Engine& engine, size_t index, bool up) {
  const TextWindow& w = engine.textWindow;
  const Surface& s = engine.lookbackButtons.pictures[index];
  const int64_t width = DisplayWidth(s), height = DisplayHeight(s);
  const int64_t x = int64_t(w.winX2) - width, y = up ? int64_t(w.winY1) : int64_t(w.winY2) - height;
  const auto held = [](int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
  };
  return ScreenRect{held(x), held(y), held(x + width - 1), held(y + height - 1)};
}

// Saves the screen under the button's place; an unused place stays empty.
void PlaceButton(Engine& engine, ButtonPlace& place, bool shown, size_t on, size_t off, bool up) {
  place.empty = true;
  if (!shown) return;
  bool any = false;
  ScreenRect area{};
  for (size_t index : {on, off}) {
    if (!Drawable(engine, index)) continue;
    const ScreenRect r = ButtonRect(engine, index, up);
    area = any ? ScreenRect{std::min(area.x1, r.x1), std::min(area.y1, r.y1), std::max(area.x2, r.x2),
                            std::max(area.y2, r.y2)}
               : r;
    any = true;
  }
  if (!any) return;
  area.x1 = std::max(area.x1, 0);
  area.y1 = std::max(area.y1, 0);
  area.x2 = std::min(area.x2, engine.window.screenWidth - 1);
  area.y2 = std::min(area.y2, engine.window.screenHeight - 1);
  if (area.x1 > area.x2 || area.y1 > area.y2) return;
  const int32_t width = area.x2 - area.x1 + 1, height = area.y2 - area.y1 + 1;
  if ((place.under.bitmap.width != width || place.under.bitmap.height != height) &&
      !CreateSurface(place.under, width, height))
    return;
  CopyRect(engine.screen.display, area.x1, area.y1, place.under, 0, 0, width, height);
  place.area = area;
  place.empty = false;
}

void RestoreUnder(Engine& engine, const ButtonPlace& place) {
  if (place.empty) return;
  CopyRect(place.under, 0, 0, engine.screen.display, place.area.x1, place.area.y1, place.under.bitmap.width,
           place.under.bitmap.height);
}

void DrawButton(Engine& engine, const ButtonPlace& place, size_t index, bool up) {
  if (place.empty || !Drawable(engine, index)) return;
  const ScreenRect r = ButtonRect(engine, index, up);
  DrawSurface(engine, engine.lookbackButtons.pictures[index], engine.screen.display, &place.area, r.x1, r.y1);
}

void PresentPlace(Engine& engine, const ButtonPlace& place) {
  if (place.empty) return;
  const ScreenRect& a = place.area;
  PresentDisplay(engine, PixelRect{a.x1, a.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1});
}

// Both buttons from the screen saved under them, highlighted by the zone.
// Both are restored before either is drawn, so that buttons that overlap
// in a small window still look right.
void DrawButtons(Engine& engine, const LookbackView& v) {
  RestoreUnder(engine, v.up);
  RestoreUnder(engine, v.down);
  DrawButton(engine, v.up, v.zone == Zone::Up ? kUpOn : kUpOff, true);
  DrawButton(engine, v.down, v.zone == Zone::Down ? kDownOn : kDownOff, false);
  PresentPlace(engine, v.up);
  PresentPlace(engine, v.down);
}

// The zone under pointer row y: the top third of the window turns to the older
// page when there is one, the bottom third to the newer page past page 1.
Zone ZoneAt(const Engine& engine, const LookbackView& v, int32_t y) {
  const TextWindow& w = engine.textWindow;
  if (y < w.winY1 || y > w.winY2) return Zone::None;
  if (OlderPageExists(v) && y < (int64_t(w.winY2) + 2 * int64_t(w.winY1)) / 3) return Zone::Up;
  if (v.page > 1 && y > (int64_t(w.winY1) + 2 * int64_t(w.winY2)) / 3) return Zone::Down;
  return Zone::None;
}

// Shows the view's page over the screen without the window's text: the first
// time with the window effect, afterwards at once. The zone is found again
// where the pointer is, so that a click acts as the buttons show.
void ShowPage(Engine& engine, LookbackView& v, bool first) {
  TextWindow& w = engine.textWindow;
  if (first) HideTextWindow(engine);
  w.inComposition = 0;
  ScreenRect window;
  if (ClippedWindow(engine, window)) {
    const ScreenRect shown = ShownRect(engine, window);
    Compose(engine, &shown);
    DrawWindowBackground(engine, w.winX1, w.winY1, w.winX2, w.winY2, engine.screen.work);
    if (first) {
      const EffectEntry& effect = engine.effects.window;
      RunEffect(engine, effect.type, effect.duration, effect.mask, &shown);
    } else {
      RunEffect(engine, 1, 0, {}, &shown);
    }
  }
  int32_t begin = 0, end = 0;
  PageBounds(engine.textDisplay.lookback, v.page, begin, end);
  DrawPageText(engine, begin, end);
  PlaceButton(engine, v.up, OlderPageExists(v), kUpOn, kUpOff, true);
  PlaceButton(engine, v.down, v.page > 1, kDownOn, kDownOff, false);
  v.zone = ZoneAt(engine, v, engine.input.pointerY);
  DrawButtons(engine, v);
}

void TurnTo(Engine& engine, LookbackView& v, int32_t page) {
  v.page = page;
  PlayVoice(engine, engine.lookbackSettings.pageVoice);
  ShowPage(engine, v, false);
}

// The window without the lookback: hidden, then composed again with the text
// of the current page from the text layer. A window that was not part of the
// screen before stays out of it.
void Leave(Engine& engine, int32_t wasInComposition, int32_t wasShown) {
  TextWindow& w = engine.textWindow;
  HideTextWindow(engine);
  w.inComposition = wasInComposition ? 1 : 0;
  Compose(engine, nullptr);
  if (!wasInComposition) w.shown = wasShown;
  const EffectEntry& effect = engine.effects.window;
  RunEffect(engine, effect.type, effect.duration, effect.mask, nullptr);
}

} // namespace

int32_t Lookback(Engine& engine) {
  LookbackView v;
  v.markers = CountMarkers(engine.textDisplay.lookback);
  if (v.markers < 2) {
    PlayVoice(engine, engine.systemMenuSettings.voices[kNothingToLookBackVoice]);
    return 0;
  }
  if (WaitInterrupted(engine)) return 0;
  InputState& input = engine.input;
  input.leftClick = input.rightClick = false;
  const int32_t wasInComposition = engine.textWindow.inComposition, wasShown = engine.textWindow.shown;
  ShowPage(engine, v, true);

  // Each page shown is a wait for the player of its own.
  const auto show = [&](int32_t page) {
    EndPlayerWait(engine);
    TurnTo(engine, v, page);
    BeginPlayerWait(engine);
  };
  const WaitEnd end = RunWait(
      engine, WaitStyle{WaitIntake::One, true, false}, kNeverDue,
      [&](const Message* m) {
        if (!m) return false;
        if (m->id == MsgId::MouseMove) {
          const Zone zone = ZoneAt(engine, v, input.pointerY);
          if (zone != v.zone) {
            v.zone = zone;
            DrawButtons(engine, v);
          }
        } else if (m->id == MsgId::MouseWheel) {
          if (input.wheelDelta > 0) {
            show(OlderPageExists(v) ? v.page + 1 : v.page);
          } else if (v.page > 1) {
            show(v.page - 1);
          } else {
            return true;
          }
        } else if (input.leftClick) {
          input.leftClick = false;
          if (v.zone == Zone::Up) {
            show(v.page + 1);
          } else if (v.zone == Zone::Down) {
            show(v.page - 1);
          } else {
            return true;
          }
        } else if (input.rightClick) {
          input.rightClick = false;
          return true;
        }
        return false;
      },
      kRestUnlimited);
  // A menu reset (or the window closing) ends it; the reset redraws the screen.
  if (end == WaitEnd::Interrupted) return 0;
  Leave(engine, wasInComposition, wasShown);
  return 1;
}
