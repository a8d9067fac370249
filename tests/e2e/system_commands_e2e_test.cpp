// The orvn program with started programs that signal its window, and boxes.
#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace {

struct Outcome {
  int status;
  std::string dump;
  std::string err;
};

Outcome Play(const std::string& utf8Script) {
  GameFolder game;
  game.script(utf8Script);
  const std::string dump = game.path() + "dump.txt";
  ProgramRun run = RunProgram({"--headless", "--dump", dump, game.path()});
  return Outcome{run.exitStatus, game.read("dump.txt"), run.err};
}

// orvn-post is found by name: the folder of the engine's program is on the
// started program's PATH.
TEST(WinExecProgram, ContinueLetsTheScriptGoOn) {
  Outcome o = Play("*define\ngame\n*start\nwinexec \"orvn-post 1034\",1\nadd %0,7\nend\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.dump, "%0=7\nend=end\n");
}

TEST(WinExecProgram, EndEndsTheEngine) {
  Outcome o = Play("*define\ngame\n*start\nadd %1,1\nwinexec \"sleep 0.1; orvn-post 1044\",1\nadd %0,7\nend\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.dump, "%1=1\nend=end\n");
}

TEST(MesBoxProgram, TheBoxIsWrittenToStandardError) {
  Outcome o = Play("*define\ngame\n*start\nmesbox \"一行目\",\"題名\"\nend\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.err.find("box: 題名\t一行目\n"), std::string::npos) << o.err;
}

TEST(ValueProgram, DivisionByZeroEndsWithAnErrorBox) {
  Outcome o = Play("*define\ngame\n*start\nadd %0,5\ndiv %0,0\nend\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("box: ０除算エラー\t０で除算しました。\\n\\n0.txt line:5\\n"), std::string::npos) << o.err;
  EXPECT_EQ(o.dump, "%0=5\nend=error\n");
}

}  // namespace
