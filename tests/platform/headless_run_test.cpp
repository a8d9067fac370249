// Whole engine runs in this process on the headless backend: start-up and end,
// scripted close requests, screenshots of the window and the dump file.
#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "core/variable_dump.h"
#include "menus/window_procedure.h"
#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

const char kEndingGame[] = "*define\ngame\n*start\nend\n";

TEST(HeadlessRun, AGameThatEndsShowsItsWindowAndEnds) {
  GameFolder game;
  game.script(kEndingGame);
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.platform->windowShown());
  EXPECT_FALSE(run.platform->windowOpen());
  EXPECT_TRUE(run.boxes().empty());
  // The start-up shows the window for 500 ms before the game starts: the run
  // took at least that long on the virtual clock.
  EXPECT_GE(run.platform->now(), 500u);
}

TEST(HeadlessRun, ACloseRequestDuringStartUpClosesTheWindow) {
  GameFolder game;
  game.script(kEndingGame);
  for (const char* input : {"0 close\n", "+300 close\n", "450 close\n"}) {
    SCOPED_TRACE(input);
    InProcessRun run = RunInProcess(game, input);
    EXPECT_EQ(run.reason, EndReason::Closed);
    EXPECT_FALSE(run.platform->windowOpen());
  }
  // A close request timed after the end of the game comes too late.
  InProcessRun late = RunInProcess(game, "100000 close\n");
  EXPECT_EQ(late.reason, EndReason::End);
  EXPECT_EQ(late.platform->eventsLeft(), 1u);
}

TEST(HeadlessRun, AScriptErrorIsOneBoxAndEndsTheRun) {
  GameFolder game;
  game.script("*define\ngame\n*start\nnosuchcommand\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::Error);
  ASSERT_EQ(run.boxes().size(), 1u);
  EXPECT_EQ(run.boxes()[0].first, "構文エラー");
  EXPECT_EQ(run.boxes()[0].second.rfind("不正な命令\"nosuchcommand\"です。", 0), 0u) << run.boxes()[0].second;
  EXPECT_FALSE(run.platform->windowOpen());
}

TEST(HeadlessRun, ScreenshotEventsHaveTheGameSize) {
  GameFolder game, out;
  for (auto [script, width, height] : {std::tuple{"", 640, 480}, std::tuple{";mode800\n", 800, 600}}) {
    SCOPED_TRACE(width);
    game.script(std::string(script) + kEndingGame);
    const std::string shot = out.path() + "shot" + std::to_string(width) + ".png";
    InProcessRun run = RunInProcess(game, "100 screenshot " + shot + "\n");
    EXPECT_EQ(run.reason, EndReason::End);
    RgbImage image;
    ASSERT_TRUE(ReadPng(shot, image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    // Nothing has been drawn: the screen is black.
    int lit = 0;
    for (uint8_t v : image.rgb) lit += v != 0;
    EXPECT_EQ(lit, 0);
  }
}

TEST(HeadlessRun, TheIdleMessageEndsTheRunAsIdle) {
  // The path the idle message takes to the end of the run.
  GameFolder game;
  game.script(kEndingGame);
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  engine.life.gameFolder = game.path();
  engine.window.created = true;
  HandleWindowMessage(engine, Message{MsgId::IdleQuit, 0, 0, 0});
  EXPECT_TRUE(engine.window.destroyed);
  EXPECT_EQ(engine.window.endReason, EndReason::Idle);
  EXPECT_EQ(VariableDump(engine, engine.window.endReason), "end=idle\n");
}

TEST(VariableDumpFile, ListsSetVariablesInIndexOrderThenHowTheRunEnded) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  engine.vars.numbers[4095] = -7;
  engine.vars.numbers[0] = 12;
  engine.vars.numbers[250] = 2147483647;
  engine.vars.strings[3] = Sjis("名前");
  engine.vars.strings[200] = "a\\b\nc\td\"e";
  engine.vars.strings[201] = std::string("\x83\x5C\x80", 3);  // "ソ" then a byte that is no character
  engine.vars.strings[4000] = "";
  const std::string expected =
      "%0=12\n"
      "%250=2147483647\n"
      "%4095=-7\n"
      "$3=\"名前\"\n"
      "$200=\"a\\\\b\\nc\\td\"e\"\n"
      "$201=\"ソ\\x80\"\n";
  EXPECT_EQ(VariableDump(engine, EndReason::End), expected + "end=end\n");
  EXPECT_EQ(VariableDump(engine, EndReason::Error), expected + "end=error\n");
  EXPECT_EQ(VariableDump(engine, EndReason::Closed), expected + "end=closed\n");
  EXPECT_EQ(VariableDump(engine, EndReason::Idle), expected + "end=idle\n");

  GameFolder out;
  ASSERT_TRUE(WriteVariableDump(engine, EndReason::End, out.path() + "dump.txt"));
  EXPECT_EQ(out.read("dump.txt"), expected + "end=end\n");
  EXPECT_FALSE(WriteVariableDump(engine, EndReason::End, out.path() + "no/such/folder/dump.txt"));
}

}  // namespace
