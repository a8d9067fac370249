// Cell animation in virtual time: the sequences of every loop mode, per-cell
// durations, cells and modes outside the picture's range, the show of each
// step, giving way to input, and spwait.
#include <gtest/gtest.h>

#include "core/wait_core.h"
#include "sprite_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

struct CellChange {
  uint32_t time;
  int32_t cell;
  bool operator==(const CellChange& o) const { return time == o.time && cell == o.cell; }
};
std::ostream& operator<<(std::ostream& out, const CellChange& c) { return out << c.time << ":" << c.cell; }

// Waits in 1-ms steps until the clock reaches `until`, noting every change of the cell.
std::vector<CellChange> Record(SpriteEngine& s, const Surface& picture, uint32_t until) {
  std::vector<CellChange> changes;
  int32_t last = picture.cell;
  while (s.now() < until) {
    TimedWait(*s.engine, 1);
    if (picture.cell != last) changes.push_back({s.now(), last = picture.cell});
  }
  return changes;
}

TEST(Animation, SequencesOfEveryLoopMode) {
  struct Case {
    const char* name;
    int32_t cells;
    int32_t interval;
    int32_t loopMode;
    std::vector<int32_t> durations;
    int32_t startCell;
    uint32_t until;
    std::vector<CellChange> expected;
  };
  // A step comes when more than the interval has passed since the last one.
  const Case cases[] = {
      {"wrap", 3, 100, kLoopWrap, {}, 0, 450, {{101, 1}, {202, 2}, {303, 0}, {404, 1}}},
      {"stop at the last cell", 3, 100, kLoopStop, {}, 0, 700, {{101, 1}, {202, 2}}},
      {"back and forth",
       3,
       100,
       kLoopBackAndForth,
       {},
       0,
       650,
       {{101, 1}, {202, 2}, {303, 1}, {404, 0}, {505, 1}, {606, 2}}},
      {"back and forth of two cells",
       2,
       10,
       kLoopBackAndForth,
       {},
       0,
       45,
       {{11, 1}, {22, 0}, {33, 1}, {44, 0}}},
      {"no animation", 3, 100, kLoopNone, {}, 0, 1000, {}},
      {"per-cell durations, wrapping",
       3,
       kPerCellSteps,
       kLoopWrap,
       {200, 50, 100},
       0,
       600,
       {{201, 1}, {252, 2}, {353, 0}, {554, 1}}},
      {"per-cell durations, back and forth",
       3,
       kPerCellSteps,
       kLoopBackAndForth,
       {30, 60, 90},
       0,
       280,
       {{31, 1}, {92, 2}, {183, 1}, {244, 0}, {275, 1}}},
      {"per-cell durations, stopping", 3, kPerCellSteps, kLoopStop, {5, 5, 5}, 0, 100, {{6, 1}, {12, 2}}},
      // Damaged or unusual states never leave the picture.
      {"unknown loop mode runs once", 3, 100, 7, {}, 0, 700, {{101, 1}, {202, 2}}},
      {"negative loop mode runs once", 3, 100, -2, {}, 0, 700, {{101, 1}, {202, 2}}},
      {"cell beyond the picture, wrap", 3, 100, kLoopWrap, {}, 7, 250, {{101, 0}, {202, 1}}},
      {"cell beyond the picture, back and forth",
       3,
       100,
       kLoopBackAndForth,
       {},
       7,
       350,
       {{101, 0}, {202, 1}, {303, 2}}},
      {"cell beyond the picture, stop", 3, 100, kLoopStop, {}, 9, 500, {{101, 2}}},
      {"negative cell", 3, 100, kLoopBackAndForth, {}, -4, 250, {{101, 0}, {202, 1}}},
      {"per-cell list shorter than the cells", 3, kPerCellSteps, kLoopStop, {50}, 0, 200, {{51, 1}, {52, 2}}},
      {"negative interval steps every millisecond",
       3,
       -5,
       kLoopWrap,
       {},
       0,
       4,
       {{1, 1}, {2, 2}, {3, 0}, {4, 1}}},
      {"one cell", 1, 10, kLoopWrap, {}, 0, 100, {}},
  };
  for (const Case& c : cases) {
    SpriteEngine s;
    std::vector<uint32_t> colours(static_cast<size_t>(c.cells), kRed);
    SpriteSlot& sprite = s.define(0, CellPicture(colours));
    Animate(sprite.surface, c.interval, c.loopMode, s.now(), c.durations);
    sprite.surface.cell = c.startCell;
    EXPECT_EQ(Record(s, sprite.surface, c.until), c.expected) << c.name;
  }
}

TEST(Animation, AStepIsShownWithACutOfItsArea) {
  SpriteEngine s;
  FillSurface(s.engine->screen.background, 0x101010);
  MarkDirty(*s.engine, 0, 0, 32, 24);
  SpriteSlot& sprite = s.define(3, CellPicture({kRed, kGreen, kBlue}), 4, 4);
  Animate(sprite.surface, 100, kLoopWrap, s.now());
  s.flush();
  ASSERT_EQ(s.shown(4, 4), kRed);
  // A change outside the sprite that nobody marked stays unshown.
  SetPixel(s.engine->screen.background, 20, 20, 0xFFFFFF);
  Record(s, sprite.surface, 101);
  EXPECT_EQ(s.shown(4, 4), kGreen);
  EXPECT_EQ(s.shown(5, 5), kGreen);
  EXPECT_EQ(s.shown(20, 20), 0x101010u);
  EXPECT_TRUE(IsEmpty(s.dirty()));
  // Changes pending elsewhere are shown with the step.
  SpriteSlot& other = s.define(9, Filled(2, 2, 0x123456), 10, 10);
  Record(s, sprite.surface, 202);
  EXPECT_EQ(s.shown(4, 4), kBlue);
  EXPECT_EQ(s.shown(10, 10), 0x123456u);
  (void)other;
}

TEST(Animation, StandingPicturesAnimateHiddenAndUndefinedSpritesDoNot) {
  SpriteEngine s;
  StandingPicture& right = s.engine->scene.standing[kStandingRight];
  right.tag.assign("r");
  right.surface = CellPicture({kRed, kGreen});
  right.x = 20;
  Animate(right.surface, 50, kLoopWrap, s.now());
  MarkPictureArea(*s.engine, right.surface, right.x, right.y);

  SpriteSlot& hidden = s.define(1, CellPicture({kRed, kGreen}), 0, 0, false);
  Animate(hidden.surface, 50, kLoopWrap, s.now());
  SpriteSlot& undefined = s.sprite(2);
  undefined.surface = CellPicture({kRed, kGreen});
  Animate(undefined.surface, 50, kLoopWrap, s.now());
  StandingPicture& left = s.engine->scene.standing[kStandingLeft]; // no tag
  left.surface = CellPicture({kRed, kGreen});
  Animate(left.surface, 50, kLoopWrap, s.now());

  EXPECT_EQ(Record(s, right.surface, 110), (std::vector<CellChange>{{51, 1}, {102, 0}}));
  EXPECT_EQ(s.shown(20, 0), kRed);
  EXPECT_EQ(hidden.surface.cell, 0);
  EXPECT_EQ(undefined.surface.cell, 0);
  EXPECT_EQ(left.surface.cell, 0);

  // Shown again, the sprite takes up its animation.
  s.run("vsp 1, 1\n");
  const uint32_t shownAt = s.now();
  Record(s, hidden.surface, shownAt + 1);
  EXPECT_EQ(hidden.surface.cell, 1); // its step time lies long past
}

TEST(Animation, ALongWaitStepsOnTime) {
  SpriteEngine s;
  SpriteSlot& sprite = s.define(0, CellPicture({kRed, kGreen, kBlue}));
  Animate(sprite.surface, 100, kLoopWrap, s.now());
  TimedWait(*s.engine, 350);
  EXPECT_EQ(sprite.surface.cell, 0);
  EXPECT_EQ(sprite.surface.stepTime, 303u); // steps at 101, 202, 303, not at the wait's coarser beat
}

TEST(Animation, GivesWayToPendingInput) {
  SpriteEngine s;
  SpriteSlot& a = s.define(0, CellPicture({kRed, kGreen}));
  SpriteSlot& b = s.define(200, CellPicture({kRed, kGreen}), 10, 0);
  Animate(a.surface, 10, kLoopWrap, s.now());
  Animate(b.surface, 10, kLoopWrap, s.now());
  s.flush();
  s.platform.sleep(11);

  s.engine->messages.post(Message{MsgId::MouseMove, 3, 3, 0});
  AnimationTick(*s.engine);
  EXPECT_EQ(a.surface.cell, 0);
  EXPECT_EQ(b.surface.cell, 0);
  EXPECT_EQ(AnimationIdleMs(*s.engine), 0u); // still due
  Message m;
  ASSERT_TRUE(s.engine->messages.take(m));

  // The timer's message is no input.
  s.engine->messages.post(Message{MsgId::Timer, 0, 0, 1});
  AnimationTick(*s.engine);
  EXPECT_EQ(a.surface.cell, 1);
  EXPECT_EQ(b.surface.cell, 1);
  EXPECT_EQ(s.shown(10, 0), kGreen);

  // Input still held by the backend counts as well.
  std::vector<InputEvent> events(1);
  events[0].time = s.now() + 11;
  events[0].kind = InputKind::Click;
  s.platform.setInput(events);
  s.platform.sleep(11);
  AnimationTick(*s.engine);
  EXPECT_EQ(a.surface.cell, 1);
  while (PumpEvents(*s.engine)) {  // one message at a time: the click is three
  }
  AnimationTick(*s.engine);
  EXPECT_EQ(a.surface.cell, 0);
}

TEST(Animation, TheScheduleFollowsChangesOfTheLayers) {
  SpriteEngine s;
  AnimationTick(*s.engine);
  EXPECT_EQ(AnimationIdleMs(*s.engine), UINT32_MAX); // nothing animates

  // A picture set up elsewhere is found through the area its change marks.
  SpriteSlot& sprite = s.define(40, CellPicture({kRed, kGreen}));
  Animate(sprite.surface, 30, kLoopWrap, s.now());
  AnimationTick(*s.engine);
  EXPECT_EQ(AnimationIdleMs(*s.engine), 31u);
  s.platform.sleep(30);
  AnimationTick(*s.engine);
  EXPECT_EQ(sprite.surface.cell, 0);
  EXPECT_EQ(AnimationIdleMs(*s.engine), 1u);
  s.platform.sleep(1);
  AnimationTick(*s.engine);
  EXPECT_EQ(sprite.surface.cell, 1);
  EXPECT_EQ(AnimationIdleMs(*s.engine), 31u);

  // cell restarts the step time; a stopped animation is no longer scheduled.
  s.platform.sleep(20);
  s.run("cell 40, 0\n");
  AnimationTick(*s.engine);
  EXPECT_EQ(AnimationIdleMs(*s.engine), 31u - (s.now() - sprite.surface.stepTime));
  sprite.surface.loopMode = kLoopStop;
  sprite.surface.cell = 1;
  RescheduleAnimation(*s.engine);
  AnimationTick(*s.engine);
  EXPECT_EQ(AnimationIdleMs(*s.engine), UINT32_MAX);

  // A game reset forgets the schedule with the sprites.
  sprite.surface.loopMode = kLoopWrap;
  RescheduleAnimation(*s.engine);
  AnimationTick(*s.engine);
  ResetSceneDefaults(*s.engine);
  AnimationTick(*s.engine);
  EXPECT_EQ(AnimationIdleMs(*s.engine), UINT32_MAX);
}

struct SpwaitCase {
  const char* name;
  int32_t interval;
  int32_t loopMode;
  std::vector<int32_t> durations;
  int32_t startCell;
  uint32_t returnsAt;
  int32_t cellAtReturn;
  int32_t cellAfterNextTick;
};

TEST(Spwait, WaitsForOneRunOfTheAnimation) {
  const SpwaitCase cases[] = {
      // Runs to the last cell, holds it for one interval, then goes on at once.
      {"wrap", 100, kLoopWrap, {}, 0, 302, 2, 0},
      {"wrap from a later cell", 100, kLoopWrap, {}, 1, 201, 2, 0},
      // Waits one more interval at the last cell; the animation stays there.
      {"stop", 100, kLoopStop, {}, 0, 302, 2, 2},
      {"stop, already at the end", 100, kLoopStop, {}, 2, 101, 2, 2},
      // Out to the last cell and back to the first, held, then on to cell 1.
      {"back and forth", 100, kLoopBackAndForth, {}, 0, 504, 0, 1},
      // Per-cell durations: the hold is the duration of the cell reached.
      {"per-cell wrap", kPerCellSteps, kLoopWrap, {200, 50, 70}, 0, 322, 2, 0},
      {"per-cell stop", kPerCellSteps, kLoopStop, {20, 30, 400}, 0, 452, 2, 2},
  };
  for (const SpwaitCase& c : cases) {
    SpriteEngine s;
    SpriteSlot& sprite = s.define(1, CellPicture({kRed, kGreen, kBlue}));
    Animate(sprite.surface, c.interval, c.loopMode, s.now(), c.durations);
    sprite.surface.cell = c.startCell;
    SpriteWait(*s.engine, 1);
    EXPECT_EQ(s.now(), c.returnsAt) << c.name;
    EXPECT_EQ(sprite.surface.cell, c.cellAtReturn) << c.name;
    EXPECT_EQ(sprite.surface.stepInterval, c.interval) << c.name; // put back
    s.platform.sleep(1);
    AnimationTick(*s.engine);
    EXPECT_EQ(sprite.surface.cell, c.cellAfterNextTick) << c.name;
  }
}

TEST(Spwait, ReturnsAtOnceForASpriteThatCannotStep) {
  struct Case {
    const char* name;
    int number;
    void (*prepare)(SpriteSlot&);
  };
  const Case cases[] = {
      {"undefined", 2, [](SpriteSlot&) {}},
      {"number beyond the table", 256, [](SpriteSlot&) {}},
      {"negative number", -1, [](SpriteSlot&) {}},
      {"hidden", 1, [](SpriteSlot& s) { s.visible = 0; }},
      {"one cell", 1, [](SpriteSlot& s) { s.surface.cellCount = 1; }},
      {"loop mode 3", 1, [](SpriteSlot& s) { Animate(s.surface, 100, kLoopNone, 0); }},
      {"interval that means never", 1, [](SpriteSlot& s) { s.surface.stepInterval = kNeverStep; }},
  };
  for (const Case& c : cases) {
    SpriteEngine s;
    SpriteSlot& sprite = s.define(1, CellPicture({kRed, kGreen, kBlue}));
    Animate(sprite.surface, 100, kLoopWrap, s.now());
    c.prepare(sprite);
    SpriteWait(*s.engine, c.number);
    EXPECT_EQ(s.now(), 0u) << c.name;
  }
}

TEST(Spwait, IsTheCommandAndEndsWhenTheWindowCloses) {
  GameFolder game;
  SpriteEngine s;
  s.engine->life.gameFolder = game.path();
  SpriteSlot& sprite = s.define(7, CellPicture({kRed, kGreen, kBlue}));
  Animate(sprite.surface, 100, kLoopWrap, s.now());
  s.run("spwait 7\n");
  EXPECT_GE(s.now(), 302u);
  EXPECT_LE(s.now(), 305u); // the interpreter's own steps take 10 microseconds each

  std::vector<InputEvent> events(1);
  events[0].time = s.now() + 150;
  events[0].kind = InputKind::Close;
  s.platform.setInput(events);
  const uint32_t start = s.now();
  SpriteWait(*s.engine, 7);
  EXPECT_TRUE(s.engine->window.destroyed);
  EXPECT_LE(s.now(), start + 152);
}

} // namespace
