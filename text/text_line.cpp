// A text line: where each character lands, the row breaks with the kinsoku
// rules, the delay after each character, the markers (colour, speed, delays,
// links, click and page waits), the click string's automatic waits, the
// textgosub calls in place of waits and the end-of-line rule.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/control_flow.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "graphics/animation.h"
#include "platform/ascii.h"
#include "platform/encoding.h"
#include "text/draw_glyph.h"
#include "text/glyph_blend.h"
#include "text/kinsoku.h"
#include "text/text_chars.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

constexpr uint8_t kFillerSpace[1] = {' '};

struct LineCursor {
  std::string_view line;
  size_t pos = 0;
  uint8_t at(size_t k) const { return k < line.size() ? uint8_t(line[k]) : 0; }
};

bool IsHexDigit(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

// `#` followed by six hexadecimal digits is a colour; any other `#` is shown.
bool IsColourMarker(const LineCursor& c, size_t pos) {
  for (size_t k = 1; k <= 6; ++k)
    if (!IsHexDigit(c.at(pos + k))) return false;
  return true;
}

// `!` followed by d, w or s is a delay, wait or speed; any other `!` is shown.
bool IsBangMarker(const LineCursor& c, size_t pos) {
  const uint8_t kind = c.at(pos + 1);
  return kind == 'd' || kind == 'w' || kind == 's';
}

// The bytes of the marker at pos (0 when a character starts there): the
// look-ahead and the word measure step over markers as the display does.
size_t MarkerLength(const LineCursor& c, size_t pos) {
  size_t end = pos;
  switch (c.at(pos)) {
  case '\t':
  case '_':
  case '@':
  case '\\':
  case '>': return 1;
  case '#': return IsColourMarker(c, pos) ? 7 : 0;
  case '/': return c.at(pos + 1) == 0 ? 1 : 0;
  case '!':
    if (!IsBangMarker(c, pos)) return 0;
    end = pos + 2;
    if (c.at(pos + 1) == 's' && c.at(end) == 'd') return 3;
    break;
  case '<': end = pos + 1; break;
  default: return 0;
  }
  while (end - pos < 20 && c.at(end) >= '0' && c.at(end) <= '9')
    ++end;
  return end - pos;
}

// The characters of the next 128 steps after pos (markers and half-width
// spaces are stepped over, not collected); explicitWait tells whether an `@`
// or `\` comes before the first character.
int LookAhead(const LineCursor& c, size_t pos, TextChar (&out)[kLookAheadSteps], bool& explicitWait) {
  int count = 0;
  explicitWait = false;
  for (int step = 0; step < kLookAheadSteps; ++step) {
    const uint8_t b = c.at(pos);
    if (b == 0) break;
    if (count == 0 && (b == '@' || b == '\\')) explicitWait = true;
    if (const size_t marker = MarkerLength(c, pos)) {
      pos += marker;
      continue;
    }
    const TextChar ch = ReadTextChar(c.line, pos);
    if (ch.length == 0) break;
    if (!IsHalfWidthSpace(ch)) out[count++] = ch;
    pos += ch.length;
  }
  return count;
}

// The half cells the word of half-width characters from pos takes (markers
// inside it are stepped over).
int64_t WordHalves(const LineCursor& c, size_t pos) {
  int64_t halves = 0;
  for (;;) {
    if (const size_t marker = MarkerLength(c, pos)) {
      if (c.at(pos) == '@' || c.at(pos) == '\\') return halves; // a wait ends the word's drawing
      pos += marker;
      continue;
    }
    const TextChar ch = ReadTextChar(c.line, pos);
    if (!IsWordCharacter(ch)) return halves;
    ++halves;
    pos += ch.length;
  }
}

// Whether the next character after pos (past markers and spaces) is a
// half-width one.
bool NextIsHalfWidth(const LineCursor& c, size_t pos) {
  for (int step = 0; step < kLookAheadSteps; ++step) {
    if (const size_t marker = MarkerLength(c, pos)) {
      pos += marker;
      continue;
    }
    const TextChar ch = ReadTextChar(c.line, pos);
    if (ch.length == 0) return false;
    if (!IsHalfWidthSpace(ch)) return !ch.wide;
    pos += 1;
  }
  return false;
}

bool WideInList(std::string_view list, const TextChar& ch) {
  return ch.wide && InKinsokuList(list, uint16_t(ch.code));
}

// How many characters after this one must move to the next row with it, and
// the half cells they take.
int64_t KinsokuCarryHalves(const TextChar* ahead, int count) {
  int t = 0;
  int64_t halves = 0;
  while (t + 2 <= count && (WideInList(kNotAtRowEnd, ahead[t]) || WideInList(kNotAtRowStart, ahead[t + 1]))) {
    halves += ahead[t].wide ? 2 : 1;
    ++t;
  }
  return halves;
}

// Whether the click string holds the character (walked by characters, so
// each half-width character of it counts on its own).
bool InClickString(std::string_view clickString, const TextChar& ch) {
  for (size_t k = 0; k < clickString.size();) {
    const TextChar c = ReadTextChar(clickString, k);
    if (c.length == 0) break;
    if (c.code == ch.code && c.wide == ch.wide) return true;
    k += c.length;
  }
  return false;
}

// `!` markers: d and w delays, s speed; anything else skips the `!` alone.
void RunBangMarker(Engine& engine, LineCursor& c) {
  const uint8_t kind = c.at(c.pos + 1);
  if (kind == 'd' || kind == 'w') {
    c.pos += 2;
    const int32_t ms = ReadDigits(engine, c.line, c.pos);
    // A delay (d) may be cut short by a click, Ctrl or skip mode; a wait (w) may not.
    TimedWait(engine, ms, kind == 'd');
  } else if (kind == 's' && c.at(c.pos + 2) == 'd') {
    engine.textWindow.speed = -1;
    c.pos += 3;
  } else if (kind == 's') {
    c.pos += 2;
    engine.textWindow.speed = ReadDigits(engine, c.line, c.pos);
  } else {
    ++c.pos;
  }
}

void SetColourFromMarker(Engine& engine, LineCursor& c) {
  int v[6];
  for (int k = 0; k < 6; ++k)
    v[k] = std::max(0, HexDigitValue(char(c.at(c.pos + 1 + size_t(k))))); // a bad digit counts as 0
  engine.textWindow.colourR = v[0] * 16 + v[1];
  engine.textWindow.colourG = v[2] * 16 + v[3];
  engine.textWindow.colourB = v[4] * 16 + v[5];
  c.pos = std::min(c.pos + 7, c.line.size());
}

// Milliseconds per character: the text speed, or the menu's speed for -1.
int32_t CharacterDelay(const Engine& engine) {
  const int32_t speed = engine.textWindow.speed;
  if (speed != -1) return speed;
  return engine.textSettings.menuSpeeds[size_t(std::clamp(engine.textSettings.menuSpeed, 0, 2))];
}

// The delay after a character drawn at start. A left click (button, Space or
// Enter) or Ctrl makes the rest of the text up to the next wait immediate.
void SpeedWait(Engine& engine, uint32_t start, bool& immediate) {
  const int32_t delay = CharacterDelay(engine);
  if (immediate || engine.modes.skipMode || engine.modes.pageAtOnce || delay < 0) return;
  uint32_t clicksBefore = 0;
  bool released = false;
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, false, true, true},
      [&] {
        clicksBefore = engine.input.leftClicks;
        released = false;
        return engine.platform.now() - start > uint32_t(delay);
      },
      [&](const Message* m) {
        if (m) {
          released = m->id == MsgId::LButtonUp;
          return false;
        }
        // Ctrl is looked at in every pass, not only after a message: a held key
        // need not repeat its messages.
        if (released || engine.input.leftClicks != clicksBefore || KeyDown(engine, kKeyControl))
          return immediate = true;
        return false;
      },
      [&](uint32_t& sleep) {
        // The idle sleep: on the virtual clock it jumps to the next moment
        // something is due, so a delay of days costs no wall time.
        const uint32_t elapsed = engine.platform.now() - start;
        sleep = uint32_t(delay) - elapsed + 1;
        return elapsed > uint32_t(delay);
      });
}

struct LineState {
  int64_t x = 0;
  int64_t y = 0;
  bool immediate = false;
  bool underscore = false;
  bool justPaged = false;
  bool inLink = false;
  bool inWord = false;        // the last character drawn was a half-width one of a word
  bool lastHalfWidth = false; // the last character drawn on this line was half-width
};

void PlaceFromCursor(const TextWindow& w, LineState& s) {
  s.x = CursorX(w);
  s.y = int64_t(w.textY) + int64_t(w.curRow) * w.pitchY;
}

int64_t CursorHalves(const TextWindow& w) { return 2 * int64_t(w.curCol) + w.curHalf; }

void SetCursorHalves(TextWindow& w, int64_t halves) {
  w.curCol = int(halves / 2);
  w.curHalf = int(halves % 2);
}

// A row break made by the layout (a full row, a word or a kinsoku carry).
void WrapRow(Engine& engine, LineState& s) {
  NewLine(engine);
  engine.textWindow.rowWrapped = true;
  PlaceFromCursor(engine.textWindow, s);
}

// The display pixels a cell and its shadow cover, saved or put back.
void SaveUnderCell(Engine& engine, HalfCellPending& p) {
  const DibBitmap& d = engine.screen.display.bitmap;
  const TextWindow& w = engine.textWindow;
  const ShadowedCellRect cell = ShadowedCell(p.x, p.y, w.glyphW, w.glyphH, w.shadow != 0,
                                             engine.textSettings.shadowX, engine.textSettings.shadowY);
  // Cut to the display: the part left of or above it is not drawn either.
  const int64_t x1 = std::max<int64_t>(cell.x, 0), y1 = std::max<int64_t>(cell.y, 0);
  const int64_t x2 = std::min<int64_t>(cell.x + cell.width, d.width);
  const int64_t y2 = std::min<int64_t>(cell.y + cell.height, d.height);
  if (!HasPicture(d) || d.bitCount != 24 || p.x < 0 || p.y < 0 || x1 >= x2 || y1 >= y2) {
    p.width = p.height = 0;
    return;
  }
  p.underX = int32_t(x1);
  p.underY = int32_t(y1);
  p.width = int32_t(x2 - x1);
  p.height = int32_t(y2 - y1);
  p.under.resize(size_t(p.width) * size_t(p.height) * 3);
  for (int32_t j = 0; j < p.height; ++j)
    std::memcpy(p.under.data() + size_t(j) * p.width * 3, RowOf(d, p.underY + j) + size_t(p.underX) * 3,
                size_t(p.width) * 3);
}

void RestoreUnderCell(Engine& engine, const HalfCellPending& p) {
  DibBitmap& d = engine.screen.display.bitmap;
  if (!HasPicture(d) || d.bitCount != 24 || p.width == 0) return;
  for (int32_t j = 0; j < p.height && p.underY + j < d.height; ++j)
    std::memcpy(RowOf(d, p.underY + j) + size_t(p.underX) * 3, p.under.data() + size_t(j) * p.width * 3,
                size_t(p.width) * 3);
}

// Draws a character at (x, y). A full-width character fills its cell; a
// half-width one in a cell's first half is drawn alone, and the one that
// follows it in the second half is drawn together with it over what lay
// under the cell, so two half-width characters of one cell look exactly as
// one cell of two one-byte characters.
void DrawTextCharacter(Engine& engine, const TextChar& ch, bool secondHalf, int64_t x, int64_t y,
                       uint32_t colour) {
  HalfCellPending& pending = engine.textDisplay.halfCell;
  const int32_t row = engine.textWindow.curRow;
  if (ch.wide) {
    pending.active = false;
    DrawGlyph(engine, uint8_t(ch.code >> 8), uint8_t(ch.code), int32_t(x), int32_t(y), colour);
    return;
  }
  const uint8_t byte = uint8_t(ch.code);
  if (!secondHalf) {
    pending.active = true;
    pending.first = byte;
    pending.x = int32_t(x);
    pending.y = int32_t(y);
    pending.row = row;
    pending.colour = colour;
    SaveUnderCell(engine, pending);
    DrawGlyph(engine, byte, 0, int32_t(x), int32_t(y), colour);
    return;
  }
  const bool pairs = pending.active && pending.row == row && pending.y == y && pending.colour == colour &&
                     int64_t(pending.x) + engine.textWindow.glyphW / 2 == x;
  pending.active = false;
  if (pairs) {
    RestoreUnderCell(engine, pending);
    DrawGlyph(engine, pending.first, byte, pending.x, pending.y, colour);
  } else {
    DrawGlyph(engine, byte, 0, int32_t(x), int32_t(y), colour);
  }
}

// Where the cursor of the wait kind is drawn: beside the next cell, or at its absolute position.
void PlaceClickCursor(Engine& engine, int32_t kind, const LineState& s) {
  const size_t i = kind == kPageWait ? 1 : 0;
  const ClickCursors& c = engine.clickCursors;
  TextDisplay& d = engine.textDisplay;
  d.cursorX = c.relative[i] ? int32_t(s.x + c.offsetX[i]) : c.offsetX[i];
  d.cursorY = c.relative[i] ? int32_t(s.y + c.offsetY[i]) : c.offsetY[i];
}

// A click wait (`@`) or page wait (`\`), written or made by the click string.
// True when the line ends: a textgosub call was made or the wait was interrupted.
bool RunWaitMarker(Engine& engine, int32_t kind, LineState& s) {
  TextWindow& w = engine.textWindow;
  if (w.textMode == 0) return false;
  if (kind == kClickWait && engine.textSettings.pageMode) return false;
  s.immediate = false;
  s.inWord = false;
  engine.textDisplay.halfCell.active = false; // the wait may draw over the cell
  if (engine.control.textGosubOn) {
    CallTextGosub(engine, kind == kClickWait ? kClickWaitKind : kPageWaitKind);
    return true;
  }
  PlaceClickCursor(engine, kind, s);
  engine.control.interruptedWaitKind = kind == kClickWait ? kClickWaitKind : kPageWaitKind;
  const bool interrupted = ClickWait(engine, kind);
  SelectTextFont(engine);
  if (interrupted || engine.saves.justLoaded || engine.life.systemResetRequest) {
    engine.saves.justLoaded = false;
    return true;
  }
  if (kind == kPageWait) {
    CommitLookbackPage(engine);
    s.x = w.textX;
    s.y = w.textY;
    ClearTextPage(engine);
    s.justPaged = true;
  }
  return false;
}

// `<`n: a link starts at the current cell. A 257th link of a page is shown in
// the link colour but not recorded: the table holds 256.
void StartLink(Engine& engine, LineCursor& c, LineState& s) {
  ++c.pos;
  const int32_t number = ReadDigits(engine, c.line, c.pos);
  TextLinkTable& table = engine.textDisplay.links;
  if (table.count >= 0 && table.count < kLinkTableSize) {
    TextLink& link = table.links[size_t(table.count)];
    link.number = number;
    link.startX = int32_t(s.x);
    link.y = int32_t(s.y);
  }
  s.inLink = true;
}

void EndLink(Engine& engine, LineCursor& c, LineState& s) {
  ++c.pos;
  TextLinkTable& table = engine.textDisplay.links;
  if (table.count >= 0 && table.count < kLinkTableSize)
    table.links[size_t(table.count++)].endX = int32_t(s.x);
  s.inLink = false;
}

// `(base/reading)` while ruby is on: the base drawn as text, never split
// across rows, and the reading in glyphs of half the size centred above it,
// in the spacing over the row. False (and nothing done) when the line holds
// no '/' and ')' after the '(': the '(' is then shown.
bool RunRuby(Engine& engine, LineCursor& c, LineState& s) {
  const size_t slash = c.line.find('/', c.pos + 1), close = c.line.find(')', c.pos + 1);
  if (slash == std::string_view::npos || close == std::string_view::npos || slash > close) return false;
  const std::string_view base = c.line.substr(c.pos + 1, slash - c.pos - 1);
  const std::string_view reading = c.line.substr(slash + 1, close - slash - 1);
  TextWindow& w = engine.textWindow;
  TextDisplay& d = engine.textDisplay;
  int64_t baseHalves = 0;
  for (size_t k = 0; k < base.size();) {
    const TextChar ch = ReadTextChar(base, k);
    if (ch.length == 0) return false;
    baseHalves += ch.wide ? 2 : 1;
    k += ch.length;
  }
  const int64_t rowHalves = 2 * int64_t(w.columns);
  if (CursorHalves(w) > 0 && baseHalves <= rowHalves && CursorHalves(w) + baseHalves > rowHalves)
    WrapRow(engine, s);
  if (w.textMode == 0) ScriptFail(engine, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
  const uint32_t colour = s.inLink ? uint32_t(engine.textSettings.linkColour) : TextColour(w);
  const int64_t x0 = s.x, y = s.y;
  for (size_t k = 0; k < base.size();) {
    const TextChar ch = ReadTextChar(base, k);
    const int64_t halves = CursorHalves(w);
    if (d.lookback.recording)
      AppendLookbackBytes(d.lookback, reinterpret_cast<const uint8_t*>(base.data() + k), int32_t(ch.length));
    const uint32_t start = engine.platform.now();
    DrawTextCharacter(engine, ch, halves % 2 != 0, s.x, s.y, colour);
    SpeedWait(engine, start, s.immediate);
    SetCursorHalves(w, halves + (ch.wide ? 2 : 1));
    PlaceFromCursor(w, s);
    k += ch.length;
  }
  d.halfCell.active = false; // the reading may fall on the cell
  const GlyphStyle style{w.glyphW / 2, w.glyphH / 2, w.bold != 0, w.shadow != 0};
  int64_t width = 0;
  for (size_t k = 0; k < reading.size();) {
    const TextChar ch = ReadTextChar(reading, k);
    if (ch.length == 0) break;
    width += ch.wide ? style.width : style.width / 2;
    k += ch.length;
  }
  int64_t rx = x0 + (s.x - x0 - width) / 2;
  const int64_t ry = y - style.height;
  const int32_t screenW = engine.window.screenWidth, screenH = engine.window.screenHeight;
  if (style.width > 0 && style.height > 0 && ry >= 0 && ry + style.height < screenH)
    for (size_t k = 0; k < reading.size();) {
      const TextChar ch = ReadTextChar(reading, k);
      if (ch.length == 0) break;
      const int64_t advance = ch.wide ? style.width : style.width / 2;
      if (rx >= 0 && rx + advance < screenW) {
        const uint8_t first = ch.wide ? uint8_t(ch.code >> 8) : uint8_t(ch.code);
        const uint8_t second = ch.wide ? uint8_t(ch.code) : 0;
        DrawGlyphStyled(engine, first, second, int32_t(rx), int32_t(ry), colour, style);
      }
      rx += advance;
      k += ch.length;
    }
  c.pos = close + 1;
  w.rowWrapped = false;
  s.inWord = false;
  s.lastHalfWidth = false;
  if (CursorHalves(w) >= rowHalves) WrapRow(engine, s);
  return true;
}

} // namespace

void DisplayTextLine(Engine& engine, std::string_view line) {
  TextWindow& w = engine.textWindow;
  TextDisplay& d = engine.textDisplay;
  struct Showing {
    bool& flag;
    explicit Showing(bool& f) : flag(f) { flag = true; }
    ~Showing() { flag = false; }
  } showing(d.lineShowing);
  d.lineCharacters = int32_t(std::min<size_t>(line.size() / 2, INT32_MAX));
  d.halfCell.active = false; // what lies under the cell may have changed since the last line
  LineState s;
  PlaceFromCursor(w, s);
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  const int32_t x1 = std::max(w.winX1, 0), y1 = std::max(w.winY1, 0);
  const int32_t x2 = std::min(w.winX2, width - 1), y2 = std::min(w.winY2, height - 1);
  if (x1 > x2 || y1 > y2) return;
  if (!w.shown) ShowTextWindow(engine);
  SelectTextFont(engine);

  LineCursor c{line};
  for (;;) {
    // The window closing or a reset due ends the line; the reset comes at the next step.
    if (WaitInterrupted(engine)) return;
    const uint8_t b = c.at(c.pos);
    switch (b) {
    case 0:
      if (!s.justPaged && (w.curCol != 0 || w.curHalf != 0)) {
        // The lookback keeps whole cells: a half-width character left alone
        // in its cell is followed by a space, as the cell was drawn.
        if (w.curHalf != 0 && d.lookback.recording) AppendLookbackBytes(d.lookback, kFillerSpace, 1);
        NewLine(engine);
      }
      return;
    case '\t': ++c.pos; continue;
    case '_':
      ++c.pos;
      s.underscore = true;
      continue;
    case '!':
      if (!IsBangMarker(c, c.pos)) break; // shown as itself
      RunBangMarker(engine, c);
      continue;
    case '#':
      if (!IsColourMarker(c, c.pos)) break;
      SetColourFromMarker(engine, c);
      continue;
    case '/':
      if (c.at(c.pos + 1) == 0) return; // the line goes on in the next one, on this row
      // Before half-width text (English "and/or") it is shown as itself.
      if (!NextIsHalfWidth(c, c.pos + 1))
        ScriptFail(engine, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
      break;
    case '(':
      if (!d.rubyOn || !RunRuby(engine, c, s)) break;
      continue;
    case '<': StartLink(engine, c, s); continue;
    case '>': EndLink(engine, c, s); continue;
    case '@':
    case '\\':
      ++c.pos;
      if (RunWaitMarker(engine, b == '@' ? kClickWait : kPageWait, s)) return;
      continue;
    default: break;
    }
    const TextChar ch = ReadTextChar(line, c.pos);
    const int64_t rowHalves = 2 * int64_t(w.columns);
    if (IsHalfWidthSpace(ch)) {
      // Half a cell of space beside half-width text (between full-width
      // characters a space takes no cell, as it always did); none at the
      // start of a row that wrapping began, and none past the row's end (a
      // space never breaks a row).
      ++c.pos;
      s.inWord = false;
      const int64_t halves = CursorHalves(w);
      if (!s.lastHalfWidth && !NextIsHalfWidth(c, c.pos)) continue;
      if ((halves == 0 && w.rowWrapped) || halves + 1 > rowHalves) continue;
      AppendLookbackBytes(d.lookback, &b, d.lookback.recording ? 1 : 0);
      SetCursorHalves(w, halves + 1);
      PlaceFromCursor(w, s);
      continue;
    }
    // A character that does not fit in the rest of the row starts the next
    // one; so does a word of half-width characters that would cross the
    // row's end, unless it is longer than a row (it then breaks at the end).
    if (const int64_t halves = CursorHalves(w); halves > 0 && ch.length > 0) {
      // (A cursor put past the row by `locate` draws there, and fails, as it did.)
      bool wrap = halves <= rowHalves && halves + (ch.wide ? 2 : 1) > rowHalves;
      if (!wrap && !ch.wide && !s.inWord) {
        const int64_t word = WordHalves(c, c.pos);
        wrap = word <= rowHalves && halves + word > rowHalves;
      }
      if (wrap) WrapRow(engine, s);
    }
    const int32_t extent = ch.wide || ch.length == 0 ? w.glyphW : (w.glyphW + 1) / 2;
    if (w.textMode == 0) ScriptFail(engine, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
    if (s.x < 0 || s.y < 0 || s.x + extent >= width || s.y + w.glyphH >= height || s.x < w.winX1 ||
        s.y < w.winY1 || s.x + extent >= w.winX2 || s.y + w.glyphH >= w.winY2)
      ScriptFail(engine, "エラー！", "文字がウィンドウからはみ出ました");
    if (ch.length == 0) return; // a lead byte without its trail
    if (d.lookback.recording)
      AppendLookbackBytes(d.lookback, reinterpret_cast<const uint8_t*>(line.data() + c.pos),
                          int32_t(ch.length));
    const uint32_t start = engine.platform.now();
    const uint32_t colour = s.inLink ? uint32_t(engine.textSettings.linkColour) : TextColour(w);
    const int64_t halves = CursorHalves(w);
    DrawTextCharacter(engine, ch, halves % 2 != 0, s.x, s.y, colour);
    c.pos += ch.length;
    SpeedWait(engine, start, s.immediate);

    TextChar ahead[kLookAheadSteps];
    bool explicitWait = false;
    const int count = LookAhead(c, c.pos, ahead, explicitWait);
    SetCursorHalves(w, halves + (ch.wide ? 2 : 1));
    w.rowWrapped = false;
    s.inWord = !ch.wide;
    s.lastHalfWidth = !ch.wide;
    PlaceFromCursor(w, s);
    if (CursorHalves(w) + KinsokuCarryHalves(ahead, count) >= rowHalves) WrapRow(engine, s);
    // The click string waits after the last of a run of its characters; the
    // wait is processed as if it were the next byte of the line.
    const std::string_view clickString = engine.textSettings.clickString;
    const bool clickStringWait = !(count > 0 && InClickString(clickString, ahead[0])) && !explicitWait &&
                                 !s.underscore && InClickString(clickString, ch);
    s.justPaged = false;
    s.underscore = false;
    if (clickStringWait) {
      const bool page = w.curRow >= w.rows - engine.textSettings.clickStringLines;
      if (RunWaitMarker(engine, page ? kPageWait : kClickWait, s)) return;
    }
  }
}
