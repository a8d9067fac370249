// Save points with compiled statements: a save taken in the middle of a line comes back at its
// line and statement in a script whose offsets moved.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "persist/save_state.h"
#include "tests/persist/save_fixture.h"

namespace {

// A save taken in the middle of a line, loaded by a script edited above that line: the load
// resumes at the same line and statement of the new text, whose offsets moved.
TEST(CompiledStatements, AMidLineSaveLoadsIntoAScriptEditedAboveIt) {
  GameFolder game;
  game.script("*define\ngame\n*start\nmov %10,1:wait 10:あいう@\nsavegame 1\nend\n");
  {
    const InProcessRun first = RunWithHooks(game, {}, "wait click 10 10\n"); // holds the lock while it lives
    ASSERT_EQ(first.reason, EndReason::End) << (first.boxes().empty() ? "" : first.boxes()[0].second);
  }
  // A longer line above; the saved line's first statement now loads the save.
  game.script("*define\nmov %4005,123456:game\n*start\ntesthook1:wait 10:あいう@\nmov %11,%10\nend\n");
  const InProcessRun second = RunWithHooks(game, {[](Engine& e) { LoadGame(e, 1); }}, "wait click 10 10\n");
  ASSERT_EQ(second.reason, EndReason::End) << (second.boxes().empty() ? "" : second.boxes()[0].second);
  EXPECT_EQ(second.engine->vars.numbers[11], 1); // %10 came back with the save
  EXPECT_EQ(second.engine->vars.numbers[4005], 123456);
}

} // namespace
