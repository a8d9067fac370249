// The command reference: every command of the engine's tables has its entry
// in docs/command-descriptions.txt, and docs/commands.md is what the tables
// and those descriptions make (make commands-doc writes it again).
#include "tools/command_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps line endings as they are on disk, which matters because docs/commands.md is
// compared byte for byte. A file that cannot be opened gives an empty string, not an error.
std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(ORVN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandReference, EveryCommandIsDescribedAndTheFileIsCurrent) {
  std::vector<std::string> problems;
  const auto descriptions = ParseCommandDescriptions(SourceFile("docs/command-descriptions.txt"), problems);
  const std::string markdown = CommandReferenceMarkdown(descriptions, problems);
  for (const std::string& p : problems)
    ADD_FAILURE() << p;
  // The comparison sits inside EXPECT_TRUE so that a mismatch prints just the message below;
  // EXPECT_EQ would print both whole documents.
  EXPECT_TRUE(markdown == SourceFile("docs/commands.md"))
      << "docs/commands.md is not what the command tables make: run make commands-doc";
}

TEST(CommandReference, AMissingOrStrayDescriptionIsFound) {
  std::vector<std::string> problems;
  auto descriptions = ParseCommandDescriptions("goto: Continues at a label.\nnosuch: Nothing.\nbad line\n"
                                               "goto: twice\n",
                                               problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "line 3: not \"name: description\"");
  EXPECT_EQ(problems[1], "line 4: goto is described twice");
  problems.clear();
  const std::string markdown = CommandReferenceMarkdown(descriptions, problems);
  bool bgMissing = false, strayFound = false;
  // Other commands lack a description here too, so the loop looks for two messages and does not
  // count them.
  for (const std::string& p : problems) {
    bgMissing |= p == "bg has no description";
    strayFound |= p == "nosuch is described but is no command";
  }
  EXPECT_TRUE(bgMissing);
  EXPECT_TRUE(strayFound);
  // The first description of goto is kept; the rejected "twice" must not replace it.
  EXPECT_NE(markdown.find("## goto\n\n`goto *label` — common\n\nContinues at a label.\n"), std::string::npos);
}

TEST(CommandReference, ShapesReadAsWords) {
  // The letter l in a shape is a label, while the l in "l|c|r" is output for p. Quoted words lose
  // their quotes, a leading ^ disappears, and a repeated {…} group gains an ellipsis.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"l", "*label"},
      {"n,s[,n]", "number, string [, number]"},
      {"('black'|'white'|c|s),n[,n[,s]]", "(black | white | #rrggbb | string), number [, number [, string]]"},
      {"%=n'to'n['step'n]", "%var = number to number [step number]"},
      {"^s,l{,s,l}", "string, *label {, string, *label}…"},
      {"p,s,n", "l|c|r, string, number"},
      {"p,i,e[,n[,i]]", "l|c|r, picture, effect [, number [, picture]]"},
      {"n,a", "number, sound file"},
      {"v,n", "video file, number"},
  };
  for (const auto& [shape, words] : cases)
    EXPECT_EQ(ShapeInWords(shape), words) << shape;
}

} // namespace
