// orvn-check: lists the problems a player would meet in a game's script, one line each,
// without running it. Exit status 0 when clean, 1 when problems were found, 2 for a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/script_check.h"

#include <sys/stat.h>

namespace {

constexpr const char* kUsage =
    "usage: orvn-check GAME_DIR\n"
    "Reads the game's script as orvn would, without running it, and lists each problem a\n"
    "player would meet as FILE:LINE: problem, followed by the engine's own caption and message.\n"
    "Exit status: 0 clean, 1 problems found, 2 usage error.\n";

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  struct stat info {};
  if (stat(argv[1], &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "orvn-check: %s is not a folder\n", argv[1]);
    return 2;
  }
  const std::vector<CheckProblem> problems = CheckGame(argv[1]);
  for (const CheckProblem& problem : problems)
    std::printf("%s\n", FormatProblem(problem).c_str());
  return problems.empty() ? 0 : 1;
}
