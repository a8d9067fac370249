// Screen shakes and the zoom to white. They draw straight onto the window
// (through the effect surface, the screen commands' scratch) and time every
// frame on the engine clock, taking the window's messages while they wait.
#include <algorithm>

#include "core/engine.h"
#include "core/readers.h"
#include "core/value_commands.h"
#include "graphics/draw_surface.h"
#include "graphics/stretch.h"

namespace {

bool Ready(Engine& engine) {
  const ScreenSurfaces& s = engine.screen;
  return HasPicture(s.display) && HasPicture(s.effect) && HasPicture(s.work) && engine.window.created &&
         !engine.window.destroyed;
}

// Waits until ms have passed since start; with nothing left to wait it still
// takes the pending messages once. False when the window has gone meanwhile.
bool FinishFrame(Engine& engine, uint32_t start, int64_t ms) {
  const int64_t elapsed = engine.platform.now() - start;
  TimedWait(engine, static_cast<uint32_t>(std::clamp<int64_t>(ms - elapsed, 0, UINT32_MAX)));
  return !engine.window.destroyed;
}

// Shows the display surface shifted by (dx, dy), the strips it leaves bare black.
void ShowShifted(Engine& engine, int64_t dx, int64_t dy) {
  const int32_t w = engine.window.screenWidth, h = engine.window.screenHeight;
  const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(dx, -w, w));
  const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(dy, -h, h));
  Surface& frame = engine.screen.effect;
  if (x > 0) FillRect(frame, 0, 0, x - 1, h - 1, 0);
  if (x < 0) FillRect(frame, w + x, 0, w - 1, h - 1, 0);
  if (y > 0) FillRect(frame, 0, 0, w - 1, y - 1, 0);
  if (y < 0) FillRect(frame, 0, h + y, w - 1, h - 1, 0);
  CopyRect(engine.screen.display, 0, 0, frame, x, y, w, h);
  engine.platform.present(ViewOf(frame), PixelRect{0, 0, w, h});
}

int32_t ReadAmplitudeAndDuration(Engine& engine, int32_t& duration) {
  const int32_t amplitude = ReadNumberParam(engine);
  ExpectComma(engine);
  duration = ReadNumberParam(engine);
  return amplitude;
}

// quake: a round of at least 100 ms per 100 ms of the duration, each at a random offset.
void CmdQuake(Engine& engine) {
  int32_t duration = 0;
  const int32_t amplitude = ReadAmplitudeAndDuration(engine, duration);
  if (!Ready(engine)) return;
  const int32_t rounds = duration / 100;
  for (int32_t round = 0; round < rounds;) {
    const uint32_t start = engine.platform.now();
    // Rounds that are over before anything can see the window are not drawn.
    // Their offsets are still drawn from the random numbers, so that the
    // rounds drawn after them and every later draw of the script are the same.
    const uint32_t unseen = engine.platform.unseenFramesMs();
    const int32_t hidden = unseen == 0 ? 0 : int32_t(std::min<int64_t>((unseen - 1) / 100, rounds - round));
    if (hidden > 0) {
      for (int32_t i = 0; i < 2 * hidden; ++i)
        ScriptRandom(engine);
      round += hidden;
      if (!FinishFrame(engine, start, int64_t(hidden) * 100)) return;
      continue;
    }
    const int64_t dx = int64_t(amplitude) * (ScriptRandom(engine) % 7 - 3);
    const int64_t dy = int64_t(amplitude) * (ScriptRandom(engine) % 7 - 3);
    ShowShifted(engine, dx, dy);
    if (!FinishFrame(engine, start, 100)) return;
    ++round;
  }
  PresentWholeDisplay(engine);
}

// quakex / quakey: rounds of falling amplitude; each runs the offset out to
// the amplitude, back through 0 to minus the amplitude and back to 0, one
// frame of the step time per position. amplitudeUnit and strideUnit are the
// amplitude and stride per unit of the remaining rounds.
void Swing(Engine& engine, bool horizontal, int32_t amplitudeUnit, int32_t strideUnit) {
  int32_t duration = 0;
  int32_t a = ReadAmplitudeAndDuration(engine, duration);
  if (a <= 0 || !Ready(engine)) return;
  // Beyond the screen every amplitude looks the same (the picture is out of
  // sight at the turns): a larger one swings as far as that, in the same time.
  const int32_t screen = horizontal ? engine.window.screenWidth : engine.window.screenHeight;
  a = std::min(a, screen / amplitudeUnit + 2);
  const int64_t step = std::max<int64_t>(0, duration / (16 * int64_t(a)));
  const auto frame = [&](int32_t offset) {
    const uint32_t start = engine.platform.now();
    ShowShifted(engine, horizontal ? offset : 0, horizontal ? 0 : offset);
    return FinishFrame(engine, start, step);
  };
  for (int32_t k = 0; k < a; ++k) {
    const int32_t amplitude = amplitudeUnit * (a - k), stride = strideUnit * (a - k);
    int32_t offset = 0;
    for (; offset < amplitude; offset += stride)
      if (!frame(offset)) return;
    for (; offset > 0; offset -= stride)
      if (!frame(offset)) return;
    for (; offset > -amplitude; offset -= stride)
      if (!frame(offset)) return;
    for (; offset < 0; offset += stride)
      if (!frame(offset)) return;
  }
  PresentWholeDisplay(engine);
}

void CmdQuakeX(Engine& engine) { Swing(engine, true, 16, 4); }
void CmdQuakeY(Engine& engine) { Swing(engine, false, 12, 3); }

// Adds to every byte, saturating at 255.
void Brighten(DibBitmap& b, int add) {
  uint8_t* p = b.pixels.data();
  const size_t n = b.pixels.size();
  const int limit = 255 - add;
  for (size_t i = 0; i < n; ++i)
    p[i] = p[i] > limit ? 255 : static_cast<uint8_t>(p[i] + add);
}

// The centre of the display surface grows over 28 frames, brighter each time,
// and is laid over the work surface at a quarter strength; the screen ends white.
void ZoomToWhite(Engine& engine) {
  const int32_t duration = ReadNumberParam(engine);
  if (!Ready(engine)) return;
  const int32_t w = engine.window.screenWidth, h = engine.window.screenHeight;
  ScreenSurfaces& s = engine.screen;
  Surface& frame = s.effect;
  engine.platform.readWindow(frame.bitmap.pixels.data(), frame.bitmap.width, frame.bitmap.height,
                             frame.bitmap.stride);
  const int64_t step = std::max(0, duration / 27);
  const int32_t mode = frame.mode, opacity = frame.opacity;
  frame.mode = kModeCopy;
  frame.opacity = 64;
  for (int i = 4; i <= 31; ++i) {
    const uint32_t start = engine.platform.now();
    StretchRect(s.display, w / 2 - (3 * w / 2) / i, h / 2 - (3 * h / 2) / i, (3 * w) / i, (3 * h) / i, frame,
                0, 0, w, h);
    Brighten(frame.bitmap, 8 * i);
    DrawSurface(engine, frame, s.work, nullptr, 0, 0);
    engine.platform.present(ViewOf(s.work), PixelRect{0, 0, w, h});
    if (!FinishFrame(engine, start, step)) break;
  }
  frame.mode = mode;
  frame.opacity = opacity;
  FillSurface(s.display, 0xFFFFFF);
  FillSurface(s.work, 0xFFFFFF);
  FillSurface(s.background, 0xFFFFFF);
  if (!engine.window.destroyed) engine.platform.present(ViewOf(s.work), PixelRect{0, 0, w, h});
}

} // namespace

namespace {

constexpr CommandEntry kShakeCommands[] = {
    {"quake", CommandClass::RunOnly, "n,n", CmdQuake},
    {"quakex", CommandClass::RunOnly, "n,n", CmdQuakeX},
    {"quakey", CommandClass::RunOnly, "n,n", CmdQuakeY},
    {"yugami", CommandClass::RunOnly, "n", ZoomToWhite},
    {"flushout", CommandClass::RunOnly, "n", ZoomToWhite},
};

} // namespace

CommandTable ShakeCommands() { return kShakeCommands; }
