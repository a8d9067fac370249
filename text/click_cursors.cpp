// The click-wait cursors: loaded at every game reset and by `setcursor`, drawn
// with their cell animation while a click wait lasts, over a saved piece of
// the screen that is put back when the wait ends.
#include "text/click_cursors.h"

#include <algorithm>
#include <string>

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/animation.h"
#include "graphics/draw_surface.h"
#include "graphics/picture_loader.h"
#include "graphics/screen.h"
#include "text/text_window.h"

namespace {

constexpr const char* kCursorTags[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};

} // namespace

std::string_view DefaultClickCursorTag(int index) { return kCursorTags[index == 1 ? 1 : 0]; }

namespace {

Surface& CursorOf(Engine& engine, int32_t kind) { return engine.clickCursors.cursors[kind == 2 ? 1 : 0]; }

// Whether the wait kind shows an animated cursor: one of a single cell is never drawn.
bool Animated(Engine& engine, int32_t kind) {
  return kind != 0 && HasPicture(CursorOf(engine, kind)) && CursorOf(engine, kind).cellCount >= 2;
}

// The saved rectangle cut to the screen, as a window rectangle.
PixelRect ScreenPart(Engine& engine, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t x1 = std::max(x, 0), y1 = std::max(y, 0);
  const int32_t x2 = std::min(x + w, engine.window.screenWidth);
  const int32_t y2 = std::min(y + h, engine.window.screenHeight);
  return PixelRect{x1, y1, std::max(x2 - x1, 0), std::max(y2 - y1, 0)};
}

} // namespace

void SetClickCursor(Engine& engine, int index, std::string_view tag, int32_t x, int32_t y, bool relative) {
  ClickCursors& c = engine.clickCursors;
  Surface& cursor = c.cursors[size_t(index)];
  const std::string text(tag);
  const PictureLoad loaded = LoadPicture(engine, cursor, text);
  // In JPEG mode a cursor that did not come from its file is looked for as ".jpg".
  if (engine.pictureLoadSettings.jpegMode && loaded != PictureLoad::Loaded) {
    const std::string retry = JpegRetryTag(text);
    if (LoadPicture(engine, cursor, retry) == PictureLoad::None)
      ScriptFailWith(engine, "ロードエラー(JPEGMODE)", "%s", retry);
  }
  c.offsetX[size_t(index)] = x;
  c.offsetY[size_t(index)] = y;
  c.relative[size_t(index)] = relative;
}

void LoadClickCursors(Engine& engine) {
  // A game need not ship its cursors: a missing one becomes a 2 x 2 black picture.
  const OptionalPictures optional(engine);
  for (int i = 0; i < 2; ++i)
    SetClickCursor(engine, i, kCursorTags[i], 0, 0, true);
  engine.clickCursors.backgroundSaved = false;
}

void SaveCursorBackground(Engine& engine, int32_t kind, int32_t x, int32_t y) {
  ClickCursors& c = engine.clickCursors;
  c.drawn = false;
  c.backgroundSaved = false;
  if (!Animated(engine, kind)) return;
  const Surface& cursor = CursorOf(engine, kind);
  const int32_t w = DisplayWidth(cursor) + 2, h = DisplayHeight(cursor) + 2;
  if (!CreateSurface(c.background, w, h)) return;
  c.backgroundX = x - 1;
  c.backgroundY = y - 1;
  CopyRect(engine.screen.display, c.backgroundX, c.backgroundY, c.background, 0, 0, w, h);
  c.backgroundSaved = true;
}

void RestoreCursorBackground(Engine& engine) {
  ClickCursors& c = engine.clickCursors;
  if (!c.backgroundSaved) return;
  c.backgroundSaved = false;
  const int32_t w = c.background.bitmap.width, h = c.background.bitmap.height;
  CopyRect(c.background, 0, 0, engine.screen.display, c.backgroundX, c.backgroundY, w, h);
  const PixelRect shown = ScreenPart(engine, c.backgroundX, c.backgroundY, w, h);
  if (shown.width > 0 && shown.height > 0) PresentDisplay(engine, shown);
}

uint32_t CursorIdleMs(Engine& engine, int32_t kind) {
  if (!Animated(engine, kind) || !engine.clickCursors.backgroundSaved) return UINT32_MAX;
  const ClickCursors& c = engine.clickCursors;
  if (!c.drawn) return 0;
  const int64_t delay = StepDelay(CursorOf(engine, kind));
  if (delay < 0) return UINT32_MAX;
  const uint32_t since = engine.platform.now() - c.lastStep;
  return since > uint32_t(delay) ? 0 : uint32_t(delay) - since + 1;
}

void AnimateClickCursor(Engine& engine, int32_t kind) {
  ClickCursors& c = engine.clickCursors;
  if (!Animated(engine, kind) || !c.backgroundSaved) return;
  Surface& cursor = CursorOf(engine, kind);
  const uint32_t now = engine.platform.now();
  if (c.drawn) {
    // The interval is the picture's, or the current cell's under a per-cell list.
    const int64_t delay = StepDelay(cursor);
    if (delay < 0 || now - c.lastStep <= uint32_t(delay)) return;
    if (!StepCell(cursor)) {
      c.lastStep = now; // a cursor that stopped on its last cell stays as it is
      return;
    }
  }
  const int32_t w = c.background.bitmap.width, h = c.background.bitmap.height;
  CopyRect(c.background, 0, 0, engine.screen.display, c.backgroundX, c.backgroundY, w, h);
  DrawSurface(engine, cursor, engine.screen.display, nullptr, c.backgroundX + 1, c.backgroundY + 1);
  const PixelRect shown = ScreenPart(engine, c.backgroundX, c.backgroundY, w, h);
  if (shown.width > 0 && shown.height > 0) PresentDisplay(engine, shown);
  c.lastStep = now;
  c.drawn = true;
}
