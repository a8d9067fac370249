// orvn-scramble: turns a game's numbered script files into the engine's
// scrambled single file, and a scrambled file back into a plain script.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/script_scramble.h"

namespace {

// Sorts the command line into flags and one or two paths, derives a missing output path from the
// input, and hands the work to UnscrambleFile or ScrambleGameFolder. The ToolResult of that call
// decides the exit status: 0, or 1 with its message on stderr. A usage error returns 2 before
// either call is made.
const char kUsage[] =
    "usage: orvn-scramble [--secret] GAME_DIR [OUTPUT]\n"
    "       orvn-scramble --unscramble [--secret] [--force] FILE [OUTPUT]\n"
    "\n"
    "The first form reads GAME_DIR's 0.txt ... 99.txt as the engine does and writes them as\n"
    "one scrambled file, by default GAME_DIR/orvtext.dat (with --secret, GAME_DIR/orvn_sec.dat).\n"
    "The engine plays a scrambled file only when the folder holds no 0.txt: ship the folder\n"
    "without the numbered files.\n"
    "\n"
    "--unscramble  writes the plain text of FILE, by default 0.txt beside it; an existing\n"
    "              OUTPUT is replaced only with --force\n"
    "--secret      the orvn_sec.dat form (a five-byte key) instead of orvtext.dat (one byte);\n"
    "              when unscrambling a file named orvn_sec.dat it is the default\n";

// Null means help was asked for: the text goes to stdout with status 0. With a problem, both go to
// stderr with status 2.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "orvn-scramble: %s\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

// "a/b.dat" gives "a" and a bare "b.dat" gives ".". "/b.dat" gives an empty string, which still
// works once "/0.txt" is appended.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  bool unscramble = false, secret = false, force = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (arg == "--version") {
      std::puts("orvn-scramble 0.1");
      return 0;
    }
    // Flags may stand before or after the paths; a lone "-" counts as a path.
    if (arg == "--unscramble")
      unscramble = true;
    else if (arg == "--secret")
      secret = true;
    else if (arg == "--force")
      force = true;
    else if (arg.size() > 1 && arg[0] == '-')
      return Usage(("unknown option " + arg).c_str());
    else
      words.push_back(arg);
  }
  if (words.empty() || words.size() > 2)
    return Usage(words.empty() ? "no input given" : "too many arguments");
  const std::string& input = words[0];
  ToolResult result;
  if (unscramble) {
    // This must come before the kind is chosen below. The match is exact, so a renamed or
    // differently cased file needs --secret.
    if (NameOf(input) == "orvn_sec.dat") secret = true;
    const std::string output = words.size() == 2 ? words[1] : FolderOf(input) + "/0.txt";
    result = UnscrambleFile(input, output, secret ? ScrambleKind::Secret : ScrambleKind::Byte, force);
  } else {
    const ScrambleKind kind = secret ? ScrambleKind::Secret : ScrambleKind::Byte;
    const std::string output = words.size() == 2 ? words[1] : input + "/" + ScrambledFileName(kind);
    result = ScrambleGameFolder(input, output, kind);
  }
  if (result.ok) return 0;
  std::fprintf(stderr, "orvn-scramble: %s\n", result.message.c_str());
  return 1;
}
