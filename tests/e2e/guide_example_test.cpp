// The first game of docs/language.md plays as the guide says: its picture,
// its pages, its choice and its save.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/archive_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(ORVN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script between the guide's first-game markers, without its fence.
std::string FirstGameOfTheGuide() {
  const std::string guide = ReadSourceFile("docs/language.md");
  const size_t begin = guide.find("<!-- first-game -->\n```\n");
  const size_t end = guide.find("```\n<!-- /first-game -->");
  if (begin == std::string::npos || end == std::string::npos) return "";
  const size_t start = begin + std::string("<!-- first-game -->\n```\n").size();
  return guide.substr(start, end - start);
}

TEST(GuideExample, TheFirstGamePlaysItsPagesChoiceAndSave) {
  const std::string script = FirstGameOfTheGuide();
  ASSERT_FALSE(script.empty()) << "no first game in docs/language.md";
  GameFolder game, out;
  game.script(script);
  game.write("room.bmp", MakeBmp24(640, 480, [](int x, int y) { return uint32_t(x * 256 + y); }));
  // Two clicks for the first page (a click wait, a page wait), the first choice
  // item (the row under the question), then the pages of its branch.
  out.write("input.txt", "wait click 300 200\nwait click 300 200\nwait click 80 396\n"
                         "wait click 300 200\nwait click 300 200\n");
  ProgramRun run = RunProgram(
      {"--headless", "--input", out.path() + "input.txt", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(out.read("dump.txt"), "end=end\n");
  EXPECT_TRUE(game.exists("save1.dat"));
}

} // namespace
