// The transition effects. Each step of an effect changes what the window
// shows, copies that to the window, takes one pending window message and then
// waits out the rest of its step time on the engine clock, on the wait core. The steps write
// into the display surface (blinds, sweeps, scrolls, wipes, mosaics) or into
// the effect surface (the cross-fade, which reads the old picture from the
// display surface), so that no step allocates.
#include "graphics/effect.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "graphics/compose.h"
#include "graphics/effect_mask.h"
#include "graphics/effect_rows.h"
#include "platform/clock_order.h"
#include "text/text_window.h"

namespace {

bool KnownType(int32_t type) { return (type >= 1 && type <= 18) || type == 90; }

bool ScreenSized(const Surface& s, int32_t width, int32_t height) {
  return HasPicture(s) && s.bitmap.bitCount == 24 && s.bitmap.width == width && s.bitmap.height == height;
}

struct EffectRun {
  Engine& engine;
  Surface& display;
  Surface& work;
  Surface& effect;
  int32_t width; // of the screen
  int32_t height;
  ScreenRect r; // the effect's rectangle cut to the screen
  bool empty;   // no pixel of the rectangle lies on the screen
  int32_t duration;
  BlendKernel kernel;

  int32_t w() const { return r.x2 - r.x1 + 1; }
  int32_t h() const { return r.y2 - r.y1 + 1; }
  bool whole() const { return r.x1 == 0 && r.y1 == 0 && r.x2 == width - 1 && r.y2 == height - 1; }
  uint32_t now() const { return engine.platform.now(); }
};

PixelRect PixelsOf(const ScreenRect& r) { return PixelRect{r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1}; }

void ShowRect(EffectRun& run, const Surface& from, const ScreenRect& r) {
  if (r.x1 <= r.x2 && r.y1 <= r.y2) PresentSurface(run.engine, from, PixelsOf(r));
}
void Show(EffectRun& run, const Surface& from) {
  if (!run.empty) ShowRect(run, from, run.r);
}
void ShowWhole(EffectRun& run, const Surface& from) {
  ShowRect(run, from, ScreenRect{0, 0, run.width - 1, run.height - 1});
}

// The end of a step, on the wait core: a yield and one pending window message
// (the step's), then every message that comes until the step's time is over.
// That time is asked of deadlineOf(uint32_t& deadline) after the first
// message; false there ends the step at once. No animation runs meanwhile, so
// the window shows only the effect. False when the wait was interrupted (the
// window closed, a restart or a reset is due): the effect ends there.
template <class DeadlineOf> bool EndStep(EffectRun& run, DeadlineOf&& deadlineOf) {
  bool asked = false;
  uint32_t deadline = 0;
  const WaitEnd end = RunWait(
      run.engine, WaitStyle{WaitIntake::YieldingFirst, false, false},
      [&] { return asked && !ClockBefore(run.now(), deadline); }, kNoReaction,
      [&](uint32_t& sleep) {
        if (!asked) {
          asked = true;
          if (!deadlineOf(deadline)) return true;
        }
        const uint32_t now = run.now();
        if (!ClockBefore(now, deadline)) return true;
        sleep = deadline - now;
        return false;
      });
  return end == WaitEnd::Ended;
}

// The deadline ms after start; false when it has passed.
bool StepDeadline(EffectRun& run, uint32_t start, int64_t ms, uint32_t& deadline) {
  const int64_t elapsed = static_cast<uint32_t>(run.now() - start);
  if (ms <= elapsed) return false;
  deadline = start + static_cast<uint32_t>(std::min<int64_t>(ms, INT32_MAX));
  return true;
}

// The end of a step that lasts stepMs from start.
bool FinishStep(EffectRun& run, uint32_t start, int64_t stepMs) {
  return EndStep(run, [&](uint32_t& deadline) { return StepDeadline(run, start, stepMs, deadline); });
}

// Waits until deadline on the wait core, taking every message and running no
// animation; false when the wait was interrupted.
bool WaitWithoutAnimation(Engine& engine, uint32_t deadline) {
  return RunWait(engine, WaitStyle{WaitIntake::Queued, false, false}, kNeverDue, kNoReaction,
                 [&](uint32_t& sleep) {
                   const uint32_t now = engine.platform.now();
                   if (!ClockBefore(now, deadline)) return true;
                   sleep = deadline - now;
                   return false;
                 }) == WaitEnd::Ended;
}

void PauseAfterEffect(Engine& engine) {
  if (engine.effectSettings.pauseMs > 0)
    WaitWithoutAnimation(engine,
                         engine.platform.now() + static_cast<uint32_t>(engine.effectSettings.pauseMs));
}

// Copies the columns first, first + step, ... <= last that lie in the
// rectangle from the work surface into the display surface.
void CopyColumns(EffectRun& run, int64_t first, int64_t last, int64_t step) {
  if (run.empty) return;
  const ScreenRect& r = run.r;
  if (first < r.x1) first += (r.x1 - first + step - 1) / step * step;
  last = std::min<int64_t>(last, r.x2);
  if (first > last) return;
  for (int32_t y = r.y1; y <= r.y2; ++y) {
    const uint8_t* from = RowOf(run.work.bitmap, y);
    uint8_t* to = RowOf(run.display.bitmap, y);
    for (int64_t x = first; x <= last; x += step)
      std::memcpy(to + 3 * x, from + 3 * x, 3);
  }
}

// The same for rows first, first + step, ... <= last.
void CopyRows(EffectRun& run, int64_t first, int64_t last, int64_t step) {
  if (run.empty) return;
  const ScreenRect& r = run.r;
  if (first < r.y1) first += (r.y1 - first + step - 1) / step * step;
  last = std::min<int64_t>(last, r.y2);
  const size_t bytes = static_cast<size_t>(run.w()) * 3;
  for (int64_t y = first; y <= last; y += step)
    std::memcpy(RowOf(run.display.bitmap, static_cast<int32_t>(y)) + 3 * r.x1,
                RowOf(run.work.bitmap, static_cast<int32_t>(y)) + 3 * r.x1, bytes);
}

// Types 2-5: 16 steps, step i showing every 16th column (or row) from i on.
bool Blinds(EffectRun& run, bool columns, bool forward) {
  const int64_t stepMs = run.duration / 16;
  for (int n = 0; n < 16; ++n) {
    const int i = forward ? n : 15 - n;
    const uint32_t start = run.now();
    if (columns)
      CopyColumns(run, run.r.x1 + i, run.r.x2, 16);
    else
      CopyRows(run, run.r.y1 + i, run.r.y2, 16);
    Show(run, run.display);
    if (!FinishStep(run, start, stepMs)) return false;
  }
  return true;
}

// Types 6-9: p moves by 24 over 0 ... limit; each step shows the 24 columns
// (or rows) p, p - 23, ..., p - 529.
bool Sweep(EffectRun& run, bool columns, bool forward) {
  const int64_t size = columns ? run.width : run.height;
  const int64_t limit = columns ? size * 1170 / 640 - 1 : size * 1010 / 480 - 1;
  const int64_t stepMs = int64_t(run.duration) * size / (columns ? 30720 : 20160);
  for (int64_t p = forward ? 0 : limit; forward ? p <= limit : p >= 0; p += forward ? 24 : -24) {
    const uint32_t start = run.now();
    if (columns)
      CopyColumns(run, p - 529, p, 23);
    else
      CopyRows(run, p - 529, p, 23);
    Show(run, run.display);
    if (!FinishStep(run, start, stepMs)) return false;
  }
  return true;
}

// Types 11-14, always on the whole screen: the window's picture moves by a
// strip and the next strip of the new picture comes in at the free edge.
bool Scroll(EffectRun& run, int type) {
  Surface& d = run.display;
  const int32_t sw = run.width, sh = run.height;
  const bool horizontal = type == 11 || type == 12;
  const int32_t strip = horizontal ? 8 : 6;
  const int64_t stepMs = int64_t(run.duration) * (horizontal ? sw : sh) / (horizontal ? 51200 : 38400);
  const int32_t size = horizontal ? sw : sh;
  const bool fromStart = type == 11 || type == 13; // the new picture comes in at the left or top
  int32_t n = fromStart ? size - strip : 0;
  while (fromStart ? n >= 0 : (horizontal ? n < size - 7 : n <= size - strip)) {
    const uint32_t start = run.now();
    if (horizontal) {
      if (fromStart) {
        CopyRect(d, 0, 0, d, strip, 0, sw - strip, sh);
        CopyRect(run.work, n, 0, d, 0, 0, strip, sh);
      } else {
        CopyRect(d, strip, 0, d, 0, 0, sw - strip, sh);
        CopyRect(run.work, n, 0, d, sw - strip, 0, strip, sh);
      }
    } else {
      if (fromStart) {
        CopyRect(d, 0, 0, d, 0, strip, sw, sh - strip);
        CopyRect(run.work, 0, n, d, 0, 0, sw, strip);
      } else {
        CopyRect(d, 0, strip, d, 0, 0, sw, sh - strip);
        CopyRect(run.work, 0, n, d, 0, sh - strip, sw, strip);
      }
    }
    ShowWhole(run, d);
    if (!FinishStep(run, start, stepMs)) return false;
    n += fromStart ? -strip : strip;
  }
  return true;
}

// The adaptive effects (10, 15, 18) step through levels from 1 to last and
// reach the last one when their duration is over. A step that was quick waits
// until the next level is due; a slow one skips the levels its time passed.
struct Pace {
  uint32_t start;
  int64_t duration; // > 0
  int64_t last;

  int64_t levelAt(int64_t t) const { return 1 + t * (last - 1) / duration; }
  // The first time at which the level is reached.
  int64_t dueAt(int64_t level) const { return ((level - 1) * duration + last - 2) / (last - 1); }
};

// The level after a step that showed this one: one window message is taken
// first, then the next level is waited for unless the time has passed it.
// -1 when the wait was interrupted.
int64_t NextLevel(EffectRun& run, const Pace& pace, int64_t level) {
  int64_t next = level + 1;
  const bool goOn = EndStep(run, [&](uint32_t& deadline) {
    const int64_t reached = pace.levelAt(static_cast<uint32_t>(run.now() - pace.start));
    if (reached > level) {
      next = reached;
      return false;
    }
    return StepDeadline(run, pace.start, pace.dueAt(level + 1), deadline);
  });
  return goOn ? next : -1;
}

// Type 10: the alpha of the new picture runs from 1 to 255. The old picture
// stays in the display surface; each step blends every byte of the rectangle
// into the effect surface, the bytes of the step's parity with the new alpha
// and the others with the alpha they had, which is what updating every second
// byte in turn gives.
bool CrossFade(EffectRun& run) {
  if (run.duration <= 0 || run.empty) return true;
  const ScreenRect& r = run.r;
  CopyRect(run.display, r.x1, r.y1, run.effect, r.x1, r.y1, run.w(), run.h());
  const Pace pace{run.now(), run.duration, 255};
  uint8_t alpha[2] = {0, 0}; // of the even and the odd bytes of each row of the rectangle
  int parity = 1;
  for (int64_t level = 1;;) {
    alpha[parity] = static_cast<uint8_t>(std::min<int64_t>(level, 255));
    if (run.whole()) {
      // Rows follow each other with an even stride: the whole picture is one run.
      CrossFadeRow(run.kernel, run.effect.bitmap.pixels.data(), run.display.bitmap.pixels.data(),
                   run.work.bitmap.pixels.data(), static_cast<size_t>(run.effect.bitmap.imageBytes), alpha);
    } else {
      const size_t bytes = static_cast<size_t>(run.w()) * 3, offset = static_cast<size_t>(r.x1) * 3;
      for (int32_t y = r.y1; y <= r.y2; ++y)
        CrossFadeRow(run.kernel, RowOf(run.effect.bitmap, y) + offset, RowOf(run.display.bitmap, y) + offset,
                     RowOf(run.work.bitmap, y) + offset, bytes, alpha);
    }
    Show(run, run.effect);
    if (level >= 255) return true;
    level = NextLevel(run, pace, level);
    if (level < 0) return false;
    parity ^= 1;
  }
}

// Type 15: each step copies the pixels whose mask value is at most the
// threshold (1 to 254); the rest appear with the end step.
bool MaskWipe(EffectRun& run, std::string_view tag) {
  if (!LoadAndTileEffectMask(run.engine, tag, run.effect) || run.duration <= 0 || run.empty) return true;
  const ScreenRect& r = run.r;
  const size_t bytes = static_cast<size_t>(run.w()) * 3, offset = static_cast<size_t>(r.x1) * 3;
  const Pace pace{run.now(), run.duration, 255};
  for (int64_t threshold = 1; threshold <= 254;) {
    for (int32_t y = r.y1; y <= r.y2; ++y)
      MaskWipeRow(run.kernel, RowOf(run.display.bitmap, y) + offset, RowOf(run.work.bitmap, y) + offset,
                  RowOf(run.effect.bitmap, y) + offset, bytes, static_cast<uint8_t>(threshold));
    Show(run, run.display);
    threshold = NextLevel(run, pace, threshold);
    if (threshold < 0) return false;
  }
  return true;
}

// Type 18: a pixel fades from the old to the new picture while the threshold
// (1 to 511) passes from its mask value to 255 above it.
bool MaskCrossFade(EffectRun& run, std::string_view tag) {
  if (!LoadAndTileEffectMask(run.engine, tag, run.effect) || run.duration <= 0 || run.empty) return true;
  const ScreenRect& r = run.r;
  Surface old;
  CreateSurface(old, run.w(), run.h());
  CopyRect(run.display, r.x1, r.y1, old, 0, 0, run.w(), run.h());
  const size_t bytes = static_cast<size_t>(run.w()) * 3, offset = static_cast<size_t>(r.x1) * 3;
  const Pace pace{run.now(), run.duration, 512};
  for (int64_t threshold = 1; threshold <= 511;) {
    for (int32_t y = r.y1; y <= r.y2; ++y)
      MaskFadeRow(run.kernel, RowOf(run.display.bitmap, y) + offset, RowOf(old.bitmap, y - r.y1),
                  RowOf(run.work.bitmap, y) + offset, RowOf(run.effect.bitmap, y) + offset, bytes,
                  static_cast<int>(threshold));
    Show(run, run.display);
    threshold = NextLevel(run, pace, threshold);
    if (threshold < 0) return false;
  }
  return true;
}

// Fills every size x size block of the target with the colour of the source
// pixel at the block's bottom-left corner. Blocks start at the bottom row and
// the left column and are cut at the picture's edges.
void Mosaic(Surface& target, const Surface& source, int32_t size) {
  DibBitmap& t = target.bitmap;
  const DibBitmap& s = source.bitmap;
  const size_t rowBytes = static_cast<size_t>(t.width) * 3;
  // Buffer rows run bottom-up: a block band starts at buffer row b.
  for (int32_t b = 0; b < t.height; b += size) {
    uint8_t* first = t.pixels.data() + static_cast<size_t>(b) * t.stride;
    const uint8_t* colours = s.pixels.data() + static_cast<size_t>(b) * s.stride;
    for (int32_t x = 0; x < t.width; x += size) {
      const uint8_t* c = colours + 3 * x;
      const int32_t end = std::min(t.width, x + size);
      const uint8_t blue = c[0], green = c[1], red = c[2];
      for (int32_t i = x; i < end; ++i) {
        first[3 * i] = blue;
        first[3 * i + 1] = green;
        first[3 * i + 2] = red;
      }
    }
    const int32_t bandEnd = std::min(t.height, b + size);
    for (int32_t row = b + 1; row < bandEnd; ++row)
      std::memcpy(t.pixels.data() + static_cast<size_t>(row) * t.stride, first, rowBytes);
  }
}

constexpr int32_t kMosaicSizes[6] = {5, 10, 20, 40, 80, 160};

// Type 16 (out: blocks of the old picture growing) and 17 (in: blocks of the
// new picture shrinking), on the whole screen.
bool MosaicSteps(EffectRun& run, bool out) {
  if (out) CopyRect(run.display, 0, 0, run.effect, 0, 0, run.width, run.height);
  const Surface& colours = out ? run.effect : run.work;
  const int64_t stepMs = run.duration / 10;
  for (int n = 0; n < 6; ++n) {
    const uint32_t start = run.now();
    Mosaic(run.display, colours, kMosaicSizes[out ? n : 5 - n]);
    ShowWhole(run, run.display);
    if (!FinishStep(run, start, stepMs)) return false;
  }
  return true;
}

// Type 90: the screen stays as it is for the duration while messages are
// taken, up to one per screen row in each of its ten steps.
bool Hold(EffectRun& run) {
  const int64_t stepMs = run.duration / 10;
  for (int n = 0; n < 10; ++n) {
    const uint32_t start = run.now();
    PumpMessages(run.engine, run.height);
    if (WaitInterrupted(run.engine)) return false;
    ShowWhole(run, run.display);
    uint32_t deadline = 0;
    if (StepDeadline(run, start, stepMs, deadline) && !WaitWithoutAnimation(run.engine, deadline))
      return false;
  }
  return true;
}

// Leaves the new picture for the next flush: 16 and 90 end without the end step.
void LeaveScreenDirty(Engine& engine) {
  PauseAfterEffect(engine);
  MarkDirty(engine, 0, 0, engine.window.screenWidth - 1, engine.window.screenHeight - 1);
}

} // namespace

void RunEffect(Engine& engine, int32_t type, int32_t durationMs, std::string_view maskTag,
               const ScreenRect* rect) {
  if (type == kEffectUndefined) ScriptFail(engine, "エラー", "未定義のエフェクトを使いました");
  if (type == 0) return;
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  ScreenRect r = rect ? *rect : ScreenRect{0, 0, width - 1, height - 1};
  EmptyDirtyRect(engine.screen.dirtyRect);
  // A negative duration is no duration.
  int32_t duration = std::max(durationMs, 0);
  if (engine.modes.skipMode || KeyDown(engine, kKeyControl)) {
    if (engine.effectSettings.cutWhenSkipping)
      type = 1;
    else
      duration /= 8;
  }
  if (!KnownType(type))
    ScriptFail(engine, "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。");
  if (engine.window.destroyed) return;

  ScreenSurfaces& s = engine.screen;
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, width - 1);
  r.y2 = std::min(r.y2, height - 1);
  const bool empty = r.x1 > r.x2 || r.y1 > r.y2;
  EffectRun run{engine, s.display, s.work, s.effect, width, height, r, empty, duration, BestBlendKernel()};
  // Without its screen surfaces an effect can only be the cut.
  if (!ScreenSized(s.display, width, height) || !ScreenSized(s.work, width, height) ||
      !ScreenSized(s.effect, width, height))
    type = 1;

  bool endStep = true;
  switch (type) {
  case 1: break;
  case 2:
  case 3: endStep = Blinds(run, true, type == 2); break;
  case 4:
  case 5: endStep = Blinds(run, false, type == 4); break;
  case 6:
  case 7: endStep = Sweep(run, true, type == 6); break;
  case 8:
  case 9: endStep = Sweep(run, false, type == 8); break;
  case 10: endStep = CrossFade(run); break;
  case 11:
  case 12:
  case 13:
  case 14:
    // The scrolls move the whole window: the end step covers it all.
    endStep = Scroll(run, type);
    run.r = ScreenRect{0, 0, width - 1, height - 1};
    run.empty = false;
    break;
  case 15: endStep = MaskWipe(run, maskTag); break;
  case 16:
    if (MosaicSteps(run, true)) LeaveScreenDirty(engine);
    return;
  case 17:
    run.r = ScreenRect{0, 0, width - 1, height - 1};
    run.empty = false;
    endStep = MosaicSteps(run, false);
    break;
  case 18: endStep = MaskCrossFade(run, maskTag); break;
  case 90:
    if (Hold(run)) LeaveScreenDirty(engine);
    return;
  }
  if (!endStep) return;
  if (!run.empty) {
    CopyRect(s.work, run.r.x1, run.r.y1, s.display, run.r.x1, run.r.y1, run.w(), run.h());
    PresentDisplay(engine, PixelsOf(run.r));
  }
  if (type != 1) PauseAfterEffect(engine);
}

void RunNumberedEffect(Engine& engine, int32_t number, const ScreenRect* rect) {
  if (number < 0 || number >= kEffectCount) {
    RunEffect(engine, kEffectUndefined, 0, {}, rect);
    return;
  }
  const EffectEntry& entry = engine.effects.entries[static_cast<size_t>(number)];
  RunEffect(engine, entry.type, entry.duration, entry.mask, rect);
}

void ReadAndRunEffect(Engine& engine) {
  const int32_t number = ReadNumberParam(engine);
  HideTextWindow(engine);
  SkipBlanks(engine);
  const std::vector<char>& text = engine.script.buffer;
  if (text[engine.script.cursor] == ',') {
    ++engine.script.cursor;
    const int32_t duration = ReadNumberParam(engine);
    StringParam mask;
    SkipBlanks(engine);
    if (text[engine.script.cursor] == ',') {
      ++engine.script.cursor;
      mask = ReadStringParam(engine);
    }
    const ScreenRect dirty = engine.screen.dirtyRect;
    Compose(engine, &dirty);
    RunEffect(engine, number, duration, mask.view(), &dirty);
    return;
  }
  if (number == 0) return;
  const ScreenRect dirty = engine.screen.dirtyRect;
  Compose(engine, &dirty);
  RunNumberedEffect(engine, number, &dirty);
}
