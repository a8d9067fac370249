#pragma once
// A display for the windowed benchmarks: the one the environment names
// (DISPLAY, or an SDL video driver asked for explicitly, such as
// SDL_VIDEODRIVER=offscreen), else an Xvfb server started for the benchmark
// and stopped with it.
#include <string>

class BenchDisplay {
 public:
  BenchDisplay();
  ~BenchDisplay();
  BenchDisplay(const BenchDisplay&) = delete;
  BenchDisplay& operator=(const BenchDisplay&) = delete;

  // False when there is no display; problem() then says why.
  bool ready() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  // Which display the benchmark runs on, for its label.
  const std::string& description() const { return description_; }

 private:
  int serverPid_ = -1;
  std::string problem_;
  std::string description_;
};
