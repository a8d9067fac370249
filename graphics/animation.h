#pragma once
// Cell animation of sprites and standing pictures. The waits call
// AnimationTick once per pass; it steps every picture whose time has come and
// shows the steps with a cut. A schedule remembers when the next step is due,
// so that a tick with nothing due costs a clock read and a compare.
#include <cstdint>

#include "graphics/surface.h"

struct Engine;

struct AnimationSchedule {
  // The pictures may have changed since the schedule was made: the next tick
  // looks at all of them. Every MarkDirty sets it, as every change of a layer marks its area.
  bool stale = true;
  bool anyAnimated = false; // some picture will step; nextDue is when the first does
  uint32_t nextDue = 0;
};

// Steps animated sprites (defined and visible, 0 to 255) and standing pictures
// (left, centre, right, with a tag) whose step time has passed, marks their
// areas dirty, then composes the dirty region and shows it with a cut. Gives
// way, before any step, when input other than the timer is pending: the
// pictures are stepped by the next tick. Allocates nothing.
void AnimationTick(Engine& engine);
// Milliseconds from now until the next tick has something to do (0: at once;
// UINT32_MAX: nothing animates). Waits sleep no longer than this.
uint32_t AnimationIdleMs(Engine& engine);
// Tells the next tick to look at every picture again; for changes of the
// animation fields that mark nothing dirty.
void RescheduleAnimation(Engine& engine);

// The effective loop mode: 0 wrap, 1 stop at the last cell, 2 back and forth,
// 3 none. A mode outside 0-3 runs through its cells once and stops at the last,
// as mode 1 does, so that no step leaves the picture.
int32_t EffectiveLoopMode(const Surface& surface);
// Milliseconds after its step time that the picture steps next (the step
// interval, or the per-cell duration of the current cell), or -1 when it never
// steps: one cell, loop mode 3, the interval that means never, or mode 1 at its last cell.
int64_t StepDelay(const Surface& surface);
// One animation step of the cell by the loop mode; returns whether the cell
// changed. A cell outside the picture goes to the last cell in mode 1 and to
// cell 0 otherwise.
bool StepCell(Surface& surface);
// Sets the step time so that the next tick steps the picture.
void MakeStepDue(Surface& surface, uint32_t now);
