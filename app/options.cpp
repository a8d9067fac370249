// The command line of orvn: its options, their values and the usage text.
#include "app/options.h"

#include <cerrno>
#include <cstdlib>

#include "platform/clocked_audio_sink.h"

// Turns the command line into an Options value and holds the usage text that main prints for
// --help and after a usage error. ParseOptions walks the arguments once from left to right and
// stores each value as it meets it. Rules that span several options are checked after that walk,
// so the order of the options does not matter to them. The first problem ends the parse with error
// set, and options may then be half filled.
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
    "  --audio-out-max SECONDS\n"
    "                    stop the capture after SECONDS of sound, 1 to 24347\n"
    "                    (the longest WAV file; default 3600)\n"
    "  --record FILE     play in a window and write what the player did to FILE,\n"
    "                    an input file that --headless --input FILE replays\n"
    "  --idle-limit MS   end a run that waits for input with no scripted input\n"
    "                    left after MS virtual milliseconds (default 60000)\n"
    "  --scale N         draw the window N times the game size (default: the\n"
    "                    largest whole factor that fits the screen)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "--input, --realtime and --idle-limit need --headless.\n"
    "\n"
    "Exit status: 0 after the game ended or its window was closed, 1 after a\n"
    "script error or when there is no display to open a window on, 2 for a usage\n"
    "error, 3 when the idle limit ended a headless run, 4 when another run of the\n"
    "same game folder holds its lock (windows and headless runs lock apart) and\n"
    "nothing was played.\n";

namespace {
// Accepts plain decimal digits only. The first-character test turns away the empty string and the
// leading blanks and signs that strtol would take, and *end turns away a tail such as "12ms".
// errno is cleared first because strtol sets it on overflow but never resets it. out is written
// even when the result is false.
bool ParseCount(const char* text, long minimum, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return *text >= '0' && *text <= '9' && *end == 0 && errno == 0 && out >= minimum;
}
}  // namespace

// Fields whose option is absent keep their defaults from Options, and a repeated option replaces
// its earlier value.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool headlessOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // "--name=VALUE" is the same as "--name VALUE".
    std::string inlineValue;
    bool hasInline = false;
    // The split is at the first '=', so "--dump=a=b" gives the value "a=b". The value is copied
    // out before resize cuts it off arg.
    if (arg.compare(0, 2, "--") == 0 && arg.find('=') != std::string::npos) {
      inlineValue = arg.substr(arg.find('=') + 1);
      arg.resize(arg.find('='));
      hasInline = true;
    }
    // Taking the value from the next argument advances the loop's own i, so that argument is not
    // parsed again. It is taken even when it starts with '-': "--dump --headless" names a file
    // "--headless".
    auto value = [&](std::string& out) {
      if (hasInline) {
        out = inlineValue;
      } else if (i + 1 < argc) {
        out = argv[++i];
      } else {
        error = arg + " needs a value";
        return false;
      }
      // Catches "--dump=" as well as an empty next argument; an empty file name would otherwise
      // read as the option not being given.
      if (out.empty()) {
        error = arg + " needs a value";
        return false;
      }
      return true;
    };
    auto takesNoValue = [&] {
      if (hasInline) error = arg + " takes no value";
      return !hasInline;
    };
    std::string text;
    long number = 0;
    if (arg == "--headless") {
      if (!takesNoValue()) return false;
      options.headless = true;
    } else if (arg == "--realtime") {
      if (!takesNoValue()) return false;
      options.realtime = true;
      headlessOnly = true;
    } else if (arg == "--input") {
      if (!value(options.inputFile)) return false;
      headlessOnly = true;
    } else if (arg == "--dump") {
      if (!value(options.dumpFile)) return false;
    } else if (arg == "--screenshot") {
      if (!value(options.screenshotFile)) return false;
    } else if (arg == "--record") {
      if (!value(options.recordFile)) return false;
    } else if (arg == "--audio-out") {
      if (!value(options.audioOutFile)) return false;
    } else if (arg == "--audio-out-max") {
      if (!value(text)) return false;
      if (!ParseCount(text.c_str(), 1, number) || number > long(kLongestCaptureSeconds)) {
        error = "--audio-out-max needs a whole number of seconds from 1 to " +
                std::to_string(kLongestCaptureSeconds) + " (the longest WAV file)";
        return false;
      }
      options.audioOutMaxSeconds = static_cast<uint32_t>(number);
    } else if (arg == "--idle-limit") {
      if (!value(text)) return false;
      // Zero is accepted here, and the upper bound keeps the cast to uint32_t from wrapping.
      if (!ParseCount(text.c_str(), 0, number) || number > 0xFFFFFFFFL) {
        error = "--idle-limit needs a number of milliseconds";
        return false;
      }
      options.idleLimitMs = static_cast<uint32_t>(number);
      headlessOnly = true;
    } else if (arg == "--scale") {
      if (!value(text)) return false;
      // Zero is refused because Options::scale uses it to mean that no scale was given.
      if (!ParseCount(text.c_str(), 1, number) || number > 16) {
        error = "--scale needs a whole number from 1 to 16";
        return false;
      }
      options.scale = static_cast<int>(number);
    } else if (arg == "--help" || arg == "-h") {
      if (!takesNoValue()) return false;
      options.help = true;
    } else if (arg == "--version") {
      if (!takesNoValue()) return false;
      options.version = true;
    } else if (arg == "--") {
      // After a bare "--" the rest is taken as the folder, even a name that starts with '-'. This
      // inner loop uses up the arguments, so the outer one ends too.
      for (++i; i < argc; ++i) {
        if (!options.gameFolder.empty()) {
          error = "more than one GAME_DIR";
          return false;
        }
        options.gameFolder = argv[i];
      }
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
  // Tested after the loop so that --headless may follow the options that need it. --help and
  // --version are let through because main then plays nothing.
  if (headlessOnly && !options.headless && !options.help && !options.version) {
    error = "--input, --realtime and --idle-limit need --headless";
    return false;
  }
  if (!options.recordFile.empty() && options.headless) {
    error = "--record records a play in a window; it cannot be combined with --headless";
    return false;
  }
  return true;
}
