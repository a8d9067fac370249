// The define-block commands of picture loading: spi and transmode, and what
// a restart does to their settings.
#include <gtest/gtest.h>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "core/main_loop.h"
#include "graphics/picture_loader.h"

namespace {

// Runs small scripts in this process and inspects what each run leaves behind: the engine's
// picture settings, the end reason or the recorded error box. The define block fills
// `pictureLoadSettings`, and `LoadPicture` on the same engine then shows the default mode reaching
// a surface. The restart test instead sets the fields by hand and calls `PrepareRun` directly.
TEST(PictureCommands, SpiAddsLowerCasedPluginEntries) {
  GameFolder game;
  game.script(
      "*define\n"
      "spi \"Plug\\IfPng.SPI|PNG\"\n"
      "spi \"ifgif.spi|gif\"\n"
      "game\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  // Case is folded on both sides of the bar, while the backslash and the script order stay as
  // written.
  EXPECT_EQ(run.engine->pictureLoadSettings.plugins,
            (std::vector<std::string>{"plug\\ifpng.spi|png", "ifgif.spi|gif"}));
}

TEST(PictureCommands, FiftySpiEntriesAtMost) {
  std::string script = "*define\n";
  for (int i = 0; i < 51; ++i) script += "spi \"p" + std::to_string(i) + ".spi|x\"\n";
  script += "game\n*start\nend\n";
  GameFolder game;
  game.script(script);
  InProcessRun run = RunInProcess(game);
  const HeadlessPlatform::BoxRecord box = ErrorBox(run);
  EXPECT_EQ(Utf8(box.caption), "エラー");
  EXPECT_EQ(Utf8(ErrorText(box.text)), "SPI設定が多すぎます。");
  EXPECT_NE(box.text.find("0.txt line:52"), std::string::npos) << Utf8(box.text);
}

TEST(PictureCommands, TransmodeSetsTheDefaultModeOfPlainTags) {
  struct Case {
    const char* lines;
    int32_t mode;
  };
  const std::vector<Case> cases = {
      {"", kModeLeftUp},
      {"transmode copy\n", kModeCopy},
      {"transmode alpha\n", kModeAlpha},
      {"transmode alpha\ntransmode leftup\n", kModeLeftUp},
      {"transmode COPY\n", kModeCopy},
      {"transmode \"alpha\"\n", kModeAlpha},
      {"transmode copy\ntransmode sideways\n", kModeCopy},  // an unknown word changes nothing
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.write("pic.bmp", MakeBmp24(2, 2, [](int, int) { return 0x123456u; }));
    game.script(std::string("*define\n") + c.lines + "game\n*start\nend\n");
    InProcessRun run = RunInProcess(game);
    ASSERT_EQ(run.reason, EndReason::End) << c.lines << (run.boxes().empty() ? "" : run.boxes()[0].second);
    EXPECT_EQ(run.engine->pictureLoadSettings.defaultMode, c.mode) << c.lines;
    Surface s;
    LoadPicture(*run.engine, s, "pic.bmp");
    EXPECT_EQ(s.mode, c.mode) << c.lines;
    // The `:c;` tag wins over the default, so the surface ends in copy mode even after `transmode
    // alpha`.
    LoadPicture(*run.engine, s, ":c;pic.bmp");
    EXPECT_EQ(s.mode, kModeCopy) << c.lines;
  }
}

TEST(PictureCommands, TheyAreDefineOnly) {
  for (const char* command : {"spi \"a.spi|b\"", "transmode copy"}) {
    GameFolder game;
    // The command comes after `*start`, outside the define block; its argument is well formed, so
    // its position is what ends the run.
    game.script(std::string("*define\ngame\n*start\n") + command + "\nend\n");
    InProcessRun run = RunInProcess(game);
    EXPECT_EQ(run.reason, EndReason::Error) << command;
  }
}

TEST(PictureCommands, ARestartEmptiesThePluginsAndTheDefaultModeButKeepsTheSwitches) {
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  engine.life.gameFolder = game.path();
  // A reference, so the checks below see the engine's fields as `PrepareRun` left them.
  PictureLoadSettings& settings = engine.pictureLoadSettings;
  settings.plugins = {"a.spi|png"};
  settings.defaultMode = kModeAlpha;
  settings.jpegMode = true;
  settings.noLoadError = true;
  ASSERT_TRUE(PrepareRun(engine));
  EXPECT_TRUE(settings.plugins.empty());
  EXPECT_EQ(settings.defaultMode, kModeLeftUp);
  EXPECT_TRUE(settings.jpegMode);
  EXPECT_TRUE(settings.noLoadError);
}

}  // namespace
