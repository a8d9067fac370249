// The recorder's lines: waits are sync points, moves outside a wait wait for
// the next one, clicks outside a wait are left out, and a recorded file parses
// as the headless input it is meant to be.
#include "platform/input_recorder.h"

#include <gtest/gtest.h>

#include "platform/headless/input_script.h"

namespace {

TEST(InputRecorder, WritesWaitsAsSyncPointsAndLeavesOutStaleInput) {
  InputRecorder r;
  StartRecording(r, 1000);
  RecordInputMessage(r, Message{MsgId::MouseMove, 10, 20, 0}, 1100);   // before any wait
  RecordInputMessage(r, Message{MsgId::LButtonDown, 10, 20, 0}, 1150); // stale: left out
  RecordInputMessage(r, Message{MsgId::LButtonUp, 10, 20, 0}, 1160);
  RecordInputMessage(r, Message{MsgId::KeyDown, 0, 0, kKeyControl}, 1200); // Ctrl counts anywhere
  RecordInputMessage(r, Message{MsgId::KeyUp, 0, 0, kKeyControl}, 1300);
  RecordInputMessage(r, Message{MsgId::MouseMove, 30, 40, 0}, 1400);
  RecordPlayerWait(r, 1500);
  RecordInputMessage(r, Message{MsgId::LButtonDown, 30, 40, 0}, 1600);
  RecordPlayerWaitEnded(r); // the press ended the wait; its release still comes
  RecordInputMessage(r, Message{MsgId::LButtonUp, 30, 40, 0}, 1650);
  RecordPlayerWait(r, 1700);
  RecordInputMessage(r, Message{MsgId::KeyDown, 0, 0, 'A'}, 1800);
  RecordInputMessage(r, Message{MsgId::Char, 0, 0, 'a'}, 1800);
  RecordInputMessage(r, Message{MsgId::MouseWheel, 0, 0, 120}, 1900);
  RecordBoxAnswer(r, BoxAnswer::No, 1950);
  RecordDialogText(r, "名前 \"x\"", 1960);
  RecordInputMessage(r, Message{MsgId::Command, 0, 0, 40002}, 2000);
  RecordPlayerWaitEnded(r);
  RecordInputMessage(r, Message{MsgId::Close, 0, 0, 0}, 2500);
  const std::string file = RecordedInput(r);
  EXPECT_EQ(file, "# recorded by orvn --record; replay with orvn --headless --input FILE\n"
                  "+200 ctrl on\n"
                  "+100 ctrl off\n"
                  "wait move 30 40\n"
                  "+100 down 30 40\n"
                  "+50 up 30 40\n"
                  "wait key a\n"
                  "+100 wheel 120\n"
                  "+0 answer no\n"
                  "+0 text \"名前 \\\"x\\\"\"\n"
                  "+100 menu 40002\n"
                  "+500 close\n");
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(file, events, error)) << error;
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[8].text, "名前 \"x\"");
}

TEST(InputRecorder, MovesInAWaitAreThinnedToOneIn40Ms) {
  InputRecorder r;
  StartRecording(r, 0);
  RecordPlayerWait(r, 0);
  for (uint32_t t = 100; t <= 200; t += 10)
    RecordInputMessage(r, Message{MsgId::MouseMove, int(t), 5, 0}, t);
  RecordInputMessage(r, Message{MsgId::LButtonDown, 200, 5, 0}, 205);
  EXPECT_EQ(RecordedInput(r).substr(RecordedInput(r).find('\n') + 1),
            "wait move 100 5\n+40 move 140 5\n+40 move 180 5\n+20 move 200 5\n+5 down 200 5\n");
}

} // namespace
