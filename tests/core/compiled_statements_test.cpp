// Statements compiled once: every script here runs twice, once with compiled statements and once
// read from its bytes only, and both runs must end alike (variables, where the cursor stands, the
// error with its line and excerpt). Some cases also state the values they must reach.
#include "core/compiled_statements.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/main_loop.h"
#include "tests/support/game_fixture.h"

namespace {

struct Outcome {
  std::array<int32_t, 16> numbers{};
  std::array<std::string, 4> strings;
  int32_t cursor = 0;
  std::optional<ScriptError> error;
  size_t compiled = 0;
};

// Runs the script in run mode from *start until the cursor reaches *done or an error ends it.
Outcome RunScript(const std::string& utf8Script, bool compile) {
  ScriptHarness h(utf8Script);
  Engine& engine = *h.engine;
  engine.interp.compileStatements = compile;
  engine.interp.mode = RunMode::Run;
  engine.vars.numberAliases.emplace("ten", 10);
  engine.vars.stringAliases.emplace("word", "alias");
  ArrayRef bounds;
  bounds.count = 1;
  bounds.indices[0] = 5;
  DeclareArray(engine, bounds); // ?0[0] ... ?0[5]
  const auto done = engine.script.labelIndex.find("done");
  EXPECT_NE(done, engine.script.labelIndex.end());
  const int32_t end = engine.script.labels[static_cast<size_t>(done->second)].position;
  Outcome out;
  try {
    JumpToLabel(engine, "start");
    for (int steps = 0; engine.script.cursor != end && steps < 100000; ++steps)
      InterpreterStep(engine);
  } catch (const ScriptError& e) {
    out.error = e;
  }
  for (size_t i = 0; i < out.numbers.size(); ++i)
    out.numbers[i] = engine.vars.numbers[i];
  for (size_t i = 0; i < out.strings.size(); ++i)
    out.strings[i] = engine.vars.strings[i];
  out.cursor = engine.script.cursor;
  out.compiled = engine.script.statements.statements.size();
  return out;
}

// Both runs of a script; they must agree, and the compiled one must have compiled something.
Outcome RunBothWays(const std::string& script) {
  const Outcome bytes = RunScript(script, false);
  const Outcome compiled = RunScript(script, true);
  EXPECT_EQ(bytes.numbers, compiled.numbers) << script;
  EXPECT_EQ(bytes.strings, compiled.strings) << script;
  EXPECT_EQ(bytes.cursor, compiled.cursor) << script;
  EXPECT_EQ(bytes.error.has_value(), compiled.error.has_value()) << script;
  if (bytes.error && compiled.error) {
    EXPECT_EQ(bytes.error->caption, compiled.error->caption) << script;
    EXPECT_EQ(Utf8(bytes.error->message), Utf8(compiled.error->message)) << script; // line and excerpt too
  }
  EXPECT_EQ(bytes.compiled, 0u);
  EXPECT_GT(compiled.compiled, 0u) << script;
  return compiled;
}

TEST(CompiledStatements, OperandsAreReadAtEveryPassAtTheirCurrentValues) {
  // mov %0,%1 with %1 changing; %%, ?[] and $ forms; aliases; strings appended and compared.
  const Outcome out =
      RunBothWays("*start\nmov %1,0\n*loop\ninc %1\nmov %0,%1\nadd %2,%0\nmov %3,%%4\nmov %4,1\n"
                  "mov ?0[%1],%1 : mov %5,?0[%1]\nmov $0,\"x\" : add $1,$0\nadd $2, word\n"
                  "cmp %6,$1,\"xx\"\nif %1 < 3 && %1 <> 9 goto *loop\nmov %7, ten\n*done\n");
  EXPECT_EQ(out.numbers[0], 3); // the last pass's %1
  EXPECT_EQ(out.numbers[2], 6); // 1 + 2 + 3
  EXPECT_EQ(out.numbers[3], 3); // %%4 read %1 on the last pass (%4 held 1 from the first pass on)
  EXPECT_EQ(out.numbers[5], 3);
  EXPECT_EQ(out.numbers[6], 1); // "xxx" > "xx"
  EXPECT_EQ(out.numbers[7], 10);
  EXPECT_EQ(out.strings[1], "xxx");
  EXPECT_EQ(out.strings[2], "aliasaliasalias");
}

TEST(CompiledStatements, LoopsJumpsAndLineSkipsOverCompiledLines) {
  const char* scripts[] = {
      // for with and without step, next back into a compiled line, and STEP in capitals
      "*start\nfor %1=1 to 5\nadd %2,%1\nnext\nfor %3=10 to 1 STEP -3:add %4,1:next\n*done\n",
      // a label jumped to in the middle of a line: the statements after it were compiled when
      // the line was first run from its start
      "*start\n*again\ninc %0:add %1,1~add %2,1\nif %0 == 2 && %9 == 0 goto *back\n"
      "if %0 < 4 goto *again\ngoto *done\n*back\nmov %9,1:jumpb\n*done\n",
      // skip forward and back over compiled lines
      "*start\n*top\ninc %0\nif %0 == 3 skip 2\nadd %1,1\nadd %2,1\nif %0 == 4 skip -3\nif %0 < 6 goto *top\n"
      "*done\n",
      // jumpf over compiled statements into the middle of a line
      "*start\n*top\ninc %0\nif %0 > 2 jumpf\nadd %1,1 : add %5,1 ~ add %2,1\nif %0 < 4 goto *top\n*done\n",
      // gosub and return into the middle of a compiled line; a failing condition skips the line
      "*start\n*top\ninc %0:gosub *sub:add %1,%0\nnotif %0 >= 3 goto *top\ngoto *done\n"
      "*sub\nadd %2,1:if %0 == 2 add %3,100:add %4,1\nreturn\n*done\n",
  };
  for (const char* script : scripts)
    RunBothWays(script);
  const Outcome jumpIn = RunScript(scripts[1], true);
  EXPECT_EQ(jumpIn.numbers[0], 4);
  EXPECT_EQ(jumpIn.numbers[1], 4);
  EXPECT_EQ(jumpIn.numbers[2], 5); // once more through the line's middle
}

TEST(CompiledStatements, AnErrorIsTheSameAtTheSameLineOnTheFirstAndALaterPass) {
  const char* scripts[] = {
      // fails on the third pass: a division by zero, an index beyond the variables, a bad array
      // index, reached from a statement that ran compiled before
      "*start\nmov %1,2\n*loop\ndiv %2,%1 : dec %1\ngoto *loop\n*done\n",
      "*start\nmov %1,4093\n*loop\nmov %%1,1 :  inc %1\ngoto *loop\n*done\n",
      "*start\n*loop\nmov %2, ?0[%1]\ninc %1\nif %1 < 9 goto *loop\n*done\n",
      "*start\nmov %1,4094\n*loop\nmov $%1 , \"a\"\ninc %1\ngoto *loop\n*done\n",
      "*start\nmov %1,3\n*loop\nmod %2, %1\nadd %1, -1\ngoto *loop\n*done\n",
      // fails on the first pass: what the compiler leaves to the readers (after a statement it took)
      "*start\nmov %2,1\nmov %1,nosuch\n*done\n",
      "*start\nmov %2,1\nadd %1,\n*done\n",
      "*start\nmov %2,1\ngoto *nowhere\n*done\n",
      "*start\nmov %2,1\nmov %4096,1\n*done\n",
      "*start\nmov %2,1\nif %1 = = 2 goto *done\n*done\n",
      "*start\nmov %2,1\nfor %1=1 to 3 stop 2\n*done\n",
      "*start\nmov %2,1\nmov $1,\"never closed\n*done\n",
      "*start\nmov %2,1\nmov %1,1234567890123456789\n*done\n",
  };
  for (const char* script : scripts) {
    const Outcome out = RunBothWays(script);
    EXPECT_TRUE(out.error.has_value()) << script;
  }
}

// An alias redefined when definereset runs the edited define block again: the statement at the
// same offset is compiled anew (the cache went with the labels) and reads the new value.
TEST(CompiledStatements, DefineResetDropsTheRecordsWithTheirAliases) {
  GameFolder game;
  game.script("*define\nnumalias value,1\ngame\n*start\nmov %200,value\ndefinereset\n");
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  engine.life.gameFolder = game.path();
  static int restarts;
  restarts = 0;
  BindCommand(engine.commands, "definereset", [](Engine& e) {
    if (++restarts > 1) { // a stale record ran the old statement at the same offset again
      DestroyMainWindow(e, EndReason::End);
      return;
    }
    EXPECT_EQ(e.vars.numbers[200], 1);
    EXPECT_GT(e.script.statements.statements.size(), 0u); // mov ran compiled
    std::ofstream(e.life.gameFolder + "0.txt", std::ios::binary | std::ios::trunc)
        << "*define\nnumalias value,2\ngame\n*start\nmov %200,value\nend\n";
    e.life.restartFlag = 1;
  });
  EXPECT_EQ(RunEngine(engine), EndReason::End);
  EXPECT_TRUE(platform.boxes().empty());
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(engine.vars.numbers[200], 2);
}

TEST(CompiledStatements, RecordsAreMadeOnceAndKeptByOffset) {
  ScriptHarness h("*start\nmov %0,0\n*loop\ninc %0\nif %0<50 goto *loop\n*done\n");
  Engine& engine = *h.engine;
  engine.interp.mode = RunMode::Run;
  const int32_t done = engine.script.labels[size_t(engine.script.labelIndex.find("done")->second)].position;
  JumpToLabel(engine, "start");
  while (engine.script.cursor != done)
    InterpreterStep(engine);
  EXPECT_EQ(engine.vars.numbers[0], 50);
  EXPECT_EQ(engine.script.statements.statements.size(), 4u); // mov, inc, if, goto
  EXPECT_GT(StatementCacheBytes(engine.script.statements), 0u);
  ClearLabels(engine.script);
  EXPECT_EQ(engine.script.statements.statements.size(), 0u);
  EXPECT_EQ(StatementSlot(engine.script.statements, done), StatementCache::kNotCompiled);
}

} // namespace
