#pragma once
// A private scratch folder for benchmarks that write files, removed with what
// it holds when the benchmark ends. When none can be made, path stays empty
// and nothing is removed.
#include <stdlib.h>

#include <filesystem>
#include <string>

struct BenchScratchFolder {
  std::string path; // ends with '/'; empty when no folder could be made
  BenchScratchFolder() {
    char pattern[] = "/tmp/orvn-bench-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path = std::string(made) + "/";
  }
  ~BenchScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  BenchScratchFolder(const BenchScratchFolder&) = delete;
  BenchScratchFolder& operator=(const BenchScratchFolder&) = delete;
};
