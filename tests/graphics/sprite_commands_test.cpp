// The sprite commands on sprites made in memory: what they change, what they
// mark dirty, their errors and how they treat numbers outside the table.
#include <gtest/gtest.h>

#include "graphics/compose.h"
#include "sprite_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

TEST(SpriteCommands, CspClearsOneSpriteOrAll) {
  SpriteEngine s;
  s.define(3, Filled(4, 2, kRed), 5, 6);
  s.define(7, Filled(2, 2, kGreen), 20, 10, false);
  s.define(255, Filled(2, 2, kBlue), 1, 1);
  s.clearDirty();

  s.run("csp 3\n");
  EXPECT_EQ(s.sprite(3).tag.size, 0);
  EXPECT_FALSE(HasPicture(s.sprite(3).surface));
  EXPECT_EQ(s.dirty(), (ScreenRect{5, 6, 10, 9})); // (x, y, x + w + 1, y + h + 1)
  EXPECT_GT(s.sprite(7).tag.size, 0);

  // A hidden sprite is cleared without marking anything; a visible one marks its area.
  s.clearDirty();
  s.run("csp -1\n");
  for (int n : {7, 255}) {
    EXPECT_EQ(s.sprite(n).tag.size, 0) << n;
    EXPECT_FALSE(HasPicture(s.sprite(n).surface)) << n;
  }
  EXPECT_EQ(s.dirty(), (ScreenRect{1, 1, 4, 4}));

  // Nothing defined, a number never loaded and numbers outside the table change nothing.
  s.clearDirty();
  s.run("csp -1\ncsp 9\ncsp 256\ncsp -2\ncsp 100000\n");
  EXPECT_TRUE(IsEmpty(s.dirty()));
}

TEST(SpriteCommands, VspShowsAndHidesAndMarksOnlyAChange) {
  SpriteEngine s;
  s.define(10, Filled(3, 3, kRed), 2, 4, false);
  s.clearDirty();
  s.run("vsp 10, 0\n");
  EXPECT_TRUE(IsEmpty(s.dirty()));
  s.run("vsp 10, 1\n");
  EXPECT_EQ(s.sprite(10).visible, 1);
  EXPECT_EQ(s.dirty(), (ScreenRect{2, 4, 6, 8}));
  s.flush();
  EXPECT_EQ(s.shown(3, 5), kRed);
  s.run("vsp 10, 0\n");
  s.flush();
  EXPECT_EQ(s.shown(3, 5), 0u);
}

TEST(SpriteCommands, MspAndAmspMoveAndMarkOldAndNewAreas) {
  SpriteEngine s;
  s.define(1, Filled(2, 2, kRed), 4, 4);
  s.clearDirty();
  s.run("msp 1, 6, -2\n");
  EXPECT_EQ(s.sprite(1).x, 10);
  EXPECT_EQ(s.sprite(1).y, 2);
  EXPECT_EQ(s.dirty(), (ScreenRect{4, 2, 13, 7})); // old (4,4)-(7,7) and new (10,2)-(13,5)
  s.clearDirty();
  s.run("amsp 1, 20, 15\n");
  EXPECT_EQ(s.sprite(1).x, 20);
  EXPECT_EQ(s.sprite(1).y, 15);
  EXPECT_EQ(s.dirty(), (ScreenRect{10, 2, 23, 18}));

  // A hidden sprite moves without marking anything; it shows at its new place.
  s.run("vsp 1, 0\n");
  s.clearDirty();
  s.run("msp 1, -18, -13\n");
  EXPECT_TRUE(IsEmpty(s.dirty()));
  s.run("vsp 1, 1\n");
  s.flush();
  EXPECT_EQ(s.shown(2, 2), kRed);
  EXPECT_EQ(s.shown(1, 2), 0u);

  // Positions far off the screen wrap at 32 bits instead of overflowing.
  s.run("amsp 1, 2147483647, 0\nmsp 1, 1, 0\n");
  EXPECT_EQ(s.sprite(1).x, INT32_MIN);
}

TEST(SpriteCommands, OpacityOfMspIsAddedAndOfAmspSetBothClamped) {
  struct Case {
    int32_t before;
    const char* statement;
    int32_t after;
  };
  const Case cases[] = {
      {-1, "msp 0, 0, 0, -64", 191}, // no opacity counts as 255
      {-1, "msp 0, 0, 0, 10", 255},
      {100, "msp 0, 0, 0, 50", 150},
      {100, "msp 0, 0, 0, -300", 0},
      {300, "msp 0, 0, 0, 0", 255}, // lsp stores any number; msp clamps it
      {-1, "amsp 0, 0, 0, 300", 255},
      {-1, "amsp 0, 0, 0, -5", 0},
      {40, "amsp 0, 0, 0, 128", 128},
      {40, "amsp 0, 3, 3", 40}, // without the parameter the opacity stays
      {-1, "msp 0, 1, 1", -1},
      {2147483647, "msp 0, 0, 0, 2147483647", 255}, // the sum does not overflow
  };
  for (const Case& c : cases) {
    SpriteEngine s;
    s.define(0, Filled(2, 2, kRed)).surface.opacity = c.before;
    s.run(std::string(c.statement) + "\n");
    EXPECT_EQ(s.sprite(0).surface.opacity, c.after) << c.statement;
  }
}

TEST(SpriteCommands, CellSelectsACellWithoutCheckingIt) {
  SpriteEngine s;
  s.define(5, CellPicture({kRed, kGreen, kBlue}), 1, 1);
  s.platform.sleep(40);
  s.run("cell 5, 2\n");
  s.flush();
  EXPECT_EQ(s.sprite(5).surface.cell, 2);
  EXPECT_GE(s.sprite(5).surface.stepTime, 40u); // the time the command ran, not the definition's
  EXPECT_LE(s.sprite(5).surface.stepTime, s.now());
  EXPECT_EQ(s.shown(1, 1), kBlue);

  // A cell beyond the picture draws nothing (the background shows), and neither does a negative one.
  s.run("cell 5, 3\n");
  s.flush();
  EXPECT_EQ(s.sprite(5).surface.cell, 3);
  EXPECT_EQ(s.shown(1, 1), 0u);
  s.run("cell 5, 1\n");
  s.flush();
  s.run("cell 5, -1\n");
  s.flush();
  EXPECT_EQ(s.shown(1, 1), 0u);

  // A hidden sprite takes the cell without marking; an undefined one or a
  // number outside the table is no error.
  s.run("vsp 5, 0\n");
  s.clearDirty();
  s.run("cell 5, 1\ncell 6, 1\ncell 256, 1\ncell -1, 0\n");
  EXPECT_EQ(s.sprite(5).surface.cell, 1);
  EXPECT_TRUE(IsEmpty(s.dirty()));
}

TEST(SpriteCommands, SpstrShowsWithCellsAndHides) {
  SpriteEngine s;
  s.define(3, CellPicture({kRed, kGreen, kBlue}), 0, 0, false);
  s.define(4, Filled(2, 2, kRed), 10, 10);
  s.define(12, Filled(2, 2, kGreen), 20, 0, false);
  s.clearDirty();
  s.run("spstr \"P3,2C4\"\n");
  EXPECT_EQ(s.sprite(3).visible, 1);
  EXPECT_EQ(s.sprite(3).surface.cell, 2);
  EXPECT_EQ(s.sprite(4).visible, 0);
  EXPECT_EQ(s.dirty(), (ScreenRect{0, 0, 13, 13}));
  s.flush();
  EXPECT_EQ(s.shown(0, 0), kBlue);
  EXPECT_EQ(s.shown(10, 10), 0u);

  // Lower case, a P without a cell shows cell 0, several in a row; numbers
  // outside the table are passed over.
  s.run("spstr \"c3p12p4P999C70000\"\n");
  EXPECT_EQ(s.sprite(3).visible, 0);
  EXPECT_EQ(s.sprite(12).visible, 1);
  EXPECT_EQ(s.sprite(4).visible, 1);
  EXPECT_EQ(s.sprite(4).surface.cell, 0);
  s.run("spstr \"P3\"\n");
  EXPECT_EQ(s.sprite(3).surface.cell, 0);
}

TEST(SpriteCommands, AllSpHideHidesSpritesAndStandingPicturesUntilResumed) {
  SpriteEngine s;
  s.define(0, Filled(2, 2, kRed), 0, 0);
  StandingPicture& centre = s.engine->scene.standing[kStandingCentre];
  centre.tag.assign("c");
  centre.surface = Filled(2, 2, kGreen);
  centre.x = 10;
  MarkPictureArea(*s.engine, centre.surface, centre.x, centre.y);
  s.flush();
  ASSERT_EQ(s.shown(0, 0), kRed);
  ASSERT_EQ(s.shown(10, 0), kGreen);
  s.clearDirty();
  s.run("allsphide\n");
  EXPECT_TRUE(s.engine->scene.allSpritesHidden);
  EXPECT_EQ(s.dirty(), (ScreenRect{0, 0, 31, 23}));
  s.flush();
  EXPECT_EQ(s.shown(0, 0), 0u);
  EXPECT_EQ(s.shown(10, 0), 0u);
  s.run("allspresume\n");
  s.flush();
  EXPECT_FALSE(s.engine->scene.allSpritesHidden);
  EXPECT_EQ(s.shown(0, 0), kRed);
  EXPECT_EQ(s.shown(10, 0), kGreen);
}

TEST(SpriteCommands, ChangesWaitForTheNextFlush) {
  SpriteEngine s;
  s.define(2, Filled(2, 2, kRed), 0, 0);
  s.flush();
  s.run("amsp 2, 6, 6\nspstr \"C2\"\nspstr \"P2\"\n");
  EXPECT_EQ(s.shown(0, 0), kRed); // nothing shown yet
  EXPECT_EQ(s.shown(6, 6), 0u);
  s.flush();
  EXPECT_EQ(s.shown(0, 0), 0u);
  EXPECT_EQ(s.shown(6, 6), kRed);
}

TEST(SpriteCommands, Errors) {
  struct Case {
    const char* statements;
    const char* message;
  };
  const Case cases[] = {
      {"vsp 8, 1", "定義されていないスプライト8を使おうとしました。"},
      {"msp 9, 1, 1", "定義されていないスプライト9を使おうとしました。"},
      {"amsp 10, 1, 1, 20", "定義されていないスプライト10を使おうとしました。"},
      {"vsp 256, 1", "定義されていないスプライト256を使おうとしました。"},
      {"msp -1, 0, 0", "定義されていないスプライト-1を使おうとしました。"},
      {"csp 1\nvsp 1, 1", "定義されていないスプライト1を使おうとしました。"},
      {"spstr \"P1 C1\"", "拡張ボタン指定が間違っています。"},
      {"spstr \"P1,2,3\"", "拡張ボタン指定が間違っています。"},
      {"spstr \"X\"", "拡張ボタン指定が間違っています。"},
  };
  for (const Case& c : cases) {
    SpriteEngine s;
    s.define(1, Filled(2, 2, kRed));
    const ScriptError error = s.runError(c.statements);
    EXPECT_EQ(Utf8(error.caption), "エラー") << c.statements;
    EXPECT_EQ(Utf8(ErrorText(error)), c.message) << c.statements;
  }
}

} // namespace
