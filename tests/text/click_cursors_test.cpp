// The click-wait cursors loaded at every game reset.
#include "text/click_cursors.h"

#include <gtest/gtest.h>

#include "../graphics/jpeg_helpers.h"
#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "core/main_loop.h"
#include "graphics/picture_loader.h"
#include "text/text_window.h"

namespace {

// Built from the iterator range, so zero bytes inside an encoded JPEG survive; it also gives both
// branches of the file-writing conditional below the same type.
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
uint32_t Red(int, int) { return 0xFF0000; }

void ExpectCursorAttributes(const Surface& cursor) {
  EXPECT_EQ(cursor.mode, kModeLeftUp);
  EXPECT_EQ(cursor.cellCount, 3);
  EXPECT_EQ(cursor.stepInterval, 160);
  EXPECT_EQ(cursor.loopMode, kLoopBackAndForth);
}

TEST(ClickCursors, AGameResetLoadsThemFromTheirTags) {
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  game.write("cursor0.bmp", MakeBmp24(6, 2, Red));
  game.write("Cursor1.BMP", MakeBmp24(9, 3, Red));
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  const ClickCursors& c = run.engine->clickCursors;
  EXPECT_EQ(c.cursors[0].tag.view(), ":l/3,160,2;cursor0.bmp");
  EXPECT_EQ(c.cursors[0].bitmap.width, 6);
  EXPECT_EQ(c.cursors[1].bitmap.width, 9);
  ExpectCursorAttributes(c.cursors[0]);
  ExpectCursorAttributes(c.cursors[1]);
  EXPECT_FALSE(run.engine->pictureLoadSettings.optionalPicture) << "the flag is only on while they load";
}

struct CursorCase {
  const char* what;
  bool jpegMode;
  std::vector<std::string> files;  // written as 4 x 1 pictures (".jpg" as JPEG)
  int width0, width1;              // 2: the 2 x 2 black stand-in
  // The tag after loading: its extension turns to .jpg only when JPEG mode is on and no BMP was
  // found, even if the JPEG is missing too.
  const char* tag0;
};

TEST(ClickCursors, MissingOnesAreBlackStandInsAndJpegModeLooksForJpegs) {
  const std::vector<CursorCase> cases = {
      {"none, no JPEG mode", false, {}, 2, 2, ":l/3,160,2;cursor0.bmp"},
      {"one, no JPEG mode", false, {"cursor1.bmp"}, 2, 4, ":l/3,160,2;cursor0.bmp"},
      {"JPEG files without JPEG mode are not looked for", false, {"cursor0.jpg"}, 2, 2, ":l/3,160,2;cursor0.bmp"},
      {"none, JPEG mode", true, {}, 2, 2, ":l/3,160,2;cursor0.jpg"},
      {"JPEGs in JPEG mode", true, {"cursor0.jpg", "cursor1.jpg"}, 4, 4, ":l/3,160,2;cursor0.jpg"},
      {"a BMP is taken before its JPEG", true, {"cursor0.bmp", "cursor0.jpg"}, 4, 2, ":l/3,160,2;cursor0.bmp"},
  };
  for (const CursorCase& c : cases) {
    GameFolder game;
    for (const std::string& name : c.files)
      game.write(name, name.ends_with(".jpg") ? Str(EncodeJpeg(4, 1, false, 0xFF0000, 0xFF0000))
                                              : MakeBmp24(4, 1, Red));
    FolderEngine f(game);
    Engine& engine = *f.engine;
    // Must be set before the load, which picks the names to try by it.
    engine.pictureLoadSettings.jpegMode = c.jpegMode;
    for (int round = 0; round < 2; ++round) {  // every game reset loads them again
      // In JPEG mode the second round starts with a tag the first may have left ending in .jpg;
      // the outcome must be the same.
      LoadClickCursors(engine);
      const auto& cursors = engine.clickCursors.cursors;
      EXPECT_EQ(cursors[0].bitmap.width, c.width0) << c.what;
      EXPECT_EQ(cursors[1].bitmap.width, c.width1) << c.what;
      EXPECT_EQ(cursors[0].tag.view(), c.tag0) << c.what;
      ExpectCursorAttributes(cursors[0]);
      EXPECT_FALSE(engine.pictureLoadSettings.optionalPicture);
    }
  }
}

TEST(ClickCursors, AJpegModeRetryThatGivesNothingIsTheJpegModeError) {
  GameFolder game;
  game.write("cursor0.bmp", "BM broken");
  game.write("cursor0.jpg", "not a JPEG either");
  ScriptHarness harness("*define\ngame\n");
  Engine& engine = *harness.engine;
  // The harness is built from script text alone, so the engine is pointed at the folder holding
  // the two broken files.
  engine.life.gameFolder = game.path();
  engine.pictureLoadSettings.jpegMode = true;
  const ScriptError e = harness.expectError([&] { LoadClickCursors(engine); });
  EXPECT_EQ(Utf8(e.caption), "ロードエラー(JPEGMODE)");
  EXPECT_EQ(Utf8(ErrorText(e)), ":l/3,160,2;cursor0.jpg");
  EXPECT_FALSE(engine.pictureLoadSettings.optionalPicture) << "restored also when the load fails";
}

}  // namespace
