// Copies between the window and the screen surfaces: repaint, ofscpy, blt.
#include <algorithm>

#include "core/engine.h"
#include "core/readers.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "graphics/stretch.h"
#include "text/button_sheet.h"

namespace {

// Composes the whole screen and shows it as a cut.
void CmdRepaint(Engine& engine) {
  Compose(engine, nullptr);
  RunEffect(engine, 1, 0, {}, nullptr);
}

// What the window shows becomes the display surface.
void CmdOfscpy(Engine& engine) {
  DibBitmap& display = engine.screen.display.bitmap;
  if (!HasPicture(display) || !engine.window.created || engine.window.destroyed) return;
  engine.platform.readWindow(display.pixels.data(), display.width, display.height, display.stride);
}

// blt x, y, w, h, sx, sy[, sw, sh]: a rectangle of the button sheet stretched
// onto the window; the display surface stays as it is.
void CmdBlt(Engine& engine) {
  int32_t p[8];
  for (int i = 0; i < 6; ++i) {
    if (i > 0) ExpectComma(engine);
    p[i] = ReadNumberParam(engine);
  }
  p[6] = p[2];
  p[7] = p[3];
  SkipBlanks(engine);
  if (engine.script.buffer[engine.script.cursor] == ',') {
    ExpectComma(engine);
    p[6] = ReadNumberParam(engine);
    ExpectComma(engine);
    p[7] = ReadNumberParam(engine);
  }
  const Surface* sheet = ButtonSheet(engine);
  Surface& frame = engine.screen.effect;
  if (!sheet || !HasPicture(frame) || !engine.window.created || engine.window.destroyed) return;
  const int32_t x = p[0], y = p[1], w = p[2], h = p[3];
  // The frame starts as what the window shows, so that pixels the sheet does
  // not cover keep their look.
  if (!engine.platform.readWindow(frame.bitmap.pixels.data(), frame.bitmap.width, frame.bitmap.height,
                                  frame.bitmap.stride))
    CopyRect(engine.screen.display, 0, 0, frame, 0, 0, frame.bitmap.width, frame.bitmap.height);
  StretchRect(*sheet, p[4], p[5], p[6], p[7], frame, x, y, w, h);
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, frame.bitmap.width);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + h, frame.bitmap.height);
  if (x0 < x1 && y0 < y1)
    engine.platform.present(ViewOf(frame), PixelRect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
}

} // namespace

namespace {

constexpr CommandEntry kWindowCopyCommands[] = {
    {"repaint", CommandClass::RunOnly, "", CmdRepaint},
    {"ofscpy", CommandClass::RunOnly, "", CmdOfscpy},
    {"blt", CommandClass::RunOnly, "n,n,n,n,n,n[,n,n]", CmdBlt},
};

} // namespace

CommandTable WindowCopyCommands() { return kWindowCopyCommands; }
