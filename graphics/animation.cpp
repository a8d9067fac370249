#include "graphics/animation.h"

#include <algorithm>
#include <climits>

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "graphics/sprites.h"
#include "platform/clock_order.h"

namespace {

// The duration of the current cell in the per-cell list; a cell outside the
// list has none and steps at once.
int64_t CellDuration(const Surface& s) {
  if (s.cell < 0 || s.cell >= s.cellCount || static_cast<size_t>(s.cell) >= s.cellDurations.size()) return 0;
  return s.cellDurations[static_cast<size_t>(s.cell)];
}

struct TickPass {
  Engine& engine;
  uint32_t now;
  bool checkedInput = false;
  bool stepped = false;
  bool anyAnimated = false;
  uint32_t soonest = UINT32_MAX; // ms from now to the first step still to come

  // Steps the picture when it is due and notes when it steps next; false
  // when input is pending and the tick must give way.
  bool visit(Surface& s, int32_t x, int32_t y) {
    int64_t delay = StepDelay(s);
    if (delay < 0) return true;
    uint32_t elapsed = now - s.stepTime;
    if (elapsed > delay) {
      // Input comes first. The queue is filled from the backend once; within
      // one tick nothing else adds to it, so one look serves every picture.
      if (!checkedInput) {
        checkedInput = true;
        CollectEvents(engine);
        if (MessagePending(engine)) return false;
      }
      if (!StepCell(s)) return true;
      MarkPictureArea(engine, s, x, y);
      s.stepTime = now;
      stepped = true;
      delay = StepDelay(s);
      if (delay < 0) return true;
      elapsed = 0;
    }
    anyAnimated = true;
    soonest = std::min<uint32_t>(soonest, static_cast<uint32_t>(delay - elapsed + 1));
    return true;
  }
};

} // namespace

int32_t EffectiveLoopMode(const Surface& s) {
  return s.loopMode >= kLoopWrap && s.loopMode <= kLoopNone ? s.loopMode : kLoopStop;
}

int64_t StepDelay(const Surface& s) {
  if (s.cellCount <= 1 || s.stepInterval == kNeverStep) return -1;
  const int32_t loop = EffectiveLoopMode(s);
  if (loop == kLoopNone) return -1;
  if (loop == kLoopStop && s.cell == s.cellCount - 1) return -1;
  const int64_t delay = s.stepInterval == kPerCellSteps ? CellDuration(s) : s.stepInterval;
  return std::max<int64_t>(delay, 0);
}

bool StepCell(Surface& s) {
  const int32_t count = s.cellCount, old = s.cell;
  if (count <= 1) return false;
  const int32_t loop = EffectiveLoopMode(s);
  if (old < 0 || old >= count) {
    s.cell = loop == kLoopStop ? count - 1 : 0;
    return true;
  }
  // Only back-and-forth runs turn round; the other modes always count up.
  const int32_t dir = loop == kLoopBackAndForth && s.stepDirection < 0 ? -1 : 1;
  const int32_t next = old + dir;
  if (next >= 0 && next < count) {
    s.cell = next;
  } else if (loop == kLoopBackAndForth) {
    s.stepDirection = -dir;
    s.cell = old - dir;
  } else if (loop == kLoopStop) {
    s.cell = count - 1;
  } else {
    s.cell = 0;
  }
  return s.cell != old;
}

void MakeStepDue(Surface& s, uint32_t now) {
  const int64_t delay = StepDelay(s);
  s.stepTime = now - static_cast<uint32_t>(std::max<int64_t>(delay, 0)) - 1;
}

void AnimationTick(Engine& engine) {
  AnimationSchedule& a = engine.scene.animation;
  const uint32_t now = engine.platform.now();
  if (!a.stale && !(a.anyAnimated && ClockReached(now, a.nextDue))) return;

  TickPass pass{engine, now};
  Scene& scene = engine.scene;
  for (SpriteSlot& sprite : scene.sprites) {
    if (sprite.tag.size == 0 || !sprite.visible) continue;
    // Giving way happens before the first step, so nothing stepped is left unshown.
    if (!pass.visit(sprite.surface, sprite.x, sprite.y)) return;
  }
  for (StandingPicture& picture : scene.standing)
    if (picture.tag.size > 0 && !pass.visit(picture.surface, picture.x, picture.y)) return;
  // The steps above marked areas dirty, which the schedule made here already counts.
  a.stale = false;
  a.anyAnimated = pass.anyAnimated;
  a.nextDue = now + pass.soonest;
  if (!pass.stepped || IsEmpty(engine.screen.dirtyRect)) return;
  const ScreenRect rect = engine.screen.dirtyRect;
  Compose(engine, &rect);
  RunEffect(engine, 1, 0, {}, &rect);
}

uint32_t AnimationIdleMs(Engine& engine) {
  const AnimationSchedule& a = engine.scene.animation;
  if (a.stale) return 0;
  if (!a.anyAnimated) return UINT32_MAX;
  const uint32_t now = engine.platform.now();
  return ClockReached(now, a.nextDue) ? 0 : a.nextDue - now;
}

void RescheduleAnimation(Engine& engine) { engine.scene.animation.stale = true; }
