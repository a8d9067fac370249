// A text line: where each character lands, the row breaks with the kinsoku
// rules, the delay after each character, the markers (colour, speed, delays,
// links, click and page waits), the click string's automatic waits, the
// textgosub calls in place of waits and the end-of-line rule.
#include <algorithm>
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
#include "text/kinsoku.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

struct LineCursor {
  std::string_view line;
  size_t pos = 0;
  uint8_t at(size_t k) const { return k < line.size() ? uint8_t(line[k]) : 0; }
};

// The two-byte characters of the next 128 steps after pos, at most 128 of
// them; explicitWait tells whether an `@` or `\` comes before the first.
int LookAhead(const LineCursor& c, size_t pos, uint16_t (&out)[kLookAheadSteps], bool& explicitWait) {
  int count = 0;
  explicitWait = false;
  for (int step = 0; step < kLookAheadSteps; ++step) {
    const uint8_t b = c.at(pos);
    if (b == 0) break;
    if (count == 0 && (b == '@' || b == '\\')) explicitWait = true;
    if (IsSjisLead(b) && c.at(pos + 1) != 0) {
      out[count++] = uint16_t((b << 8) | c.at(pos + 1));
      pos += 2;
    } else {
      ++pos;
    }
  }
  return count;
}

// How many characters after this one must move to the next row with it.
int KinsokuCarry(const uint16_t* ahead, int count) {
  int t = 0;
  while (t + 2 <= count &&
         (InKinsokuList(kNotAtRowEnd, ahead[t]) || InKinsokuList(kNotAtRowStart, ahead[t + 1])))
    ++t;
  return t;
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
};

void PlaceFromCursor(const TextWindow& w, LineState& s) {
  s.x = int64_t(w.textX) + int64_t(w.curCol) * w.pitchX;
  s.y = int64_t(w.textY) + int64_t(w.curRow) * w.pitchY;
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
      if (!s.justPaged && w.curCol != 0) NewLine(engine);
      return;
    case ' ':
    case '\t': ++c.pos; continue;
    case '_':
      ++c.pos;
      s.underscore = true;
      continue;
    case '!': RunBangMarker(engine, c); continue;
    case '#': SetColourFromMarker(engine, c); continue;
    case '/':
      if (c.at(c.pos + 1) != 0)
        ScriptFail(engine, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
      return;
    case '<': StartLink(engine, c, s); continue;
    case '>': EndLink(engine, c, s); continue;
    case '@':
    case '\\':
      ++c.pos;
      if (RunWaitMarker(engine, b == '@' ? kClickWait : kPageWait, s)) return;
      continue;
    default: break;
    }
    if (w.textMode == 0) ScriptFail(engine, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
    if (s.x < 0 || s.y < 0 || s.x + w.glyphW >= width || s.y + w.glyphH >= height || s.x < w.winX1 ||
        s.y < w.winY1 || s.x + w.glyphW >= w.winX2 || s.y + w.glyphH >= w.winY2)
      ScriptFail(engine, "エラー！", "文字がウィンドウからはみ出ました");
    // A one-byte character left alone at the end of the line takes a cell by
    // itself, so an odd count of one-byte characters loses none.
    const uint8_t second = c.at(c.pos + 1);
    if (second == 0 && IsSjisLead(b)) return;
    const uint16_t character = uint16_t((b << 8) | second);
    AppendLookbackCharacter(engine, b, second ? second : uint8_t(' '));
    const uint32_t start = engine.platform.now();
    const uint32_t colour = s.inLink ? uint32_t(engine.textSettings.linkColour) : TextColour(w);
    DrawGlyph(engine, b, second, int32_t(s.x), int32_t(s.y), colour);
    c.pos += second ? 2 : 1;
    SpeedWait(engine, start, s.immediate);

    uint16_t ahead[kLookAheadSteps];
    bool explicitWait = false;
    const int count = LookAhead(c, c.pos, ahead, explicitWait);
    w.curCol += 1;
    s.x += w.pitchX;
    if (int64_t(w.curCol) + KinsokuCarry(ahead, count) >= w.columns) {
      NewLine(engine);
      PlaceFromCursor(w, s);
    }
    // The click string waits after the last of a run of its characters; the
    // wait is processed as if it were the next byte of the line.
    const std::string_view clickString = engine.textSettings.clickString;
    const bool clickStringWait = !(count > 0 && InKinsokuList(clickString, ahead[0])) && !explicitWait &&
                                 !s.underscore && IsSjisLead(b) && InKinsokuList(clickString, character);
    s.justPaged = false;
    s.underscore = false;
    if (clickStringWait) {
      const bool page = w.curRow >= w.rows - engine.textSettings.clickStringLines;
      if (RunWaitMarker(engine, page ? kPageWait : kClickWait, s)) return;
    }
  }
}
