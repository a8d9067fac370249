// The drawing side of a text line: where each character lands, the row
// breaks with the kinsoku rules, the markers that change colour and speed,
// and the end-of-line rule. The waits of `@` and `\` go through ClickWait;
// the per-character delay and the click string are not applied yet.
#include <algorithm>
#include <string_view>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "platform/encoding.h"
#include "text/draw_glyph.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

// Two-byte characters (CP932) that may not end a row: （［｛「『
constexpr std::string_view kNotAtRowEnd = "\x81\x69\x81\x6D\x81\x6F\x81\x75\x81\x77";
// ... and that may not start one: 、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』
constexpr std::string_view kNotAtRowStart =
    "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x48\x81\x49\x81\x4A\x81\x4B\x81\x52"
    "\x81\x53\x81\x54\x81\x55\x81\x58\x81\x5B\x81\x6A\x81\x6E\x81\x70\x81\x76\x81\x78";
constexpr int kLookAheadSteps = 128;

bool InList(std::string_view list, uint16_t character) {
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    if (((uint8_t(list[i]) << 8) | uint8_t(list[i + 1])) == character) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

struct LineCursor {
  std::string_view line;
  size_t pos = 0;
  uint8_t at(size_t k) const { return k < line.size() ? uint8_t(line[k]) : 0; }
};

// The two-byte characters of the next 128 steps after pos, at most 128 of them.
int LookAhead(const LineCursor& c, size_t pos, uint16_t (&out)[kLookAheadSteps]) {
  int count = 0;
  for (int step = 0; step < kLookAheadSteps; ++step) {
    const uint8_t b = c.at(pos);
    if (b == 0) break;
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
  while (t + 2 <= count && (InList(kNotAtRowEnd, ahead[t]) || InList(kNotAtRowStart, ahead[t + 1])))
    ++t;
  return t;
}

// `!` markers: d and w delays, s speed; anything else skips the `!` alone.
void RunBangMarker(Engine& engine, LineCursor& c) {
  const uint8_t kind = c.at(c.pos + 1);
  if (kind == 'd' || kind == 'w') {
    c.pos += 2;
    const int32_t ms = ReadDigits(engine, c.line, c.pos);
    if (ms > 0) TimedWait(engine, uint32_t(ms));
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
    v[k] = HexValue(char(c.at(c.pos + 1 + size_t(k))));
  engine.textWindow.colourR = v[0] * 16 + v[1];
  engine.textWindow.colourG = v[2] * 16 + v[3];
  engine.textWindow.colourB = v[4] * 16 + v[5];
  c.pos = std::min(c.pos + 7, c.line.size());
}

} // namespace

void DisplayTextLine(Engine& engine, std::string_view line) {
  TextWindow& w = engine.textWindow;
  int64_t x = int64_t(w.textX) + int64_t(w.curCol) * w.pitchX;
  int64_t y = int64_t(w.textY) + int64_t(w.curRow) * w.pitchY;
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  const int32_t x1 = std::max(w.winX1, 0), y1 = std::max(w.winY1, 0);
  const int32_t x2 = std::min(w.winX2, width - 1), y2 = std::min(w.winY2, height - 1);
  if (x1 > x2 || y1 > y2) return;
  if (!w.shown) ShowTextWindow(engine);
  SelectTextFont(engine);

  LineCursor c{line};
  bool inLink = false, justPaged = false;
  for (;;) {
    const uint8_t b = c.at(c.pos);
    switch (b) {
    case 0:
      if (!justPaged && w.curCol != 0) NewLine(engine);
      return;
    case ' ':
    case '\t':
    case '_': // the click string is not applied yet, so there is nothing to suppress
      ++c.pos;
      continue;
    case '!': RunBangMarker(engine, c); continue;
    case '#': SetColourFromMarker(engine, c); continue;
    case '/':
      if (c.at(c.pos + 1) != 0)
        ScriptFail(engine, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
      return;
    case '<':
      ++c.pos;
      ReadDigits(engine, c.line, c.pos);
      inLink = true;
      continue;
    case '>':
      ++c.pos;
      inLink = false;
      continue;
    case '@':
      ++c.pos;
      if (w.textMode == 0 || engine.textSettings.pageMode) continue;
      if (ClickWait(engine, 1)) return;
      SelectTextFont(engine);
      continue;
    case '\\':
      ++c.pos;
      if (w.textMode == 0) continue;
      if (ClickWait(engine, 2)) return;
      SelectTextFont(engine);
      CommitLookbackPage(engine);
      x = w.textX;
      y = w.textY;
      ClearTextPage(engine);
      justPaged = true;
      continue;
    default: break;
    }
    if (w.textMode == 0) ScriptFail(engine, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
    if (x < 0 || y < 0 || x + w.glyphW >= width || y + w.glyphH >= height || x < w.winX1 || y < w.winY1 ||
        x + w.glyphW >= w.winX2 || y + w.glyphH >= w.winY2)
      ScriptFail(engine, "エラー！", "文字がウィンドウからはみ出ました");
    // A one-byte character left alone at the end of the line takes a cell by
    // itself, so an odd count of one-byte characters loses none.
    const uint8_t second = c.at(c.pos + 1);
    if (second == 0 && IsSjisLead(b)) return;
    AppendLookbackCharacter(engine, b, second ? second : uint8_t(' '));
    const uint32_t colour = inLink ? uint32_t(engine.textSettings.linkColour) : TextColour(w);
    DrawGlyph(engine, b, second, int32_t(x), int32_t(y), colour);
    c.pos += second ? 2 : 1;

    uint16_t ahead[kLookAheadSteps];
    const int count = LookAhead(c, c.pos, ahead);
    w.curCol += 1;
    x += w.pitchX;
    if (int64_t(w.curCol) + KinsokuCarry(ahead, count) >= w.columns) {
      NewLine(engine);
      x = int64_t(w.textX) + int64_t(w.curCol) * w.pitchX;
      y = int64_t(w.textY) + int64_t(w.curRow) * w.pitchY;
    }
    justPaged = false;
  }
}
