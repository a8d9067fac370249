// The input dialogs in headless runs of the orvn program: the input file's
// text events answer them in order, rejected answers show as box lines, and
// the dump holds the stored variables.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_fixture.h"

namespace {

TEST(InputDialogsProgram, TextEventsAnswerTheDialogsAndTheDumpShowsTheVariables) {
  GameFolder game, out;
  game.script("*define\ngame\n*start\n"
              "inputstr $1,\"名前を入力してください\",10,0\n"
              "input $2,\"あだ名は？\",\"タロ\",8,1\n"
              "inputnum %3,\"年齢は？\"\n"
              "inputnum %4,\"数は？\"\n"
              "end\n");
  game.write("input.txt", "wait text \"あいうえおa\"\n" // eleven bytes: too long
                          "wait text \"太郎\"\n"
                          "wait text \"ﾀﾛ\"\n" // half-width: not full-width
                          "wait text \"タロウ\"\n"
                          "wait text \"1-2\"\n"
                          "wait text \"-12\"\n"
                          "wait text \"\"\n");
  ProgramRun run = RunProgram(
      {"--headless", "--input", game.path() + "input.txt", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "box: 文字列入力\t文字列が長すぎます。\n"
                     "box: 文字列入力\t全て全角文字で入力してください。\n"
                     "box: 数値入力\t数値を入力してください。\n");
  EXPECT_EQ(out.read("dump.txt"), "%3=-12\n$1=\"太郎\"\n$2=\"タロウ\"\nend=end\n");
}

TEST(InputDialogsProgram, ADialogWithoutAnAnswerEndsAtTheIdleLimit) {
  GameFolder game, out;
  game.script("*define\ngame\n*start\ninputstr $1,\"名前は？\",10,0\nend\n");
  ProgramRun run =
      RunProgram({"--headless", "--idle-limit", "500", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 3) << run.err;
  EXPECT_EQ(out.read("dump.txt"), "end=idle\n");
}

} // namespace
