// The headless backend: virtual clock, scripted events, the idle limit, box
// answers and the window picture behind screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/png_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_picture.h"

namespace {

// Both output streams are null so that tests print nothing. The default idle limit is one minute
// of virtual time, and tests of the limit pass a short one.
HeadlessOptions Quiet(uint32_t idleLimitMs = 60000) {
  HeadlessOptions o;
  o.idleLimitMs = idleLimitMs;
  o.boxLog = nullptr;
  o.diagnostics = nullptr;
  return o;
}

std::vector<InputEvent> Events(const std::string& text) {
  std::vector<InputEvent> events;
  std::string error;
  // A script that does not parse marks the test as failed but does not stop it, since a helper
  // that returns a value cannot use the ASSERT macros.
  EXPECT_TRUE(ParseInputScript(text, events, error)) << error;
  return events;
}

// Polls once and empties the queue into a list. Polling does not advance the virtual clock, so a
// test can look at any moment without shifting later events.
std::vector<Message> Drain(HeadlessPlatform& p) {
  MessageQueue q;
  p.pollEvents(q);
  std::vector<Message> out;
  Message m;
  while (q.take(m)) out.push_back(m);
  return out;
}

// Reduces messages to their kinds, for tests where the order matters and the coordinates or
// parameters are checked elsewhere.
std::vector<MsgId> Ids(const std::vector<Message>& messages) {
  std::vector<MsgId> ids;
  for (const Message& m : messages) ids.push_back(m.id);
  return ids;
}

// Sleeps 1 ms at a time until a message arrives; returns the clock then (or fails at limit).
uint32_t SleepUntilMessage(HeadlessPlatform& p, std::vector<Message>& got, uint32_t limit = 1000000) {
  // The steps of 1 ms make the returned time exact to the millisecond: a longer sleep would
  // deliver the event late and report the end of that sleep.
  while (p.now() < limit) {
    p.sleep(1);
    got = Drain(p);
    if (!got.empty()) return p.now();
  }
  ADD_FAILURE() << "no message before " << limit;
  return p.now();
}

TEST(HeadlessClock, AdvancesOnlyWhenTheEngineSleepsOrYields) {
  HeadlessPlatform p(Quiet());
  EXPECT_EQ(p.now(), 0u);
  // Real time passes here, yet the virtual clock must stay at 0. This is what makes headless runs
  // repeatable.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(p.now(), 0u);
  p.sleep(10);
  EXPECT_EQ(p.now(), 10u);
  // A zero sleep (a polling loop's) costs one millisecond.
  p.sleep(0);
  EXPECT_EQ(p.now(), 11u);
  p.sleep(10000);
  EXPECT_EQ(p.now(), 10011u);
  MessageQueue q;
  p.pollEvents(q);
  EXPECT_EQ(p.now(), 10011u);
}

TEST(HeadlessClock, AStatementCostsTenMicroseconds) {
  HeadlessPlatform p(Quiet());
  p.sleep(5);
  // The microseconds add up: 99 statements are not yet a millisecond, 100 are.
  for (int i = 0; i < 99; ++i) p.yieldStatement();
  EXPECT_EQ(p.now(), 5u);
  p.yieldStatement();
  EXPECT_EQ(p.now(), 6u);
  for (int i = 0; i < 1000; ++i) p.yieldStatement();
  // The clock stands at exactly 16 ms here. Fifty statements make it 16.5, the sleep of 3 makes it
  // 19.5 and it shows 19. After 49 more statements it is at 19.99, and the last one completes 20.
  EXPECT_EQ(p.now(), 16u);
  // A sleep after a part of a millisecond adds its whole time.
  for (int i = 0; i < 50; ++i) p.yieldStatement();
  p.sleep(3);
  EXPECT_EQ(p.now(), 19u);
  for (int i = 0; i < 49; ++i) p.yieldStatement();
  EXPECT_EQ(p.now(), 19u);
  p.yieldStatement();
  EXPECT_EQ(p.now(), 20u);
}

// Only lower bounds are checked, because a real sleep may last longer than asked on a busy
// machine.
TEST(HeadlessClock, RealtimeFollowsTheWallClock) {
  HeadlessOptions o = Quiet();
  o.realtime = true;
  HeadlessPlatform p(o);
  const uint32_t start = p.now();
  p.sleep(30);
  EXPECT_GE(p.now() - start, 30u);
  const uint32_t before = p.now();
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_GE(p.now() - before, 25u);
}

TEST(HeadlessEvents, TimedEventsFireWhenTheClockReachesThem) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("100 click 10 20\n+50 key a\n"));
  p.sleep(99);
  EXPECT_TRUE(Drain(p).empty());
  p.sleep(1);
  std::vector<Message> got = Drain(p);
  // One click line turns into three messages, and the move comes first so that the cursor is
  // already in place when the button goes down.
  ASSERT_EQ(Ids(got), (std::vector<MsgId>{MsgId::MouseMove, MsgId::LButtonDown, MsgId::LButtonUp}));
  for (const Message& m : got) {
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 20);
  }
  // +50 counts from when the previous event fired.
  p.sleep(49);
  EXPECT_TRUE(Drain(p).empty());
  p.sleep(1);
  EXPECT_EQ(Ids(Drain(p)), (std::vector<MsgId>{MsgId::KeyDown, MsgId::Char, MsgId::KeyUp}));
  EXPECT_EQ(p.eventsLeft(), 0u);
}

// The clock keeps parts of a millisecond, and event times are compared with that finer value, not
// with the whole number now() returns.
TEST(HeadlessEvents, StatementsAloneBringTimedEventsAtTheirMicrosecond) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("2 move 1 1\nwait move 2 2\n+1 move 3 3\n"));
  // A script that never waits still receives its timed input: 2 ms are 200 statements.
  for (int i = 0; i < 199; ++i) p.yieldStatement();
  EXPECT_TRUE(Drain(p).empty());
  p.yieldStatement();
  std::vector<Message> got = Drain(p);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 1);
  // The wait event fires at 2.5 ms; "+1" counts a whole millisecond from there,
  // not from the millisecond the clock shows.
  for (int i = 0; i < 50; ++i) p.yieldStatement();
  p.playerWaitBegins();
  got = Drain(p);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 2);
  // The wait event fired at 2.5 ms, so the next one is due at 3.5. After 99 statements the time is
  // 3.49: the clock already shows 3 but nothing may arrive, and the hundredth statement brings it.
  for (int i = 0; i < 99; ++i) p.yieldStatement();
  EXPECT_EQ(p.now(), 3u);
  EXPECT_TRUE(Drain(p).empty());
  p.yieldStatement();
  got = Drain(p);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 3);
  p.playerWaitEnds();
}

TEST(HeadlessEvents, RelativeTimeCountsFromTheFiringNotFromTheLine) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("5 move 1 1\n+10 move 2 2\n"));
  p.sleep(30);  // one long sleep: the first event fires at 30, not 5
  std::vector<Message> got = Drain(p);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 1);
  std::vector<Message> next;
  // The relative event is due 10 ms after the first one fired, at 30 + 10 = 40, and not at 5 + 10
  // = 15.
  EXPECT_EQ(SleepUntilMessage(p, next), 40u);
  EXPECT_EQ(next[0].x, 2);
}

// The script is a queue, and only its front event can fire. The second line is overdue at 150 but
// stays behind the first, so both arrive together at 200.
TEST(HeadlessEvents, EventsFireInTheOrderOfTheFile) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("200 post 1\n100 post 2\n"));
  p.sleep(150);
  EXPECT_TRUE(Drain(p).empty());  // the earlier time waits for the line before it
  p.sleep(50);
  std::vector<Message> got = Drain(p);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].param, 1);
  EXPECT_EQ(got[1].param, 2);
}

TEST(HeadlessEvents, EachEventBecomesItsMessages) {
  struct Case {
    const char* line;
    std::vector<Message> messages;
  };
  // A key with a character gives three messages and an arrow key only two. Letters use the capital
  // as key code and the small letter as character. "ctrl on" sends no release, and answer and text
  // lines send nothing because boxes and input dialogs take them directly.
  const Case cases[] = {
      {"0 move 7 8", {{MsgId::MouseMove, 7, 8, 0}}},
      {"0 rclick 3 4", {{MsgId::MouseMove, 3, 4, 0}, {MsgId::RButtonDown, 3, 4, 0}, {MsgId::RButtonUp, 3, 4, 0}}},
      {"0 down 5 6", {{MsgId::MouseMove, 5, 6, 0}, {MsgId::LButtonDown, 5, 6, 0}}},
      {"0 up 5 6", {{MsgId::MouseMove, 5, 6, 0}, {MsgId::LButtonUp, 5, 6, 0}}},
      {"0 wheel -240", {{MsgId::MouseWheel, 0, 0, -240}}},
      {"0 key space", {{MsgId::KeyDown, 0, 0, kKeySpace}, {MsgId::Char, 0, 0, ' '}, {MsgId::KeyUp, 0, 0, kKeySpace}}},
      {"0 key enter", {{MsgId::KeyDown, 0, 0, kKeyEnter}, {MsgId::Char, 0, 0, 13}, {MsgId::KeyUp, 0, 0, kKeyEnter}}},
      {"0 key escape", {{MsgId::KeyDown, 0, 0, kKeyEscape}, {MsgId::Char, 0, 0, 27}, {MsgId::KeyUp, 0, 0, kKeyEscape}}},
      {"0 key q", {{MsgId::KeyDown, 0, 0, 'Q'}, {MsgId::Char, 0, 0, 'q'}, {MsgId::KeyUp, 0, 0, 'Q'}}},
      {"0 key up", {{MsgId::KeyDown, 0, 0, kKeyUp}, {MsgId::KeyUp, 0, 0, kKeyUp}}},
      {"0 ctrl on", {{MsgId::KeyDown, 0, 0, kKeyControl}}},
      {"0 menu 40004", {{MsgId::Command, 0, 0, 40004}}},
      {"0 post 1034", {{MsgId::User, 0, 0, 1034}}},
      {"0 close", {{MsgId::Close, 0, 0, 0}}},
      {"0 answer no", {}},
      {"0 text \"x\"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessPlatform p(Quiet());
    p.setInput(Events(c.line));
    // Even an event at time 0 needs the clock to move before it is looked at, and the shortest
    // sleep does that.
    p.sleep(0);
    std::vector<Message> got = Drain(p);
    ASSERT_EQ(got.size(), c.messages.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.messages[i].id) << i;
      EXPECT_EQ(got[i].x, c.messages[i].x) << i;
      EXPECT_EQ(got[i].y, c.messages[i].y) << i;
      EXPECT_EQ(got[i].param, c.messages[i].param) << i;
    }
  }
}

// The queue is never polled here: key, button and cursor state change when an event fires, not
// when its message is read.
TEST(HeadlessEvents, KeyAndButtonStateFollowTheEvents) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("10 ctrl on\n10 down 40 50\n20 up 41 51\n20 ctrl off\n"));
  EXPECT_FALSE(p.keyDown(kKeyControl));
  p.sleep(10);
  EXPECT_TRUE(p.keyDown(kKeyControl));
  EXPECT_TRUE(p.keyDown(Platform::kMouseLeft));
  int x = 0, y = 0;
  p.cursorPosition(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  p.sleep(10);
  EXPECT_FALSE(p.keyDown(kKeyControl));
  EXPECT_FALSE(p.keyDown(Platform::kMouseLeft));
  p.cursorPosition(x, y);
  EXPECT_EQ(x, 41);
}

// One begun wait releases one wait event. Time spent before the wait, inside it or after it does
// not release the next; only another begin does.
TEST(HeadlessEvents, WaitEventsFireOnlyWhenAPlayerWaitBegins) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("wait click 1 1\nwait click 2 2\n"));
  p.sleep(100000);
  EXPECT_TRUE(Drain(p).empty());
  p.playerWaitBegins();
  std::vector<Message> got = Drain(p);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].x, 1);
  // The second needs a wait begun after the first fired.
  p.sleep(500);
  EXPECT_TRUE(Drain(p).empty());
  p.playerWaitEnds();
  p.sleep(500);
  EXPECT_TRUE(Drain(p).empty());
  p.playerWaitBegins();
  got = Drain(p);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].x, 2);
  p.playerWaitEnds();
}

// Beginning a wait first fires the timed events that are due, then the wait event behind them. The
// first MouseMove in the expected list is from the move line, the second belongs to the click.
TEST(HeadlessEvents, ATimedEventDueAsAWaitBeginsHappensBeforeTheWait) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("0 move 5 5\nwait click 6 6\n"));
  // The move is due from the start but nothing has looked at the events yet.
  p.playerWaitBegins();
  // Both fire: the move before the wait, the click at the wait.
  EXPECT_EQ(Ids(Drain(p)), (std::vector<MsgId>{MsgId::MouseMove, MsgId::MouseMove, MsgId::LButtonDown,
                                               MsgId::LButtonUp}));
}

TEST(HeadlessEvents, TimedEventsAfterAWaitEventCountFromIt) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("wait key space\n+300 key enter\n"));
  p.sleep(1000);
  p.playerWaitBegins();
  // The wait event fires at the moment the wait begins, here at 1000, so the enter key is due at
  // 1300. The second of sleep before the wait must not count.
  const uint32_t fired = p.now();
  EXPECT_EQ(Drain(p).size(), 3u);
  std::vector<Message> got;
  EXPECT_EQ(SleepUntilMessage(p, got), fired + 300);
  EXPECT_EQ(got[0].param, kKeyEnter);
}

// Waits 1 ms at a time inside a player wait until the idle message; returns when it came.
uint32_t IdleQuitTime(HeadlessPlatform& p, uint32_t limit = 1000000) {
  // Messages other than the idle one are thrown away. If the limit passes first the result is 0,
  // which no caller expects, so a missing idle message fails the test.
  while (p.now() < limit) {
    p.sleep(1);
    for (const Message& m : Drain(p))
      if (m.id == MsgId::IdleQuit) return p.now();
  }
  return 0;
}

TEST(HeadlessIdle, AWaitWithNoInputLeftEndsAfterTheLimit) {
  HeadlessPlatform p(Quiet(60000));
  p.sleep(1234);
  p.playerWaitBegins();
  // The idle time starts with the wait and not with the run, so the 1234 ms slept before it are
  // added on top.
  EXPECT_EQ(IdleQuitTime(p), 1234u + 60000u);
  // Reported once.
  p.sleep(100000);
  EXPECT_TRUE(Drain(p).empty());
}

TEST(HeadlessIdle, TheLimitIsTheOption) {
  HeadlessPlatform p(Quiet(250));
  p.playerWaitBegins();
  EXPECT_EQ(IdleQuitTime(p), 250u);
}

TEST(HeadlessIdle, NoIdleOutsideAPlayerWait) {
  HeadlessPlatform p(Quiet(100));
  // This sleeps 500 ms in all, five times the limit, but no wait is open and so nothing may be
  // reported.
  for (int i = 0; i < 50; ++i) p.sleep(10);
  EXPECT_TRUE(Drain(p).empty());
  // A wait that ended does not count either.
  p.playerWaitBegins();
  // Half of the limit passes inside the wait. The rest of the time comes after its end and must
  // not complete the count.
  p.sleep(50);
  p.playerWaitEnds();
  p.sleep(1000);
  EXPECT_TRUE(Drain(p).empty());
}

TEST(HeadlessIdle, APendingTimedEventKeepsTheRunAlive) {
  HeadlessPlatform p(Quiet(1000));
  p.setInput(Events("5000 move 1 1\n"));
  p.playerWaitBegins();
  // Idle counts from the last event: 5000 + 1000.
  uint32_t t = 0;
  // The limit of 1000 is passed long before the move at 5000, but a timed event still to come must
  // hold the idle message back. Once it has fired, nothing is left and the count runs from there.
  while (p.now() < 100000) {
    p.sleep(1);
    bool idle = false;
    for (const Message& m : Drain(p)) idle |= m.id == MsgId::IdleQuit;
    if (idle) {
      t = p.now();
      break;
    }
  }
  EXPECT_EQ(t, 6000u);
}

// Only an event that can still arrive during the current wait may delay the idle message. The
// click fires at time 0, so the limit ends at 2000 with the key still in the script.
TEST(HeadlessIdle, AWaitEventThatCannotFireDuringThisWaitDoesNotKeepItAlive) {
  // The click goes to the first wait; the key needs another wait, which never
  // begins because the engine stays in this one.
  HeadlessPlatform p(Quiet(2000));
  p.setInput(Events("wait click 1 1\nwait key a\n"));
  p.playerWaitBegins();
  EXPECT_EQ(Drain(p).size(), 3u);
  EXPECT_EQ(IdleQuitTime(p), 2000u);
  EXPECT_EQ(p.eventsLeft(), 1u);
}

// Waits can nest, and both the begin and the end of an inner one restart the count. At 1200 the
// outer wait is already older than the limit, but the inner one has lasted only 600. After it
// closes, the full limit runs again to 1200 + 1000 = 2200.
TEST(HeadlessIdle, AnInnerWaitThatEndsRestartsTheOuterWaitsIdleTime) {
  HeadlessPlatform p(Quiet(1000));
  p.playerWaitBegins();  // a click wait
  p.sleep(600);
  p.playerWaitBegins();  // a menu opened from it
  p.sleep(600);
  EXPECT_TRUE(Drain(p).empty());
  p.playerWaitEnds();  // the menu closes at 1200
  EXPECT_EQ(IdleQuitTime(p), 2200u);
}

TEST(HeadlessIdle, TheLimitIsMeasuredFromWithinAMillisecond) {
  // The wait begins 0.5 ms into the run: its idle limit of 2 ms ends at 2.5 ms, not at 2.
  HeadlessPlatform p(Quiet(2));
  for (int i = 0; i < 50; ++i) p.yieldStatement();
  p.playerWaitBegins();
  int statements = 0;
  bool idle = false;
  // 200 statements are the whole 2 ms from the wait's beginning. Counting from the whole
  // millisecond shown at that point, which is 0, would end after 150. The cap of 1000 only keeps a
  // missing message from looping forever.
  while (!idle && statements < 1000) {
    p.yieldStatement();
    ++statements;
    for (const Message& m : Drain(p)) idle |= m.id == MsgId::IdleQuit;
  }
  EXPECT_TRUE(idle);
  EXPECT_EQ(statements, 200);
}

TEST(HeadlessIdle, RealtimeRunsUseTheWallClock) {
  HeadlessOptions o = Quiet(40);
  o.realtime = true;
  HeadlessPlatform p(o);
  // Taken before the wait begins, so that this measure can only be the longer one.
  const auto start = std::chrono::steady_clock::now();
  p.playerWaitBegins();
  bool idle = false;
  // The 30 seconds only stop the test from hanging when no idle message comes. The real check is
  // the lower bound of 40 ms at the end.
  while (!idle && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    p.sleep(5);
    for (const Message& m : Drain(p)) idle |= m.id == MsgId::IdleQuit;
  }
  EXPECT_TRUE(idle);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

// A box looks for an answer among the fired events first and then takes the next one from the
// script ahead of its time. An OK box always returns Ok and leaves a "no" for the yes/no box that
// follows, but it does use up an "ok".
TEST(HeadlessBoxes, OkBoxesAreAnsweredOkAndYesNoBoxesTakeTheNextAnswer) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("0 answer no\n1000 answer ok\n2000 answer no\n3000 answer yes\n"));
  p.sleep(0);  // "no" has fired
  EXPECT_EQ(p.messageBox("c", "ok box", BoxButtons::Ok, BoxIcon::None), BoxAnswer::Ok);  // keeps the "no"
  EXPECT_EQ(p.messageBox("c", "q1", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::No);
  // Not fired yet: the next answer of the file is taken. An "ok" answers an OK box.
  EXPECT_EQ(p.messageBox("c", "ok box", BoxButtons::Ok, BoxIcon::None), BoxAnswer::Ok);
  // The "ok" at 1000 went to the box before, so this one takes the "no" at 2000 and the next one
  // the "yes" at 3000, although the clock has hardly moved.
  EXPECT_EQ(p.messageBox("c", "q2", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::No);
  EXPECT_EQ(p.messageBox("c", "q3", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::Yes);
  // No answer left: Yes.
  EXPECT_EQ(p.messageBox("c", "q4", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::Yes);
  // Answers taken early are gone from the script, so they cannot fire a second time when the clock
  // reaches them.
  EXPECT_EQ(p.eventsLeft(), 0u);
  ASSERT_EQ(p.boxes().size(), 6u);
  EXPECT_EQ(p.boxes()[1].text, "q1");
  EXPECT_EQ(p.boxes()[1].answer, BoxAnswer::No);
  EXPECT_EQ(p.boxes()[1].buttons, BoxButtons::YesNo);
}

// Answers written as wait events can be taken by a box as well, without a player wait having
// begun.
TEST(HeadlessBoxes, AYesNoBoxTakesAnOkAnswerAsYes) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("wait answer ok\nwait answer no\n"));
  EXPECT_EQ(p.messageBox("c", "q", BoxButtons::YesNo, BoxIcon::None), BoxAnswer::Yes);
  EXPECT_EQ(p.messageBox("c", "q", BoxButtons::YesNo, BoxIcon::None), BoxAnswer::No);
}

TEST(HeadlessBoxes, EveryBoxIsALineOnTheBoxLog) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  HeadlessOptions o = Quiet();
  o.boxLog = log;
  HeadlessPlatform p(o);
  p.messageBox(Sjis("エラー"), Sjis("一行目\n二行目"), BoxButtons::Ok, BoxIcon::Error);
  p.messageBox("Q", "yes\tor no?", BoxButtons::YesNo, BoxIcon::Question);
  std::rewind(log);
  char buffer[512] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, log);
  std::fclose(log);
  // The texts go in as CP932 and come out as UTF-8. The newline and the tab inside them are
  // escaped, so that each box stays on one line and the only real tab is the one after the
  // caption.
  EXPECT_EQ(std::string(buffer, n), "box: エラー\t一行目\\n二行目\nbox: Q\tyes\\tor no?\n");
}

TEST(HeadlessText, TextEventsAnswerInputDialogsInCp932) {
  HeadlessPlatform p(Quiet());
  p.setInput(Events("0 text \"太郎\"\n5000 text \"two\"\n"));
  // Only the first text fires here. The second stays in the script until the dialog asks for it,
  // and the third request finds nothing and returns false.
  p.sleep(0);
  std::string got;
  ASSERT_TRUE(p.takeTextAnswer(got));
  EXPECT_EQ(got, Sjis("太郎"));
  ASSERT_TRUE(p.takeTextAnswer(got));  // the next one, not fired yet
  EXPECT_EQ(got, "two");
  EXPECT_FALSE(p.takeTextAnswer(got));
}

using Picture = TestPicture;

uint32_t WindowPixel(const HeadlessPlatform& p, int x, int y) {
  const FrameView v = p.windowPicture();
  // The picture is stored bottom row first with three bytes per pixel in the order blue, green,
  // red. In a window 480 high, y = 0 is therefore row 479 in memory. The result is put together as
  // 0xRRGGBB, to match what TestPicture gives.
  const uint8_t* px = v.pixels + static_cast<size_t>(v.height - 1 - y) * v.stride + 3 * x;
  return uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
}

TEST(HeadlessWindow, PresentCopiesOnlyTheRectangle) {
  HeadlessPlatform p(Quiet());
  p.createWindow(640, 480);
  const Picture pic(640, 480, 3);
  // The right and bottom edges are exclusive: 20 by 10 from (100, 50) covers x 100 to 119 and y 50
  // to 59. Pixels just outside must still be the 0 the window started with.
  p.present(pic.view(), PixelRect{100, 50, 20, 10});
  EXPECT_EQ(WindowPixel(p, 100, 50), pic.get(100, 50));
  EXPECT_EQ(WindowPixel(p, 119, 59), pic.get(119, 59));
  EXPECT_EQ(WindowPixel(p, 99, 50), 0u);
  EXPECT_EQ(WindowPixel(p, 120, 50), 0u);
  EXPECT_EQ(WindowPixel(p, 100, 60), 0u);
  // Rectangles reaching outside the window are clipped.
  p.present(pic.view(), PixelRect{600, 470, 500, 500});
  EXPECT_EQ(WindowPixel(p, 639, 479), pic.get(639, 479));
  // From -10 a size of 15 reaches to 4, so (0, 0) is copied and (5, 5) is the first pixel on the
  // diagonal left alone.
  p.present(pic.view(), PixelRect{-10, -10, 15, 15});
  EXPECT_EQ(WindowPixel(p, 0, 0), pic.get(0, 0));
  EXPECT_EQ(WindowPixel(p, 5, 5), 0u);
}

TEST(HeadlessWindow, ScreenshotEventsShowTheWindowAtThatMoment) {
  GameFolder dir;
  const std::string first = dir.path() + "first.png", second = dir.path() + "second.png";
  HeadlessPlatform p(Quiet());
  p.setInput(Events("10 screenshot " + first + "\n20 screenshot " + second + "\n"));
  p.createWindow(640, 480);
  const Picture a(640, 480, 1), b(640, 480, 2);
  p.present(a.view(), PixelRect{0, 0, 640, 480});
  // The first screenshot must be written during this sleep, before the next present changes the
  // window. Otherwise both files would show the mixed picture.
  p.sleep(10);
  // Half of the window changes before the second screenshot.
  p.present(b.view(), PixelRect{0, 0, 640, 240});
  p.sleep(10);
  RgbImage one, two;
  ASSERT_TRUE(ReadPng(first, one));
  ASSERT_TRUE(ReadPng(second, two));
  ASSERT_EQ(one.width, 640);
  ASSERT_EQ(one.height, 480);
  // Differences are counted and checked once, as a check for each of the 307200 pixels would flood
  // the output on a failure.
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      wrong += one.pixel(x, y) != a.get(x, y);
      wrong += two.pixel(x, y) != (y < 240 ? b.get(x, y) : a.get(x, y));
    }
  EXPECT_EQ(wrong, 0);
}

TEST(HeadlessWindow, APictureOfAnotherSizeResizesTheWindow) {
  GameFolder dir;
  HeadlessPlatform p(Quiet());
  p.createWindow(640, 480);
  const Picture big(800, 600, 9);
  // The window was made 640 by 480, and the larger picture must enlarge it instead of being
  // clipped. The two opposite corners checked below would also show a picture stored with the
  // wrong row length.
  p.present(big.view(), PixelRect{0, 0, 800, 600});
  RgbImage shot;
  ASSERT_TRUE(p.writeScreenshot(dir.path() + "big.png"));
  ASSERT_TRUE(ReadPng(dir.path() + "big.png", shot));
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
  EXPECT_EQ(shot.pixel(799, 599), big.get(799, 599));
  EXPECT_EQ(shot.pixel(0, 0), big.get(0, 0));
}

TEST(HeadlessWindow, AScreenshotThatCannotBeWrittenIsReported) {
  std::FILE* diagnostics = std::tmpfile();
  ASSERT_NE(diagnostics, nullptr);
  HeadlessOptions o = Quiet();
  o.diagnostics = diagnostics;
  HeadlessPlatform p(o);
  // The empty first line is there on purpose: the message must give the line number in the script,
  // 2, and not the position among the events.
  p.setInput(Events("\n0 screenshot /nonexistent-folder/x.png\n"));
  p.sleep(0);
  std::rewind(diagnostics);
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, diagnostics);
  std::fclose(diagnostics);
  EXPECT_EQ(std::string(buffer, n), "orvn: input line 2: cannot write screenshot /nonexistent-folder/x.png\n");
}

}  // namespace
