#include "app/options.h"

#include <cstdlib>

const char kUsage[] =
    "usage: orvn [OPTIONS] [GAME_DIR]\n"
    "Plays the game in GAME_DIR (default: the program's folder when it holds a\n"
    "script, else the current folder).\n"
    "\n"
    "  --headless        run without a window or sound device, on a virtual clock\n"
    "  --realtime        keep the wall clock in headless mode\n"
    "  --input FILE      scripted input (see docs/headless.md)\n"
    "  --dump FILE       write the variables at the end\n"
    "  --screenshot FILE write a PNG of what the window shows at the end\n"
    "  --audio-out FILE  capture the sound mix as a WAV file\n"
    "  --idle-limit MS   end a run that waits for input with no scripted input\n"
    "                    left after MS virtual milliseconds (default 60000)\n"
    "  --scale N         draw the window N times the game size\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

namespace {
bool ParseCount(const char* text, long minimum, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return *text && *end == 0 && out >= minimum;
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    long number = 0;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--realtime") {
      options.realtime = true;
    } else if (arg == "--input") {
      if (!value(options.inputFile)) return false;
    } else if (arg == "--dump") {
      if (!value(options.dumpFile)) return false;
    } else if (arg == "--screenshot") {
      if (!value(options.screenshotFile)) return false;
    } else if (arg == "--audio-out") {
      if (!value(options.audioOutFile)) return false;
    } else if (arg == "--idle-limit") {
      if (!value(text)) return false;
      if (!ParseCount(text.c_str(), 0, number)) {
        error = "--idle-limit needs a number of milliseconds";
        return false;
      }
      options.idleLimitMs = static_cast<uint32_t>(number);
    } else if (arg == "--scale") {
      if (!value(text)) return false;
      if (!ParseCount(text.c_str(), 1, number) || number > 16) {
        error = "--scale needs a whole number from 1 to 16";
        return false;
      }
      options.scale = static_cast<int>(number);
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (options.gameFolder.empty()) {
      options.gameFolder = arg;
    } else {
      error = "more than one GAME_DIR";
      return false;
    }
  }
  return true;
}
