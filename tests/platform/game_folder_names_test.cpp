// Which script-given names stay inside the game folder.
#include <gtest/gtest.h>

#include "platform/file_resolver.h"

namespace {

// Both slashes separate steps, and ".." is refused only as a whole step: "a.." passes, while
// "sub/../a" fails although it would end inside. "_:a;q.bmp00.bmp" passes because a drive needs a
// letter before the colon.
TEST(GameFolderNames, RelativeNamesWithoutParentStepsOrDrivesStayInside) {
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {
      {"a.bmp", true},     {"sub\\a.bmp", true}, {"sub/a.bmp", true},  {"_:a;q.bmp00.bmp", true},
      {"..a.bmp", true},   {"a..", true},        {"", false},          {"/etc/passwd", false},
      {"\\x", false},      {"..", false},        {"../a", false},      {"sub\\..\\..\\a", false},
      {"sub/../a", false}, {"c:a.bmp", false},   {"C:\\a.bmp", false}, {"z:", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StaysInGameFolder(c.name), c.inside) << c.name;
}

} // namespace
