// How the orvn program starts: a windowed run without a display ends at once
// and says so, the locks decide which runs may run side by side, and windowed
// plays draw their own random numbers while headless runs repeat theirs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/game_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
// Generous: the tests must pass on a loaded two-core machine.
constexpr auto kPatience = std::chrono::seconds(60);

const char kEndingGame[] = "*define\ngame\n*start\nend\n";
const char kNoDisplay[] = "orvn: no display to open a window on (try --headless)\n";
// The start-up error box of a refused run: its second line names the game folder already running.
std::string RefusedBox(const std::string& gameFolder) {
  return "box: 起動エラー\t同時に二つ実行しないでください\\n" + std::filesystem::canonical(gameFolder).string() +
         "\n";
}

// A change of the program's environment: a value, or nullptr to remove the variable.
struct EnvChange {
  const char* name;
  const char* value;
};
// A window that shows nothing, asked for as tests do, and no real display to fall back on.
const std::vector<EnvChange> kAskedOffscreen = {
    {"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};

// The orvn program in the background, with its own environment and its standard
// error in a file. Started stopped, it can be let run a few milliseconds at a time.
class BackgroundRun {
public:
  BackgroundRun(const std::vector<std::string>& args, const std::vector<EnvChange>& env,
                const std::string& errPath, bool startStopped)
      : errPath_(errPath) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const EnvChange& change : env) {
        if (change.value)
          setenv(change.name, change.value, 1);
        else
          unsetenv(change.name);
      }
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int null = open("/dev/null", O_RDWR);
      dup2(err, 2);
      dup2(null, 1);
      dup2(null, 0);
      std::vector<std::string> copies = args;
      std::string binary = ORVN_BINARY;
      std::vector<char*> argv{binary.data()};
      for (std::string& a : copies)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      if (startStopped) raise(SIGSTOP);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    if (startStopped) {
      int status = 0;
      stopped_ = waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
  }
  ~BackgroundRun() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  bool running() const { return pid_ > 0 && exitStatus_ < 0; }
  // Lets a stopped run go on 2 ms at a time until done() holds between two
  // steps, and leaves it stopped there. False when it ended first or took too long.
  bool stepUntil(const std::function<bool()>& done) {
    if (!stopped_) return false;
    const auto deadline = Clock::now() + kPatience;
    while (running() && Clock::now() < deadline) {
      kill(pid_, SIGCONT);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      kill(pid_, SIGSTOP);
      int status = 0;
      if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) {
        record(status);
        return false;
      }
      if (done()) return true;
    }
    return false;
  }
  // Lets it run to its end: its exit status, -1 when it did not end within the patience.
  int finish() {
    const auto deadline = Clock::now() + kPatience;
    while (running() && Clock::now() < deadline) {
      kill(pid_, SIGCONT);
      int status = 0;
      const pid_t got = waitpid(pid_, &status, WNOHANG | WUNTRACED);
      if (got == pid_ && !WIFSTOPPED(status))
        record(status);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitStatus_;
  }
  std::string err() const {
    std::ifstream in(errPath_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  void record(int status) { exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
  std::string errPath_;
  pid_t pid_ = -1;
  bool stopped_ = false;
  int exitStatus_ = -1;
};

ProgramRun RunWithEnvironment(const std::vector<std::string>& args, const std::vector<EnvChange>& env,
                              const std::string& errPath) {
  BackgroundRun run(args, env, errPath, false);
  ProgramRun result;
  result.exitStatus = run.finish();
  result.err = run.err();
  return result;
}

// True when some process holds the flock of the lock file at path (read from
// /proc/locks, which lists every lock with the inode of its file, so that
// looking does not take the lock from the run that is looked at).
bool LockHeld(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string inode = ":" + std::to_string(file.st_ino);
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string id, kind, advisory, mode, pid, device;
    if (!(fields >> id >> kind >> advisory >> mode >> pid >> device) || kind != "FLOCK") continue;
    if (device.size() > inode.size() &&
        device.compare(device.size() - inode.size(), inode.size(), inode) == 0)
      return true;
  }
  return false;
}

// A display number that no X server here listens on.
std::string UnusedDisplay() {
  std::ifstream unixSockets("/proc/net/unix");
  std::stringstream text;
  text << unixSockets.rdbuf();
  for (int n = 987;; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (text.str().find(socket) == std::string::npos && !std::filesystem::exists(socket) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return ":" + std::to_string(n);
  }
}

TEST(ProgramStart, AWindowedRunWithoutADisplayEndsWithOneUnlessAskedToShowNothing) {
  GameFolder game, out;
  game.script(kEndingGame);
  const std::string unused = UnusedDisplay();
  struct Case {
    const char* what;
    std::vector<EnvChange> env;
    int status;
  };
  const Case cases[] = {
      {"no display at all",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
       1},
      {"a display that cannot be opened",
       {{"DISPLAY", unused.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
       1},
      {"X11 asked for, no display",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}},
       1},
      {"the offscreen driver asked for", kAskedOffscreen, 0},
      {"offscreen in a list, any case",
       {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11,OffScreen"}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(out.path() + "dump.txt");
    ProgramRun run =
        RunWithEnvironment({"--dump", out.path() + "dump.txt", game.path()}, c.env, out.path() + "err");
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.status == 1) {
      EXPECT_EQ(WithoutToolkitLogLines(run.err), kNoDisplay);
      EXPECT_FALSE(out.exists("dump.txt")) << "nothing may be played";
    } else {
      EXPECT_EQ(WithoutToolkitLogLines(run.err), "");
      EXPECT_EQ(out.read("dump.txt"), "end=end\n");
    }
  }
}

// Two runs at once: the first is stopped while it holds its lock, the second
// runs to its end meanwhile, then the first goes on.
TEST(ProgramStart, LocksKeepOnlyRunsOfOneScopeApart) {
  GameFolder one, two, out;
  one.script(kEndingGame);
  two.script(kEndingGame);
  const std::string link = out.path() + "same-game";
  std::filesystem::create_directory_symlink(one.path(), link);
  enum Mode { Headless, Windowed };
  struct Case {
    const char* what;
    Mode firstMode;
    Mode secondMode;
    std::string secondGame;
    int secondStatus;
  };
  const Case cases[] = {
      {"headless runs of different games", Headless, Headless, two.path(), 0},
      {"a player's window beside a headless test of its game", Headless, Windowed, one.path(), 0},
      {"a headless test beside a player's window of its game", Windowed, Headless, one.path(), 0},
      {"headless runs of one folder, spelt two ways", Headless, Headless, link + "/", 4},
      {"windowed runs of different games", Windowed, Windowed, two.path(), 0},
      {"windowed runs of one folder, spelt two ways", Windowed, Windowed, link, 4},
  };
  auto args = [&](Mode mode, const std::string& game, const std::string& dump) {
    std::vector<std::string> list;
    // A realtime first run lasts the 500 ms of the start-up wait: it cannot end between two steps.
    if (mode == Headless) list = {"--headless", "--realtime"};
    for (const std::string& a : {std::string("--dump"), dump, game})
      list.push_back(a);
    return list;
  };
  auto env = [](Mode mode) { return mode == Windowed ? kAskedOffscreen : std::vector<EnvChange>{}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* dump : {"first.txt", "second.txt"})
      std::filesystem::remove(out.path() + dump);
    const InstanceScope scope =
        GameFolderScope(one.path(), c.firstMode == Headless ? RunKind::Headless : RunKind::Windowed);
    const std::string lock = RuntimeFolder() + "/" + scope.lockName + ".lock";
    const std::string temp = RuntimeFolder() + "/" + scope.tempFolderName;
    ASSERT_FALSE(LockHeld(lock));
    BackgroundRun first(args(c.firstMode, one.path(), out.path() + "first.txt"), env(c.firstMode),
                        out.path() + "first-err", true);
    // Held while its own temporary folder is made: the folder for files it extracts.
    ASSERT_TRUE(first.stepUntil([&] { return LockHeld(lock) && std::filesystem::is_directory(temp); }))
        << first.err();

    ProgramRun second = RunWithEnvironment(args(c.secondMode, c.secondGame, out.path() + "second.txt"),
                                           env(c.secondMode), out.path() + "second-err");
    EXPECT_EQ(second.exitStatus, c.secondStatus) << second.err;
    if (c.secondStatus == 4) {
      EXPECT_EQ(WithoutToolkitLogLines(second.err), RefusedBox(one.path()));
      EXPECT_FALSE(out.exists("second.txt")) << "a refused run plays nothing";
    } else {
      EXPECT_EQ(WithoutToolkitLogLines(second.err), "");
      EXPECT_EQ(out.read("second.txt"), "end=end\n");
    }
    ASSERT_TRUE(first.running()) << "the runs must have overlapped";

    // The first run is not disturbed, and its lock goes with it.
    EXPECT_EQ(first.finish(), 0) << first.err();
    EXPECT_EQ(WithoutToolkitLogLines(first.err()), "");
    EXPECT_EQ(out.read("first.txt"), "end=end\n");
    EXPECT_FALSE(std::filesystem::exists(lock)) << "the lock file is removed at the end";
    EXPECT_FALSE(std::filesystem::exists(temp)) << "and so is its empty temporary folder";
  }
  // Once the first has ended, the refused run can run.
  ProgramRun again =
      RunWithEnvironment(args(Headless, link, out.path() + "second.txt"), {}, out.path() + "err");
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(out.read("second.txt"), "end=end\n");
}

TEST(ProgramStart, WindowedPlaysDrawTheirOwnRandomNumbersHeadlessRunsRepeatTheirs) {
  GameFolder game, out;
  std::string script = "*define\ngame\n*start\n";
  for (int i = 0; i < 8; ++i)
    script += "rnd %" + std::to_string(i) + ",32768\n";
  game.script(script + "end\n");
  auto play = [&](bool windowed, const char* dump) {
    std::vector<std::string> args = {"--dump", out.path() + dump, game.path()};
    if (!windowed) args.insert(args.begin(), "--headless");
    ProgramRun run =
        RunWithEnvironment(args, windowed ? kAskedOffscreen : std::vector<EnvChange>{}, out.path() + "err");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string drawn = out.read(dump);
    // Eight draws of 0-32767: at least one is not 0, and the game ran to its end.
    EXPECT_EQ(drawn.rfind("%", 0), 0u) << drawn;
    EXPECT_NE(drawn.find("\nend=end\n"), std::string::npos) << drawn;
    return drawn;
  };
  const std::string firstWindow = play(true, "window1.txt"), secondWindow = play(true, "window2.txt");
  EXPECT_NE(firstWindow, secondWindow);
  const std::string firstHeadless = play(false, "headless1.txt"),
                    secondHeadless = play(false, "headless2.txt");
  EXPECT_EQ(firstHeadless, secondHeadless);
}

TEST(ProgramStart, TheWindowedTickCountCountsFromTheMachinesStart) {
  // The seed of windowed plays: a clock of the program's own would start every
  // play at the same count and repeat its draws.
  SdlPlatform platform(SdlOptions{1, nullptr});
  std::ifstream uptimeFile("/proc/uptime");
  double uptimeSeconds = 0;
  ASSERT_TRUE(uptimeFile >> uptimeSeconds);
  const uint32_t expected = static_cast<uint32_t>(static_cast<uint64_t>(uptimeSeconds * 1000));
  const uint32_t ticks = platform.tickCount();
  // Unsigned difference: right across the wrap at 49.7 days as well.
  EXPECT_LT(static_cast<uint32_t>(ticks - expected), 2000u) << ticks << " against " << expected;
}

} // namespace
