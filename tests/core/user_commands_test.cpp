// User-defined commands: defsub makes a command whose body is its label,
// getparam stores the caller's parameters (numbers, strings, array elements;
// more are ignored, fewer or the wrong kind are errors at the caller's line),
// return goes on after the caller's whole statement, calls nest, and a game
// saved inside a user command loads and returns to its caller.
#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace {

const char kDefine[] = "*define\ndefsub add3\ndefsub greet\ndefsub outer\ndim ?1[4]\ngame\n";
const char kBodies[] = "*add3\ngetparam %10,%11,%12\nmov %13,%10:add %13,%11:add %13,%12\nreturn\n"
                       "*greet\ngetparam $10,?1[2]\nreturn\n"
                       "*outer\ngetparam %15\nadd3 %15,%15,%15\nmov %16,%13\nreturn\n";

TEST(UserCommands, ParametersReturnsAndNesting) {
  GameFolder game;
  game.script(std::string(kDefine) +
              "*start\n"
              "ADD3 1, 2 ,3:mov %20,1\n" // any case, blanks, and the rest of the line after it
              "greet `Ann, \"A\"`,7,9,\"x\":mov %21,1\n" // more parameters than asked are ignored
              "outer 5 ; a comment\n"
              "mov %22,1\n"
              "end\n" +
              kBodies);
  const InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End)
      << (run.platform->boxes().empty() ? "" : Utf8(run.platform->boxes()[0].text));
  const auto& v = run.engine->vars;
  EXPECT_EQ(v.numbers[20], 1);
  EXPECT_EQ(v.strings[10], "Ann, \"A\"");
  EXPECT_EQ(v.numbers[21], 1);
  EXPECT_EQ(v.numbers[15], 5);
  EXPECT_EQ(v.numbers[13], 15); // the nested call: 5 + 5 + 5
  EXPECT_EQ(v.numbers[16], 15);
  EXPECT_EQ(v.numbers[22], 1);
  EXPECT_EQ(run.engine->callStack.depth, 0);
}

TEST(UserCommands, Errors) {
  struct Case {
    const char* what;
    std::string script;
    const char* caption;
    const char* message;
    const char* line; // where the error is reported
  };
  const std::string start = std::string(kDefine) + "*start\n";
  const Case cases[] = {
      {"a string where a number is asked", start + "add3 1,\"two\",3\nend\n" + kBodies, "構文エラー",
       "数字がくるべきところに数字がありません。", "0.txt line:8\n"},
      {"a number where a string is asked", start + "greet 5,7\nend\n" + kBodies, "構文エラー",
       "文字列が来るべきところに文字列がありません。", "0.txt line:8\n"},
      {"fewer parameters than asked", start + "add3 1,2\nend\n" + kBodies, "パラメータエラー",
       "defsubで定義した命令のパラメータが足りません。", "0.txt line:8\n"},
      {"no parameters at all", start + "add3\nend\n" + kBodies, "パラメータエラー",
       "defsubで定義した命令のパラメータが足りません。", "0.txt line:8\n"},
      {"getparam outside a user command", start + "getparam %1\nend\n" + kBodies, "実行時エラー",
       "getparamはdefsubで定義した命令の最初に書きます。", "0.txt line:8\n"},
      {"defsub of a command", "*define\ndefsub mov\ngame\n*start\nend\n", "定義ブロックエラー",
       "defsubの命令名movはすでに使われています。", "0.txt line:2\n"},
      {"defsub twice", "*define\ndefsub a1\ndefsub A1\ngame\n*start\nend\n*a1\nreturn\n",
       "定義ブロックエラー", "defsubの命令名a1はすでに使われています。", "0.txt line:3\n"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script(c.script);
    const InProcessRun run = RunInProcess(game);
    const auto box = ErrorBox(run);
    EXPECT_EQ(Utf8(box.caption), c.caption) << c.what;
    EXPECT_EQ(Utf8(ErrorText(box.text)), c.message) << c.what;
    EXPECT_NE(box.text.find(c.line), std::string::npos) << c.what << ": " << Utf8(box.text);
  }
}

TEST(UserCommands, AGameSavedInsideOneLoadsAndReturnsToItsCaller) {
  GameFolder game;
  game.script(
      "*define\ndefsub keep\ngame\n*start\n"
      "keep 42,7:mov %21,1\n"
      "mov %22,%5\n"
      "end\n"
      "*keep\ngetparam %5,%6\nsavegame 1\nif %4000 == 1 goto *back\nmov %4000,1\nmov %5,0\nloadgame 1\n"
      "*back\nreturn\n");
  const InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End)
      << (run.platform->boxes().empty() ? "" : Utf8(run.platform->boxes()[0].text));
  EXPECT_EQ(run.engine->vars.numbers[4000], 1); // the load happened
  EXPECT_EQ(run.engine->vars.numbers[21], 1);
  EXPECT_EQ(run.engine->vars.numbers[22], 42);
}

} // namespace
