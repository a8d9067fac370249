// savedir: the slots and the player's files live in a folder of the game
// folder (made when missing; names leaving the game folder are errors).
// loadgosub: after every successful load, from the slot command or the menu,
// its label runs as a subroutine before the loaded game goes on.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(SaveDir, SlotsAndPlayerFilesLiveInTheFolder) {
  GameFolder game;
  game.script("*define\nsavedir \"saves\\mine\"\nglobalon\nlabellog\ngame\n*start\n"
              "mov %300,7\nsavegame 2\nmov %1,0\nsavefileexist %1,2\nmov %2,0\nend\n");
  {
    const InProcessRun run = RunInProcess(game);
    ASSERT_EQ(run.reason, EndReason::End)
        << (run.platform->boxes().empty() ? "" : Utf8(run.platform->boxes()[0].text));
    EXPECT_TRUE(game.exists("saves/mine/save2.dat"));
    EXPECT_TRUE(game.exists("saves/mine/gloval.sav"));
    EXPECT_TRUE(game.exists("saves/mine/Orvnllog.dat"));
    EXPECT_FALSE(game.exists("save2.dat"));
    EXPECT_FALSE(game.exists("gloval.sav"));
    EXPECT_EQ(run.engine->vars.numbers[1], 1); // savefileexist looks there too
  }                                            // (the run holds the game folder's lock while it lives)
  {
    const std::string g = game.read("saves/mine/gloval.sav");
    ASSERT_GT(g.size(), 504u);
    EXPECT_EQ(g[500], 7) << "the global variable was written there";
  }
  // The next run reads its globals from there.
  game.script("*define\nsavedir \"saves/mine\"\ngame\n*start\nmov %3,%300\nend\n");
  const InProcessRun again = RunInProcess(game);
  EXPECT_EQ(again.engine->vars.numbers[3], 7);
}

TEST(SaveDir, NamesOutsideTheGameFolderAreErrors) {
  for (const char* name : {"\"../up\"", "\"/tmp/x\"", "\"a/../../b\"", "\"\""}) {
    GameFolder game;
    game.script(std::string("*define\nsavedir ") + name + "\ngame\n*start\nend\n");
    const InProcessRun run = RunInProcess(game);
    EXPECT_EQ(Utf8(ErrorBox(run).caption), "エラー") << name;
  }
}

TEST(LoadGosub, RunsAfterASlotLoadAndAMenuLoad) {
  const char* script = "*define\nloadgosub *afterload\ngame\n*start\n"
                       "mov %5,1\nsavegame 1\nadd %6,1\nif %4000 == 2 goto *done\n"
                       "if %4000 == 1 goto *bymenu\nmov %4000,1\nloadgame 1\n"
                       "*bymenu\nmov %4000,2\nsystemcall load\n"
                       "*done\nend\n"
                       "*afterload\nadd %4001,1\nmov %7,%5\nreturn\n";
  GameFolder game;
  game.script(script);
  // The menu's load: the first slot of the list, then yes (as the menu tests click them).
  const InProcessRun run = RunInProcess(game, "wait click 320 166\nwait click 250 280\n", 5000);
  ASSERT_EQ(run.reason, EndReason::End)
      << (run.platform->boxes().empty() ? "" : Utf8(run.platform->boxes()[0].text));
  EXPECT_EQ(run.engine->vars.numbers[4001], 2); // once per load
  EXPECT_EQ(run.engine->vars.numbers[7], 1);    // it saw the loaded game
  EXPECT_EQ(run.engine->callStack.depth, 0);    // and returned into it
}

} // namespace
