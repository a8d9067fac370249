// The define-block commands orv, orvdir and arc, and what a restart keeps.
#include <gtest/gtest.h>

#include "../support/game_fixture.h"
#include "core/main_loop.h"
#include "graphics/archives.h"

namespace {

// The first four tests write a script into a game folder, run it in process, and then check the
// archive state the engine ended with or the error box it raised. The last one skips the script
// commands: it fills the archive state by hand and calls PrepareRun, so that what the preparation
// clears can be told from what it keeps.
TEST(ArchiveCommands, SetArchiveModeFolderAndPluginList) {
  GameFolder game;
  game.script(
      "*define\n"
      "orv\n"
      "orvdir \"Data\\Arc\\\"\n"
      "arc \"Voice.PAK|Plug\\Unarc.DLL\"\n"
      "arc \"se.pak|orvunarc.dll\"\n"
      "game\n"
      "*start\n"
      "end\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  const ResourceArchives& archives = run.engine->archives;
  EXPECT_TRUE(archives.mode);
  // Only the closing backslash is dropped and the case is kept, whereas the arc entries below come
  // out in lower case: Voice.PAK becomes voice.pak.
  EXPECT_EQ(archives.folder, "Data\\Arc");
  EXPECT_EQ(archives.plugins, (std::vector<std::string>{"voice.pak|plug\\unarc.dll", "se.pak|orvunarc.dll"}));
}

TEST(ArchiveCommands, ATrailingBackslashThatEndsATwoByteCharacterStays) {
  GameFolder game;
  // "表" is 0x95 0x5C: its second byte is a backslash.
  game.script("*define\norvdir \"表\"\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->archives.folder, Sjis("表"));
}

TEST(ArchiveCommands, FiftyArcEntriesAtMost) {
  std::string script = "*define\n";
  for (int i = 0; i < 51; ++i) script += "arc \"a" + std::to_string(i) + ".pak|x.dll\"\n";
  script += "game\n*start\nend\n";
  GameFolder game;
  game.script(script);
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::Error);
  ASSERT_EQ(run.boxes().size(), 1u);
  EXPECT_EQ(run.boxes()[0].first, "エラー");
  EXPECT_EQ(run.boxes()[0].second.substr(0, run.boxes()[0].second.find('\n')), "SPI設定が多すぎます。");
  EXPECT_NE(run.boxes()[0].second.find("0.txt line:52"), std::string::npos) << run.boxes()[0].second;
}

TEST(ArchiveCommands, TheyAreDefineOnly) {
  GameFolder game;
  game.script("*define\ngame\n*start\norv\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::Error);
  EXPECT_FALSE(run.engine->archives.mode);
}

TEST(ArchiveCommands, ARestartEmptiesTheFolderAndListButKeepsArchiveMode) {
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  engine.life.gameFolder = game.path();
  engine.archives.mode = true;
  engine.archives.folder = "data";
  engine.archives.plugins = {"a|b"};
  ASSERT_TRUE(PrepareRun(engine));
  EXPECT_TRUE(engine.archives.mode);
  EXPECT_TRUE(engine.archives.folder.empty());
  EXPECT_TRUE(engine.archives.plugins.empty());
}

}  // namespace
