// The lookback's page buttons, loaded once the define block has run.
#include <gtest/gtest.h>

#include "graphics/bmp.h"
#include "tests/core/script_run.h"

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
    const auto& pictures = r.engine().lookbackButtons.pictures;
    EXPECT_EQ(pictures[0].bitmap.width, 7);
    for (size_t i = 1; i < 4; ++i)
      EXPECT_EQ(pictures[i].bitmap.width, 2) << i; // the stand-in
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
