// orvn-commands-doc: writes docs/commands.md from the command tables and
// docs/command-descriptions.txt (a build helper, not installed).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/command_reference.h"

// Parses the descriptions file, builds the reference from the result and prints the markdown to
// stdout, while usage errors and problems go to stderr, apart from a redirected document.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: orvn-commands-doc DESCRIPTIONS > commands.md\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orvn-commands-doc: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  const auto descriptions = ParseCommandDescriptions(text.str(), problems);
  const std::string markdown = CommandReferenceMarkdown(descriptions, problems);
  for (const std::string& p : problems)
    std::fprintf(stderr, "orvn-commands-doc: %s\n", p.c_str());
  std::fputs(markdown.c_str(), stdout);
  // Problems do not hold back the markdown, which is already printed; status 1 tells the caller
  // about them.
  return problems.empty() ? 0 : 1;
}
