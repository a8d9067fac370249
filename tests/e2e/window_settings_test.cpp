// The scale the player chose is remembered per game in orvn-settings.ini,
// beside the game's envdata, which keeps its layout.
#include "app/window_settings.h"

#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace {

TEST(WindowSettings, TheChosenScaleIsRememberedPerGame) {
  GameFolder one, two;
  one.write("envdata", std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(ReadRememberedScale(one.path()), 0);
  ASSERT_TRUE(RememberScale(one.path(), 3));
  EXPECT_EQ(ReadRememberedScale(one.path()), 3);
  EXPECT_EQ(ReadRememberedScale(two.path()), 0);
  EXPECT_EQ(one.read("orvn-settings.ini"), "[window]\nscale=3\n");
  EXPECT_EQ(one.read("envdata"), std::string("\x01\x00\x00\x00", 4));
  ASSERT_TRUE(RememberScale(one.path(), 2));
  EXPECT_EQ(ReadRememberedScale(one.path()), 2);

  // A damaged or hand-edited file is no remembered scale.
  for (const char* text : {"scale=0\n", "scale=abc\n", "scale=99\n", "[window]\n", "scale=2x\n"}) {
    two.write("orvn-settings.ini", text);
    EXPECT_EQ(ReadRememberedScale(two.path()), 0) << text;
  }
  two.write("orvn-settings.ini", "[window]\r\nscale=4\r\n");
  EXPECT_EQ(ReadRememberedScale(two.path()), 4);
}

} // namespace
