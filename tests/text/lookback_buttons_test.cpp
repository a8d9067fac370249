// The lookback's page buttons, loaded once the define block has run.
#include <gtest/gtest.h>

#include "graphics/bmp.h"
#include "tests/core/script_run.h"
#include "text/lookback_buttons.h"

namespace {

void WritePicture(GameFolder& game, const std::string& name, int width) {
  Surface picture;
  CreateSurface(picture, width, 3);
  FillSurface(picture, 0x336699);
  ASSERT_TRUE(SaveBmpFile(picture.bitmap, game.path() + name));
}

TEST(LookbackButtons, TheDefaultsMayBeMissingButNamedOnesMustLoad) {
  {
    // Without lookbackbutton: the default names, quietly replaced when missing.
    ScriptRun r;
    WritePicture(r.game, "uoncur.bmp", 7);
    r.game.script("*define\ngame\n*start\nend\n");
    r.run = RunInProcess(r.game);
    ASSERT_FALSE(r.failed()) << r.boxText();
    const LookbackButtons& buttons = r.engine().lookbackButtons;
    EXPECT_EQ(buttons.pictures[0].bitmap.width, 7);
    EXPECT_FALSE(buttons.standIn[0]);
    for (size_t i = 1; i < 4; ++i) {
      EXPECT_EQ(buttons.pictures[i].bitmap.width, 2) << i; // the stand-in, which the lookback leaves out
      EXPECT_TRUE(buttons.standIn[i]) << i;
    }
    // Loading the same tags again (a full restart) keeps the pictures and what they are.
    LoadLookbackButtons(r.engine());
    EXPECT_FALSE(buttons.standIn[0]);
    EXPECT_TRUE(buttons.standIn[3]);
  }
  {
    ScriptRun r;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
      WritePicture(r.game, name, 5);
    r.game.script("*define\nlookbackbutton \"a.bmp\",\"b.bmp\",\"c.bmp\",\":c;d.bmp\"\ngame\n*start\nend\n");
    r.run = RunInProcess(r.game);
    ASSERT_FALSE(r.failed()) << r.boxText();
    for (const Surface& s : r.engine().lookbackButtons.pictures)
      EXPECT_EQ(s.bitmap.width, 5);
    for (bool standIn : r.engine().lookbackButtons.standIn)
      EXPECT_FALSE(standIn);
    EXPECT_EQ(r.engine().lookbackButtons.pictures[3].tag.view(), ":c;d.bmp");
  }
  {
    // A picture the block named that does not exist is a load error.
    ScriptRun r;
    r.game.script("*define\nlookbackbutton \"a.bmp\",\"b.bmp\",\"c.bmp\",\"d.bmp\"\ngame\n*start\nend\n");
    r.run = RunInProcess(r.game);
    EXPECT_TRUE(r.failed());
  }
}

} // namespace
