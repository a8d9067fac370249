// orvn-arc: lists, extracts and creates the engine's archives.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/archive_tool.h"

namespace {

const char kUsage[] =
    "usage: orvn-arc list [--plain] ARCHIVE\n"
    "       orvn-arc extract [--plain] ARCHIVE [FOLDER]\n"
    "       orvn-arc create [--plain] [--store] [--rewrite-bmp-headers] [--verbose] ARCHIVE FOLDER\n"
    "\n"
    "list     shows kind, stored length, expanded length, data offset and name of every entry\n"
    "extract  writes every entry below FOLDER (default: the current folder); SPB pictures\n"
    "         are written as 24-bit BMP files\n"
    "create   packs every file below FOLDER; names become lower case with '\\' separators.\n"
    "         BMP pictures are coded with SPB or LZSS, other files with LZSS or stored,\n"
    "         whichever is smallest; JPEG files are always stored\n"
    "\n"
    "--plain                the plain archive format (no coding), read by the engine for\n"
    "                       an `arc` entry with the plug-in orvunarc.dll\n"
    "--store                store files other than BMP pictures uncoded\n"
    "--rewrite-bmp-headers  code 24-bit BMP pictures as SPB even when their header differs\n"
    "                       from the plain 54-byte one (extraction then writes that one)\n"
    "--verbose              show each entry as it is packed\n";

// With a problem, the message and the help go to stderr and the exit code is 2; with null, as for
// --help, the help goes to stdout and the code is 0.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "orvn-arc: %s\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

// Exit code 1 means the command ran and failed, which sets it apart from the 2 of a wrong command
// line.
int Finish(const ToolResult& result) {
  if (result.ok) return 0;
  std::fprintf(stderr, "orvn-arc: %s\n", result.message.c_str());
  return 1;
}

}  // namespace

// Sorts the arguments into options and words, then runs the command named by the first word.
// Options may stand before, between or after the words. They are not checked against the command:
// list accepts --store and ignores it.
int main(int argc, char** argv) {
  std::vector<std::string> words;
  PackOptions options;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // This and --version act as soon as they are met, so an unknown option to their left is
    // reported instead.
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (arg == "--version") {
      std::puts("orvn-arc 0.1");
      return 0;
    }
    // A lone "-" is not an option, because of the length test at the end of this chain, and is
    // kept as a word.
    if (arg == "--plain")
      options.plain = true;
    else if (arg == "--store")
      options.storeOnly = true;
    else if (arg == "--rewrite-bmp-headers")
      options.rewriteBmpHeaders = true;
    else if (arg == "--verbose")
      verbose = true;
    else if (arg.size() > 1 && arg[0] == '-')
      return Usage(("unknown option " + arg).c_str());
    else
      words.push_back(arg);
  }
  if (words.empty()) return Usage("no command given");
  const std::string command = words[0];
  if (command == "list") {
    if (words.size() != 2) return Usage("list takes one archive");
    std::string listing;
    const ToolResult result = ListArchive(words[1], options.plain, listing);
    // Printed before the result is looked at, so entries read ahead of a broken index still show.
    std::fputs(listing.c_str(), stdout);
    return Finish(result);
  }
  if (command == "extract") {
    if (words.size() != 2 && words.size() != 3) return Usage("extract takes an archive and a folder");
    return Finish(ExtractArchive(words[1], options.plain, words.size() == 3 ? words[2] : "."));
  }
  if (command == "create") {
    if (words.size() != 3) return Usage("create takes an archive and a folder");
    std::string report;
    const ToolResult result = CreateArchive(words[1], words[2], options, verbose ? &report : nullptr);
    // After a failure this still shows the entries packed up to then; without --verbose it is
    // empty.
    std::fputs(report.c_str(), stdout);
    return Finish(result);
  }
  return Usage(("unknown command " + command).c_str());
}
