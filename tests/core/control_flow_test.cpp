// Control-flow commands: jumps, subroutines, loops on the shared call stack,
// conditions, line skips, '~' marks, the engine-initiated calls and resets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/control_flow.h"
#include "core/interpreter.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "script_run.h"

namespace {

// Runs statements of a harness script until the cursor reaches the end of the text.
void RunToEnd(ScriptHarness& h) {
  Engine& engine = *h.engine;
  // The step limit turns a script that loops forever into a test failure. The fatal check leaves
  // just this helper, so the calling test still goes on to its own checks.
  for (int steps = 0; engine.script.cursor < engine.script.length; ++steps) {
    ASSERT_LT(steps, 100000) << "the script does not end";
    InterpreterStep(engine);
  }
}

// Gives the script offset just behind the first occurrence of the text. The buffer holds Shift-JIS
// bytes, so the needle is converted before the search and its length counts converted bytes, not
// UTF-8 ones.
int32_t PositionAfter(const ScriptHarness& h, const std::string& utf8) {
  const std::string needle = Sjis(utf8);
  const std::string text(h.engine->script.buffer.data(), h.engine->script.length);
  const size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << utf8;
  return static_cast<int32_t>(at + needle.size());
}

// Label names are stored without their star, so callers pass "tg" for *tg. A missing label records
// a failure and gives -1, which matches no cursor position.
int32_t LabelPosition(const ScriptHarness& h, const std::string& name) {
  for (const Label& label : h.engine->script.labels)
    if (label.name == name) return label.position;
  ADD_FAILURE() << "no label " << name;
  return -1;
}

// Collects the flat indexes of the elements that are not zero. Loop bodies store 1 at the loop
// variable's value, so the set shows which values the body saw. An undeclared array gives an empty
// set.
std::set<int> Visited(const ScriptRun& r, int array) {
  std::set<int> visited;
  const ArrayRecord* a = FindArray(r.engine().vars, array);
  // An array that was not declared reads as nothing visited, so the caller's comparison fails
  // instead of the helper crashing.
  if (!a) return visited;
  for (size_t i = 0; i < a->elements.size(); ++i)
    if (a->elements[i]) visited.insert(static_cast<int>(i));
  return visited;
}

// --- loops -----------------------------------------------------------------------

struct LoopCase {
  const char* header;
  std::set<int> visited;
  // The loop variable once the loop is over: one step past the last value the body ran with.
  int32_t final;
};

// The limit is tested at next, after the body, so a body runs at least once: "5 to 1" visits 5,
// steps to 6 and stops. With step -3 from 10 the body sees 10, 7, 4 and 1, and the variable ends
// at -2.
TEST(ForLoops, RunTheirBodiesWithTheExpectedValues) {
  const LoopCase cases[] = {
      {"for %0=1 to 3", {1, 2, 3}, 4},
      {"for %0=5 to 1", {5}, 6},
      {"for %0=10 to 1 step -3", {10, 7, 4, 1}, -2},
      {"for %0=0 to 6 step 2", {0, 2, 4, 6}, 8},
      {"for %0=3 to 3", {3}, 4},
      {"for  %0 = 1  to  2  step  1 ", {1, 2}, 3},
      {"FOR %0=1 TO 2 STEP 1", {1, 2}, 3},
      {"for %0=%10 to %11", {2, 3, 4}, 5},
      {"for %0=1 to hi", {1, 2, 3}, 4},
      {"for %%12=1 to 2", {1, 2}, 3},
  };
  for (const LoopCase& c : cases) {
    // mov3 sets %10=2, %11=4 and %12=0 ahead of the loop. So "%10 to %11" runs from 2 to 4, and
    // %%12 names variable 0, the one that the body and the final check read.
    auto r = RunScript("numalias hi,3\ndim ?0[12]",
                       std::string("mov3 %10,2,4,0\n") + c.header + "\nmov ?0[%0],1\nnext\nmov %20,%0");
    ASSERT_FALSE(r->failed()) << c.header << ": " << r->message();
    EXPECT_EQ(Visited(*r, 0), c.visited) << c.header;
    EXPECT_EQ(r->num(20), c.final) << c.header;
    // A finished loop must take its entries off the stack again, whichever form its header had.
    EXPECT_EQ(r->engine().callStack.depth, 0) << c.header;
  }
}

TEST(ForLoops, NestAndShareTheStackWithSubroutines) {
  // While *mark runs, the stack holds nine entries: four for each of the two loops and one for the
  // gosub.
  auto r = RunWholeScript(
      "*define\ndim ?1[3][4]\ngame\n*start\n"
      "for %0=1 to 2 : for %1=1 to 3 : gosub *mark : next : next\n"
      "mov %20,%0 : mov %21,%1\nend\n"
      "*mark\nmov ?1[%0][%1],1\nreturn\n");
  ASSERT_FALSE(r->failed()) << r->message();
  // dim ?1[3][4] makes rows of five elements, indexes 0 to 4, so [1][1] is flat index 1*5+1 = 6
  // and [2][3] is 2*5+3 = 13.
  EXPECT_EQ(Visited(*r, 1), (std::set<int>{6, 7, 8, 11, 12, 13}));
  EXPECT_EQ(r->num(20), 3);
  EXPECT_EQ(r->num(21), 4);
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

// Fixes the layout of a loop on the stack, from the bottom up: variable number, limit, step, and
// the negated position behind the header. The minus sign sets it apart from the positive return
// position that gosub pushes. The script has no next, so the entries are still there at the end.
TEST(ForLoops, PushFourEntriesWithTheNegatedBodyPosition) {
  ScriptHarness h("for %7=1 to 9 step 2\nmov %1,1\n");
  RunToEnd(h);
  const CallStack& stack = h.engine->callStack;
  ASSERT_EQ(stack.depth, 4);
  EXPECT_EQ(stack.entries[0], 7);
  EXPECT_EQ(stack.entries[1], 9);
  EXPECT_EQ(stack.entries[2], 2);
  EXPECT_EQ(stack.entries[3], -PositionAfter(h, "step 2"));
}

// A loop needs four free entries out of 1000: from depth 996 it just fits, from 997 it would need
// 1001. The refused loop must leave the depth at 997 and not push a part of its entries.
TEST(ForLoops, OverflowIsCheckedBeforeAnythingIsPushed) {
  ScriptHarness h("for %0=1 to 2\n");
  h.engine->callStack.depth = 996;
  RunToEnd(h);
  EXPECT_EQ(h.engine->callStack.depth, 1000);

  // Moves the cursor back to the start so that the same header runs a second time, now with one
  // entry too few.
  h.engine->script.cursor = 0;
  h.engine->callStack.depth = 997;
  const ScriptError e = h.expectError([&] { RunToEnd(h); });
  EXPECT_EQ(Utf8(e.caption), "スタックエラー");
  // Cuts the message at its first blank line; the text behind that is not part of what is
  // compared.
  EXPECT_EQ(Utf8(e.message.substr(0, e.message.find("\n\n"))), "for文のせいでスタックが溢れました。");
  EXPECT_EQ(h.engine->callStack.depth, 997);
}

TEST(Break, FindsTheNextPastStatementsAfterColons) {
  // At %0=2 the break passes over the rest of its line and the store on the next one, and goes on
  // behind the next that follows a colon. At %0=1 the false condition already skips the rest of
  // the line, so %9 stays 0 in both rounds.
  auto r = RunScript("dim ?0[9]",
                     "for %0=1 to 5\nif %0==2 break : mov %9,1\nmov ?0[%0],1 : next\nmov %20,%0");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(Visited(*r, 0), (std::set<int>{1}));
  EXPECT_EQ(r->num(9), 0);
  // Leaving by break adds no step, so the variable keeps the value 2 it had in that round.
  EXPECT_EQ(r->num(20), 2);
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

TEST(Break, WithALabelJumpsThere) {
  // The label replaces the search for a next: the script goes on at *out, %9 stays 0, and the
  // loop's four entries are still dropped.
  auto r = RunScript("", "for %0=1 to 5\nif %0==3 break *out\nnext\nmov %9,1\n*out\nmov %20,%0");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(9), 0);
  EXPECT_EQ(r->num(20), 3);
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

TEST(Break, InsideASubroutineLeavesItsReturnIntact) {
  // Both subroutines have a loop above their return position on the stack. Break must remove just
  // the loop's four entries, in the plain form as well as with a label; %2 and %4 are set only if
  // the returns then find their way back.
  auto r = RunWholeScript(
      "*define\ngame\n*start\ngosub *sub\nmov %2,1\ngosub *labelled\nmov %4,1\nend\n"
      "*sub\nfor %0=1 to 10\nif %0==3 break\nnext\nmov %1,%0\nreturn\n"
      "*labelled\nfor %5=1 to 10\nbreak *after\nnext\n*after\nmov %3,%5\nreturn\n");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(1), 3);
  EXPECT_EQ(r->num(2), 1);
  EXPECT_EQ(r->num(3), 1);
  EXPECT_EQ(r->num(4), 1);
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

TEST(Break, StopsAtTheFirstNextEvenOfAnInnerLoop) {
  // The search does not count loops: the outer loop's break ends at the inner
  // loop's next, and the outer next then finds no loop.
  auto r = RunScript("", "for %0=1 to 3\nbreak\nfor %1=1 to 2\nnext\nmov %9,1\nnext");
  ASSERT_TRUE(r->failed());
  // Execution did go on just behind the inner next, so the failure comes from the last next and
  // not from the break.
  EXPECT_EQ(r->num(9), 1);
  EXPECT_EQ(r->message(), "next文とfor文が正しく対応していません。");
}

// --- subroutines ----------------------------------------------------------------------

TEST(Gosub, ReturnsJustAfterTheLabelParameter) {
  // The statement behind the colon runs after the return, so %2 receives the 5 set in *s. The
  // second call takes its label from a string variable and finds *deep although it is spelled
  // *DEEP; it also nests one gosub in another.
  auto r = RunWholeScript(
      "*define\ngame\n*start\nmov %1,1 : gosub *s : mov %2,%1\nmov $1,\"*DEEP\" : gosub $1 : mov %4,%3\nend\n"
      "*s\nmov %1,5\nreturn\n*deep\ngosub *s\nmov %3,%1\nreturn\n");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(2), 5);
  EXPECT_EQ(r->num(4), 5);
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

// The routine calls itself without returning. A gosub takes one entry, so 1000 calls fill the
// stack and the next is refused with the depth still at 1000.
TEST(Gosub, ThousandNestedCallsSucceedAndTheNextOverflows) {
  auto r = RunWholeScript("*define\ngame\n*start\n*rec\ngosub *rec\n");
  ASSERT_TRUE(r->failed());
  EXPECT_EQ(r->caption(), "スタックエラー");
  EXPECT_EQ(r->message(), "gosub文のせいでスタックが溢れました。");
  const CallStack& stack = r->engine().callStack;
  ASSERT_EQ(stack.depth, 1000);
  // The calls all come from the same statement, so the entries hold the same return position. The
  // check is fatal to stop at the first mismatch.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(stack.entries[i], stack.entries[0]);
}

TEST(Gosub, ReturnFromTheThousandthLevelUnwinds) {
  ScriptHarness h("gosub *s\nmov %1,7\n*s\nreturn\n");
  // Starts one entry below the limit so that a single gosub reaches it. The entries below are
  // filled with 1, a positive number like a real return position, so the return has no loop to
  // drop and must remove exactly one entry.
  h.engine->callStack.depth = 999;
  for (int i = 0; i < 999; ++i) h.engine->callStack.entries[i] = 1;
  InterpreterStep(*h.engine);  // gosub
  ASSERT_EQ(h.engine->callStack.depth, 1000);
  while (IsBlank(h.engine->script.buffer[h.engine->script.cursor])) ++h.engine->script.cursor;
  InterpreterStep(*h.engine);  // return
  EXPECT_EQ(h.engine->callStack.depth, 999);
  // The cursor lands directly behind the label parameter, not on the next line.
  EXPECT_EQ(h.engine->script.cursor, PositionAfter(h, "gosub *s"));
}

TEST(Return, InsideALoopEndsTheLoopWithTheSubroutine) {
  // At the return the stack holds nine entries: the gosub's position and two loops of four. Return
  // has to discard both loops before it takes the position, otherwise entries would be left behind
  // and the depth would not be 0.
  auto r = RunWholeScript(
      "*define\ngame\n*start\ngosub *find\nmov %2,1\nend\n"
      "*find\nfor %0=1 to 9\nfor %1=1 to 9\nif %0==2 && %1==3 return\nnext\nnext\nreturn\n");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(0), 2);
  EXPECT_EQ(r->num(1), 3);
  EXPECT_EQ(r->num(2), 1);
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

TEST(CallStack, EntriesPointingOutsideTheScriptAreRefused) {
  // A stack restored from elsewhere must not move the cursor out of the text
  // or name a variable that does not exist.
  struct Case {
    const char* statement;
    std::vector<int32_t> entries;
  };
  // The entries for next are variable number, limit, step and negated body position. The second
  // return case has a well-formed loop on top of the bad position, so the position must also be
  // checked once loops have been dropped. The next cases spoil the body position first, then the
  // variable number from above and from below.
  const Case cases[] = {
      {"return\n", {1 << 29}},
      {"return\n", {1 << 30, 0, 9, 1, -1}},
      {"next\n", {0, 9, 1, -(1 << 29)}},
      {"next\n", {4096, 9, 1, -1}},
      {"next\n", {-1, 9, 1, -1}},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.statement);
    CallStack& stack = h.engine->callStack;
    // Depth and entries are set by hand and must agree, because the depth decides which entry
    // counts as the top.
    stack.depth = static_cast<int>(c.entries.size());
    std::copy(c.entries.begin(), c.entries.end(), stack.entries.begin());
    const ScriptError e = h.expectError([&] { InterpreterStep(*h.engine); });
    EXPECT_EQ(Utf8(e.caption), "スタックエラー") << c.statement;
    EXPECT_EQ(Utf8(e.message.substr(0, e.message.find("\n\n"))), "スタックの内容が壊れています。") << c.statement;
  }
}

TEST(TableGoto, JumpsToTheChosenLabel) {
  struct Case {
    const char* choice;
    int32_t target;
  };
  // Choices count from 0, so "1" takes the second label. A negative choice takes the first one,
  // and %5 holds 1 here.
  const Case cases[] = {{"0", 1}, {"1", 2}, {"2", 3}, {"-3", 1}, {"%5", 2}};
  for (const Case& c : cases) {
    // The end behind a target keeps the script from running on into the next target, which would
    // overwrite %1.
    auto r = RunScript("", std::string("mov %5,1\ntablegoto ") + c.choice +
                               ",*a,*b,*c\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\nend\n*c\nmov %1,3");
    ASSERT_FALSE(r->failed()) << c.choice << ": " << r->message();
    EXPECT_EQ(r->num(1), c.target) << c.choice;
  }
  // Choice 3 needs a fourth label. The command looks for another comma behind *c, and it is the
  // missing comma that gets reported.
  auto beyond = RunScript("", "tablegoto 3,*a,*b,*c\n*a\n*b\n*c");
  EXPECT_EQ(beyond->message(), "コンマが必要なところにコンマが有りません。");
}

// --- line skips and '~' marks ----------------------------------------------------------------

TEST(Skip, MovesWholeLinesForward) {
  // The variables that must be 1 afterwards. Skip 0 stays on its line, so %9 is set; skip 1 goes
  // to the start of the next line; skip 2 also leaves out the line that sets %2.
  struct Case {
    const char* count;
    std::vector<int> set;
  };
  const Case cases[] = {
      {"0", {1, 9, 2, 3, 4}}, {"1", {1, 2, 3, 4}}, {"2", {1, 3, 4}}, {"3", {1, 4}}, {"%8", {1, 3, 4}}};
  for (const Case& c : cases) {
    auto r = RunScript("", std::string("mov %8,2\nmov %1,1 : skip ") + c.count +
                               " : mov %9,1\nmov %2,1\nmov %3,1\nmov %4,1");
    ASSERT_FALSE(r->failed()) << c.count << ": " << r->message();
    for (int i = 1; i <= 9; ++i) {
      // %8 carries the skip count 2 for the last case, so it is no marker.
      if (i == 8) continue;
      const bool expected = std::find(c.set.begin(), c.set.end(), i) != c.set.end();
      EXPECT_EQ(r->num(i), expected ? 1 : 0) << "skip " << c.count << " %" << i;
    }
  }
}

TEST(Skip, MovesWholeLinesBack) {
  // First pass: %1 takes 0, %2 becomes 5, and the skip goes back one line. Second pass: %1 takes
  // 5, the condition is false and the script ends. Without the condition it would repeat forever.
  auto one = RunScript("", "mov %1,%2\nmov %2,5 : if %1==0 skip -1");
  ASSERT_FALSE(one->failed()) << one->message();
  EXPECT_EQ(one->num(1), 5);

  one.reset();
  auto two = RunScript("", "mov %1,%2\nmov %3,%1\nmov %2,5 : if %1==0 skip -2");
  ASSERT_FALSE(two->failed()) << two->message();
  EXPECT_EQ(two->num(1), 5);
  // %3 is set on the line in between, so its 5 shows that the skip by two ran that line again as
  // well.
  EXPECT_EQ(two->num(3), 5);
}

TEST(Skip, ReachesTheFirstLineButNotBeyond) {
  const std::string script = "mov %1,%2 : goto *done\n*define\ngame\n*start\nmov %2,5 : skip ";
  {
    auto r = RunWholeScript(script + "-4\n*done\nend\n");
    ASSERT_FALSE(r->failed()) << r->message();
    EXPECT_EQ(r->num(1), 5);
  }
  auto r = RunWholeScript(script + "-5\n*done\nend\n");
  EXPECT_EQ(r->caption(), "構文エラー");
  EXPECT_EQ(r->message(), "SKIPがスクリプトの範囲を飛び出しました。");
  // The error names the line of the skip itself, not the place it aimed for.
  EXPECT_EQ(r->errorLine(), 5);
}

TEST(Skip, PastTheEndIsAnError) {
  auto r = RunScript("", "skip 10\nmov %1,1");
  EXPECT_EQ(r->caption(), "構文エラー");
  EXPECT_EQ(r->message(), "SKIPがスクリプトの範囲を飛び出しました。");
  // The refused skip must not let the following line run.
  EXPECT_EQ(r->num(1), 0);
}

TEST(Jumps, ForwardToTheNextTilde) {
  // The tilde stands in the middle of a line: %4, in front of it on that line, stays 0 and %5
  // behind it is set.
  auto r = RunScript("", "mov %1,1 : jumpf : mov %2,1\nmov %3,1\nmov %4,1 ~ mov %5,1");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(1), 1);
  EXPECT_EQ(r->num(2) + r->num(3) + r->num(4), 0);
  EXPECT_EQ(r->num(5), 1);
}

TEST(Jumps, BackToThePreviousTilde) {
  // First pass: %3 takes 1, %1 becomes 2, and jumpb returns to the mark. Second pass: %3 takes 2,
  // the condition is false and the script ends.
  auto r = RunScript("", "mov %1,1\n~mov %3,%1 : mov %1,2\nif %3==1 jumpb");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(3), 2);
}

TEST(Jumps, IgnoreTildeBytesInsideJapaneseCharacters) {
  // The second byte of "ミ" is the '~' byte.
  ASSERT_EQ(Sjis("ミ"), "\x83\x7e");
  {
    // Stopping at the byte inside the character would resume in the middle of the string. That %3
    // stays 0 shows the search went on to the real mark.
    auto r = RunScript("", "jumpf : mov $1,\"ミ\" : mov %2,1\nmov %3,1 ~ mov %4,1");
    ASSERT_FALSE(r->failed()) << r->message();
    EXPECT_EQ(r->num(3), 0);
    EXPECT_EQ(r->num(4), 1);
  }
  // The same for the backward search: the character lies between jumpb and the real mark, so it is
  // met first on the way back.
  auto r = RunScript("", "mov %1,1\n~mov %3,%1 : mov %1,2\nmov $1,\"ミ\" : if %3==1 jumpb");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(3), 2);
}

TEST(Jumps, WithoutATildeAreErrors) {
  {
    auto r = RunScript("", "jumpf\nmov %1,1");
    EXPECT_EQ(r->caption(), "エラー");
    EXPECT_EQ(r->message(), "jumpf命令が~を見つけられませんでした。");
  }
  // The one '~' byte in front of jumpb belongs to the character, so the search has to end in the
  // error.
  auto r = RunScript("", "mov $1,\"ミ\"\njumpb");
  EXPECT_EQ(r->caption(), "エラー");
  EXPECT_EQ(r->message(), "jumpb命令が~を見つけられませんでした。");
}

// --- conditions ------------------------------------------------------------------------------

struct ConditionCase {
  // Statements for the line before the condition; they set the variables it reads.
  const char* setup;
  const char* statement;  // followed by " mov %2,1 : mov %3,1"
  // Whether the rest of the line is expected to run.
  bool runs;
};

class Conditions : public testing::TestWithParam<ConditionCase> {};

TEST_P(Conditions, RunOrSkipTheRestOfTheLine) {
  const ConditionCase& c = GetParam();
  auto r = RunScript("numalias one,1\ndim ?0[2]",
                     std::string(c.setup) + "\n" + c.statement + " mov %2,1 : mov %3,1\nmov %4,1");
  ASSERT_FALSE(r->failed()) << c.statement << ": " << r->message();
  // Two statements follow the condition, the second behind a colon: both must run or both must be
  // skipped. %4 on the next line is set in either case.
  EXPECT_EQ(r->num(2), c.runs ? 1 : 0) << c.setup << " / " << c.statement;
  EXPECT_EQ(r->num(3), c.runs ? 1 : 0) << c.setup << " / " << c.statement;
  EXPECT_EQ(r->num(4), 1) << c.setup << " / " << c.statement;
}

// The notif rows show that it turns around the single comparisons, not the whole condition: with
// %0=1 and %1=0 one comparison holds and the line is skipped, and it runs only when both are
// false. The row with -2147483648 fails if values are compared by a 32-bit subtraction, which
// would wrap to 1. The "never read" row needs the first false comparison to end the parsing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditions,
    testing::Values(
        ConditionCase{"mov %0,1:mov %1,2", "if %0==1 && %1==2", true},
        ConditionCase{"mov %0,1:mov %1,0", "if %0==1 && %1==2", false},
        ConditionCase{"mov %0,0:mov %1,2", "if %0==1 && %1==2", false},
        ConditionCase{"mov %0,0:mov %1,0", "if %0==1 && %1==2", false},
        ConditionCase{"mov %0,1:mov %1,2", "notif %0==1 && %1==2", false},
        ConditionCase{"mov %0,1:mov %1,0", "notif %0==1 && %1==2", false},
        ConditionCase{"mov %0,0:mov %1,2", "notif %0==1 && %1==2", false},
        ConditionCase{"mov %0,0:mov %1,0", "notif %0==1 && %1==2", true},
        ConditionCase{"mov %0,1:mov %1,2", "if %0==1 & %1==2", true},
        ConditionCase{"mov %0,1:mov %1,2", "if %0==1&&%1==2&&3>2", true},
        ConditionCase{"", "if 3==3", true}, ConditionCase{"", "if 3=3", true},
        ConditionCase{"", "if 3!=4", true}, ConditionCase{"", "if 3<>4", true},
        ConditionCase{"", "if 3<4", true}, ConditionCase{"", "if 4<=4", true},
        ConditionCase{"", "if 5>4", true}, ConditionCase{"", "if 4>=4", true},
        ConditionCase{"", "if 3==4", false}, ConditionCase{"", "if 3<>3", false},
        ConditionCase{"", "if 3!=3", false}, ConditionCase{"", "if 4<3", false},
        ConditionCase{"", "if 5<=4", false}, ConditionCase{"", "if 4>4", false},
        ConditionCase{"", "if 3>=4", false}, ConditionCase{"", "if -1<0", true},
        ConditionCase{"", "if 3 == 3", true}, ConditionCase{"mov %0,-2147483648", "if %0<2147483647", true},
        ConditionCase{"", "if one==1", true}, ConditionCase{"mov ?0[1],4", "if ?0[1]==4", true},
        ConditionCase{"", "if 1==2 && this is never read", false},
        ConditionCase{"", "if lchk *start", true}, ConditionCase{"", "if lchk *nowhere", false},
        ConditionCase{"", "notif lchk *nowhere", true}, ConditionCase{"", "if fchk \"cg/a.bmp\"", false},
        ConditionCase{"", "notif fchk \"cg/a.bmp\"", true}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return "case" + std::to_string(info.index); });

TEST(Conditions, FchkFindsLoadedFilesInEitherSpelling) {
  // The script text holds a single backslash. The log has the name in lower case with a slash, so
  // the first lookup succeeds only if case and separator make no difference; the second file was
  // not logged.
  ScriptHarness h("if fchk \"CG\\A.BMP\" mov %1,1\nif fchk \"cg/b.bmp\" mov %2,1\n");
  AddToList(h.engine->logs.fileLog, "cg/a.bmp");
  RunToEnd(h);
  EXPECT_EQ(h.engine->vars.numbers[1], 1);
  EXPECT_EQ(h.engine->vars.numbers[2], 0);
}

TEST(Conditions, FalseIfSkipsToTheNextLineButNotPastTheEnd) {
  // There is no newline at the end, so the search for the next line must stop exactly at the
  // script's length.
  ScriptHarness h("if 1==2 mov %1,1");
  RunToEnd(h);
  EXPECT_EQ(h.engine->script.cursor, h.engine->script.length);
  EXPECT_EQ(h.engine->vars.numbers[1], 0);
}

TEST(Cmp, ComparesBytesUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    int32_t expected;
  };
  // In Shift-JIS "あ" starts with byte 0x82, which lies above the ASCII letters when unsigned but
  // would be negative, and so below them, as a signed char. A string that is the beginning of the
  // other counts as the smaller one.
  const Case cases[] = {{"a", "b", -1}, {"b", "a", 1},  {"a", "a", 0},   {"", "a", -1},
                        {"ab", "a", 1}, {"あ", "a", 1}, {"z", "あ", -1}, {"あい", "あい", 0}};
  for (const Case& c : cases) {
    // The limit allows %1 nothing but 0, so a result of -1 or 1 can be seen only if the store goes
    // past it.
    auto r = RunScript("intlimit 1,0,0", std::string("cmp %1,\"") + c.a + "\",\"" + c.b + "\"");
    ASSERT_FALSE(r->failed()) << r->message();
    EXPECT_EQ(r->num(1), c.expected) << c.a << " " << c.b;  // unclamped: cmp applies no limits
  }
}

// --- engine-initiated calls -----------------------------------------------------------------------

TEST(TextGosub, DefineCommandSwitchesItOn) {
  auto r = RunScript("textgosub *tg", "");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_TRUE(r->engine().control.textGosubOn);
  // The label is kept without its star.
  EXPECT_EQ(r->engine().control.textGosubLabel, "tg");
}

TEST(TextGosub, CallJumpsAndTexecFinishesTheWait) {
  ScriptHarness h("あ@\n*tg\nmov %1,1\ntexec\nreturn\n");
  Engine& engine = *h.engine;
  engine.control.textGosubOn = true;
  engine.control.textGosubLabel = "tg";
  const int32_t afterWait = PositionAfter(h, "あ@");
  // Puts the cursor where it stands after the wait character; the call takes its return position
  // from there.
  engine.script.cursor = afterWait;
  CallTextGosub(engine, kClickWaitKind);
  EXPECT_TRUE(engine.control.textGosubPending);
  // The wait is the last character of its line here. In the page-wait test below, text follows it
  // on the same line and the flag stays false.
  EXPECT_TRUE(engine.control.textGosubEndedLine);
  // Saving is switched off once the routine has been entered.
  EXPECT_FALSE(engine.saves.saveEnabled);
  ASSERT_EQ(engine.callStack.depth, 1);
  EXPECT_EQ(engine.callStack.entries[0], afterWait);
  EXPECT_EQ(engine.script.cursor, LabelPosition(h, "tg"));

  InterpreterStep(engine);  // mov
  // A newline is a step of its own, so it is counted between the statements here and below.
  InterpreterStep(engine);  // newline
  InterpreterStep(engine);  // texec
  // texec settles the wait while the routine is still running; the stack entry stays until the
  // return.
  EXPECT_FALSE(engine.control.textGosubPending);
  InterpreterStep(engine);  // newline
  InterpreterStep(engine);  // return
  EXPECT_EQ(engine.script.cursor, afterWait);
  EXPECT_EQ(engine.callStack.depth, 0);
  EXPECT_EQ(engine.vars.numbers[1], 1);
}

TEST(TextGosub, TexecAfterAPageWaitEmptiesThePage) {
  ScriptHarness h("あ\\い\n*tg\ntexec\ntexec\n");
  Engine& engine = *h.engine;
  engine.control.textGosubOn = true;
  engine.control.textGosubLabel = "tg";
  // The script text holds one backslash, the page wait, with more text behind it on the line.
  engine.script.cursor = PositionAfter(h, "あ\\");
  CallTextGosub(engine, kPageWaitKind);
  EXPECT_FALSE(engine.control.textGosubEndedLine);
  // Moves the text position away from the origin so that emptying the page can be seen.
  engine.textWindow.curCol = 5;
  engine.textWindow.curRow = 2;
  InterpreterStep(engine);  // texec
  EXPECT_EQ(engine.textWindow.curCol, 0);
  EXPECT_EQ(engine.textWindow.curRow, 0);
  // Without a pending call texec does nothing.
  engine.textWindow.curCol = 3;
  InterpreterStep(engine);
  // The step before this one took the newline; this one runs the second texec, which must leave
  // the column at 3.
  InterpreterStep(engine);
  EXPECT_EQ(engine.textWindow.curCol, 3);
}

TEST(TextGosub, OverflowIsAStackError) {
  ScriptHarness h("あ@\n*tg\n");
  h.engine->control.textGosubLabel = "tg";
  // A full stack: the call needs one entry for its return position and must fail without changing
  // the depth.
  h.engine->callStack.depth = 1000;
  const ScriptError e = h.expectError([&] { CallTextGosub(*h.engine, kClickWaitKind); });
  EXPECT_EQ(Utf8(e.caption), "スタックエラー");
  EXPECT_EQ(Utf8(e.message.substr(0, e.message.find("\n\n"))), "textgosub処理のせいでスタックが溢れました。");
  EXPECT_EQ(h.engine->callStack.depth, 1000);
}

TEST(RightGosub, DefineCommandSetsTheRightClickMode) {
  auto r = RunScript("rgosub *rc", "");
  ASSERT_FALSE(r->failed()) << r->message();
  // One command sets two things: the mode that makes a right click call a subroutine, and the
  // label to call.
  EXPECT_EQ(r->engine().systemMenuSettings.rightClickMode, kRightClickSubroutine);
  EXPECT_EQ(r->engine().control.rightGosubLabel, "rc");
}

TEST(RightGosub, OnlyTheRoutinesOwnReturnEndsIt) {
  // The helper's return takes the depth from 2 back to 1, where the entry of the right-click call
  // still lies. The routine counts as finished when that entry is gone too, and the cursor is then
  // back behind the "@".
  ScriptHarness h("あ@い\n*rc\ngosub *helper\nmov %2,1\nreturn\n*helper\nmov %1,1\nreturn\n");
  Engine& engine = *h.engine;
  engine.control.rightGosubLabel = "rc";
  const int32_t interrupted = PositionAfter(h, "あ@");
  engine.script.cursor = interrupted;
  CallRgosub(engine, kClickWaitKind);
  EXPECT_TRUE(engine.control.rightGosubActive);
  EXPECT_EQ(engine.control.rightGosubKind, kClickWaitKind);
  ASSERT_EQ(engine.callStack.depth, 1);
  EXPECT_EQ(engine.script.cursor, LabelPosition(h, "rc"));

  // Run the routine up to its own return: the helper's return keeps it active.
  while (engine.vars.numbers[2] == 0) InterpreterStep(engine);
  EXPECT_EQ(engine.vars.numbers[1], 1);
  // %2 is set right after the helper came back, so one return has already run by now.
  EXPECT_TRUE(engine.control.rightGosubActive);
  while (engine.callStack.depth > 0) InterpreterStep(engine);
  EXPECT_FALSE(engine.control.rightGosubActive);
  EXPECT_EQ(engine.script.cursor, interrupted);
}

TEST(RightGosub, OverflowIsAStackError) {
  ScriptHarness h("*rc\n");
  h.engine->control.rightGosubLabel = "rc";
  h.engine->callStack.depth = 1000;
  const ScriptError e = h.expectError([&] { CallRgosub(*h.engine, kPageWaitKind); });
  EXPECT_EQ(Utf8(e.caption), "スタックエラー");
  EXPECT_EQ(Utf8(e.message.substr(0, e.message.find("\n\n"))), "rgosub処理のせいでスタックが溢れました。");
  // The flag must not be set by a call that failed, since no return would follow to clear it.
  EXPECT_FALSE(h.engine->control.rightGosubActive);
}

// --- reset and definereset ----------------------------------------------------------------------

TEST(Reset, KeepsGlobalsAndDeclarationsAndClearsLocals) {
  // Tests the border between locals and globals: 199 is cleared, 200 survives. On the first run
  // %200 is 0, so the values are set and reset runs inside a loop inside a subroutine. The script
  // starts over at *start, finds %200 at 1 and copies what is left into variables that can be
  // checked.
  auto r = RunWholeScript(
      "*define\nnumalias al,7\nstralias sa,\"s\"\ndim ?0[2]\nintlimit 300,0,50\ngame\n*start\n"
      "if %200==1 goto *second\n"
      "mov %199,5 : mov %200,1 : mov $199,\"a\" : mov $200,\"b\" : mov ?0[1],9\n"
      "gosub *deeper\n"
      "*deeper\nfor %0=1 to 3\nreset\n"
      "*second\nmov %1,%199 : mov $1,$199 : mov %2,al : mov $2,sa : mov %3,?0[1] : mov %300,99\nend\n");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(1), 0);
  EXPECT_EQ(r->str(1), "");
  EXPECT_EQ(r->num(199), 0);
  EXPECT_EQ(r->num(200), 1);
  EXPECT_EQ(r->str(200), "b");
  EXPECT_EQ(r->num(2), 7);
  EXPECT_EQ(r->str(2), "s");
  EXPECT_EQ(r->num(3), 9);
  // 99 is cut to 50, so the limit from the define block still holds after the reset.
  EXPECT_EQ(r->num(300), 50);
  EXPECT_EQ(r->num(0), 0);
  // The gosub and the open loop were dropped by the reset, not by a return.
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

TEST(Reset, EndsOpenEngineCalls) {
  ScriptHarness h("*start\nreset\n*tg\n");
  Engine& engine = *h.engine;
  engine.control.textGosubLabel = "tg";
  engine.control.rightGosubLabel = "tg";
  // Two engine calls are left open, one on top of the other, before the reset statement is
  // reached.
  CallTextGosub(engine, kClickWaitKind);
  CallRgosub(engine, kClickWaitKind);
  // The calls moved the cursor to *tg; this puts it on the reset statement.
  engine.script.cursor = PositionAfter(h, "*start\n");
  InterpreterStep(engine);
  EXPECT_EQ(engine.callStack.depth, 0);
  EXPECT_FALSE(engine.control.textGosubPending);
  EXPECT_FALSE(engine.control.rightGosubActive);
  EXPECT_EQ(engine.script.cursor, LabelPosition(h, "start"));
}

// Rewrites 0.txt when the outer loop reseeds for a full restart after the
// first run has marked variable 100 (the reseed comes just before the reload).
class EditingPlatform : public HeadlessPlatform {
 public:
  // Keeps a reference to the game folder, which must therefore outlive the platform, and takes
  // over the second script's text.
  EditingPlatform(GameFolder& game, std::string second)
      : HeadlessPlatform(HeadlessOptions{false, 60000, nullptr}), game_(game), second_(std::move(second)) {}
  // Null until the test fills it in: the engine needs the platform for its construction, so the
  // platform has to exist first.
  Engine* engine = nullptr;
  int restarts = 0;
  uint32_t tickCount() override {
    // Passes ticks through until the engine is known and %100 is 1. The counter limits the rewrite
    // to one and lets the test confirm that it took place.
    if (engine && engine->vars.numbers[100] == 1 && restarts == 0) {
      ++restarts;
      game_.script(second_);
    }
    return HeadlessPlatform::tickCount();
  }

 private:
  GameFolder& game_;
  std::string second_;
};

TEST(DefineReset, ReloadsTheEditedScriptAndRunsItsDefineBlock) {
  GameFolder game;
  // The first script declares one thing of each kind that a restart must forget: aliases, an
  // array, a limit and both engine-called labels. It calls definereset from inside a subroutine,
  // so a stack entry is open as well.
  game.script(
      "*define\nnumalias al,1\nstralias sa,\"one\"\ndim ?0[1]\nintlimit 150,0,5\ntextgosub *tg\nrgosub *tg\n"
      "game\n*start\nmov %1,al : mov ?0[0],5 : mov %100,1 : gosub *tg\n*tg\ndefinereset\nmov %99,1\nend\n");
  // The second script uses the same alias and array number with other values and leaves out the
  // rest, so anything left over from the first would show.
  EditingPlatform platform(
      game,
      "*define\nnumalias al,2\ndim ?0[3]\ngame\n*start\nmov %2,al : mov %3,?0[0] : mov %150,99 : mov %4,%1\nend\n");
  Engine engine(platform);
  platform.engine = &engine;
  engine.life.gameFolder = game.path();
  const EndReason reason = RunEngine(engine);

  ASSERT_EQ(reason, EndReason::End);
  // The text behind the check is evaluated only when it fails, so the first box is read only if
  // there is one.
  ASSERT_TRUE(platform.boxes().empty()) << Utf8(platform.boxes()[0].text);
  EXPECT_EQ(platform.restarts, 1);
  EXPECT_EQ(engine.vars.numbers[99], 0);   // nothing after definereset ran
  EXPECT_EQ(engine.vars.numbers[2], 2);    // the new define block's alias
  EXPECT_EQ(engine.vars.numbers[3], 0);    // the new array starts empty
  EXPECT_EQ(engine.vars.numbers[4], 0);    // locals were cleared
  EXPECT_EQ(engine.vars.numbers[150], 99); // the old limit is gone
  EXPECT_EQ(engine.vars.numberAliases.count("al"), 1u);
  EXPECT_EQ(engine.vars.stringAliases.count("sa"), 0u);
  ASSERT_EQ(engine.vars.arrays.size(), 1u);
  // dim ?0[3] has the indexes 0 to 3, four elements; the old declaration gave two.
  EXPECT_EQ(engine.vars.arrays[0].elements.size(), 4u);
  // The new define block has neither textgosub nor rgosub, so both settings must be back at their
  // defaults.
  EXPECT_FALSE(engine.control.textGosubOn);
  EXPECT_EQ(engine.systemMenuSettings.rightClickMode, kRightClickNothing);
  EXPECT_EQ(engine.callStack.depth, 0);
}

// --- errors -----------------------------------------------------------------------------------------

struct FlowError {
  // Describes the case in failure output; it is not part of the script.
  const char* what;
  // Statements for the define block, where some commands and conditions are refused.
  const char* define;
  const char* start;
  const char* caption;
  const char* message;
};

class FlowErrors : public testing::TestWithParam<FlowError> {};

TEST_P(FlowErrors, ReportTheirCaptionAndMessage) {
  const FlowError& c = GetParam();
  auto r = RunScript(c.define, c.start);
  ASSERT_TRUE(r->failed()) << c.what;
  EXPECT_EQ(r->caption(), c.caption) << c.what;
  EXPECT_EQ(r->message(), c.message) << c.what;
}

// Next and break look at the top of the stack: inside a subroutine they meet its return position
// and do not reach the loop below. A condition word that begins with f or l is read as fchk or
// lchk, which is why the aliases flag and level fail while an alias such as "one" works. The last
// rows use commands in the block where they are not allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowErrors,
    testing::Values(
        FlowError{"return without gosub", "", "return", "スタックエラー", "returnとgosub文が正しく対応していません。"},
        FlowError{"return with only a loop", "", "for %0=1 to 2\nreturn", "スタックエラー",
                  "returnとgosub文が正しく対応していません。"},
        FlowError{"next without for", "", "next", "スタックエラー", "next文とfor文が正しく対応していません。"},
        FlowError{"next inside a subroutine", "", "for %0=1 to 2\ngosub *s\n*s\nnext", "スタックエラー",
                  "next文とfor文が正しく対応していません。"},
        FlowError{"break without for", "", "break", "スタックエラー", "break文とfor文が正しく対応していません。"},
        FlowError{"break inside a subroutine", "", "for %0=1 to 2\ngosub *s\n*s\nbreak", "スタックエラー",
                  "break文とfor文が正しく対応していません。"},
        FlowError{"break without a next", "", "for %0=1 to 2\nbreak\nmov %1,1", "構文エラー",
                  "break文に対応するnext文が見つかりませんでした。"},
        FlowError{"for without %", "", "for 0=1 to 2", "構文エラー",
                  "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        FlowError{"for without =", "", "for %0 1 to 2", "構文エラー",
                  "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        FlowError{"for without to", "", "for %0=1 until 2", "構文エラー",
                  "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        FlowError{"for with a wrong step word", "", "for %0=1 to 2 stride 1", "構文エラー",
                  "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        FlowError{"for on a string", "", "for $0=1 to 2", "構文エラー",
                  "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        FlowError{"goto a missing label", "", "goto *nowhere", "ラベルエラー", "ラベル*nowhereは存在しません"},
        FlowError{"gosub without a label", "", "gosub 5", "構文エラー",
                  "ラベル名が来るべきところにラベル名が来ませんでした。"},
        FlowError{"if with an f alias", "numalias flag,1", "if flag==1 mov %1,1", "エラー",
                  "if条件式が間違っています。"},
        FlowError{"if with an l alias", "numalias level,1", "if level==1 mov %1,1", "エラー",
                  "if条件式が間違っています。"},
        FlowError{"! without =", "", "if 1!2 mov %1,1", "エラー", "if条件式が間違っています。"},
        FlowError{"no operator", "", "if 1 2 mov %1,1", "エラー", "if条件式が間違っています。"},
        FlowError{"no operator at the end", "", "if 1", "エラー", "if条件式が間違っています。"},
        FlowError{"fchk in the define block", "if fchk \"a.bmp\" mov %1,1", "", "エラー",
                  "fchk条件式は、定義ブロックでは使えません。"},
        FlowError{"lchk in the define block", "notif lchk *start mov %1,1", "", "エラー",
                  "lchk条件式は、定義ブロックでは使えません。"},
        FlowError{"cmp into a string", "", "cmp $1,\"a\",\"b\"", "構文エラー", "cmpの第一引数は数字変数です。"},
        FlowError{"textgosub in run mode", "", "textgosub *a", "構文エラー", "不正な命令\"textgosub\"です。"},
        FlowError{"rgosub in run mode", "", "rgosub *a", "構文エラー", "不正な命令\"rgosub\"です。"},
        FlowError{"reset in the define block", "reset", "", "構文エラー", "不正な命令\"reset\"です。"}),
    [](const testing::TestParamInfo<FlowError>& info) { return "case" + std::to_string(info.index); });

TEST(End, EndsTheRunAtOnce) {
  auto r = RunScript("", "mov %1,1\nend\nmov %2,1");
  // The reason tells this end apart from a run that stopped with an error.
  EXPECT_EQ(r->run.reason, EndReason::End);
  EXPECT_EQ(r->num(1), 1);
  EXPECT_EQ(r->num(2), 0);
}

}  // namespace
