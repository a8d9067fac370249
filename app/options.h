#pragma once
// Command-line options of orvn.
#include <cstdint>
#include <string>

struct Options {
  std::string gameFolder;
  bool headless = false;
  bool realtime = false;
  std::string inputFile;
  std::string dumpFile;
  std::string screenshotFile;
  std::string audioOutFile;
  uint32_t audioOutMaxSeconds = 3600;  // the capture stops after this much sound
  std::string recordFile; // --record: the windowed play written as a headless input file
  uint32_t idleLimitMs = 60000;
  int scale = 0;  // 0: the largest integer scale that fits the screen
  bool help = false;
  bool version = false;
};

// False on a usage error, with error set.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
extern const char kUsage[];
