// Finds or starts the display of the windowed benchmarks. Xvfb chooses a free
// display number itself and writes it to a pipe (-displayfd).
#include "bench/bench_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// False for a local display (":N", ":N.S") whose server socket is missing: SDL
// would quietly fall back to its offscreen driver, and the figure would not be
// a window's.
bool LocalDisplayAnswers(const std::string& display) {
  if (display.empty() || display[0] != ':') return true;
  const std::string number = display.substr(1, display.find('.') - 1);
  return access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
}

}  // namespace

BenchDisplay::BenchDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  if (driver && *driver) {
    description_ = std::string("SDL_VIDEODRIVER=") + driver;
    return;
  }
  if (display && *display) {
    description_ = std::string("DISPLAY=") + display;
    if (!LocalDisplayAnswers(display)) problem_ = description_ + " has no X server";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    problem_ = "no DISPLAY, and no pipe to start Xvfb";
    return;
  }
  serverPid_ = fork();
  if (serverPid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the benchmark
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (serverPid_ > 0 && number.find('\n') == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;  // Xvfb is not installed or did not start
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    problem_ = "no DISPLAY and Xvfb did not start (install Xvfb, or set SDL_VIDEODRIVER=offscreen)";
    return;
  }
  const std::string started = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", started.c_str(), 1);
  description_ = "Xvfb " + started;
}

BenchDisplay::~BenchDisplay() {
  if (serverPid_ <= 0) return;
  unsetenv("DISPLAY");
  kill(serverPid_, SIGTERM);
  waitpid(serverPid_, nullptr, 0);
}
