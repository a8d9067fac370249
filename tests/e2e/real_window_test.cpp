// Real windows under Xvfb: the SDL backend shows the game picture scaled by a
// whole factor, turns real input into engine messages and shows real boxes;
// the orvn program's window shows what its headless run shows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_picture.h"
#include "x11_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous: the tests must pass on a loaded two-core machine.
constexpr auto kPatience = seconds(60);

bool InPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string file = dirs.substr(start, end - start) + "/" + program;
    if (access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An Xvfb server of its own; Xvfb picks a free display number itself (-displayfd).
// The root window is white, so a window part that was never painted shows.
class XvfbServer {
public:
  bool start(std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) return fail(error, "pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive the tests
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2000x1600x24", "-nolisten", "tcp",
             "-wr", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + kPatience;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, n);
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) return fail(error, "Xvfb did not start");
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

private:
  bool fail(std::string& error, const char* why) {
    error = why;
    return false;
  }
  pid_t pid_ = -1;
  std::string display_;
};

struct ShellResult {
  int status = -1;
  std::string out;
};

ShellResult Shell(const std::string& command) {
  ShellResult r;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Polls until done() is true, calling between() before each try; false after the patience ran out.
bool Eventually(
    const std::function<bool()>& done, const std::function<void()>& between = [] {}) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    between();
    if (done()) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// The first visible window the search finds, 0 when there is none.
unsigned long FindWindow(const std::string& searchArgs) {
  ShellResult r = Shell("xdotool search --onlyvisible " + searchArgs);
  if (r.status != 0) return 0;
  return std::strtoul(r.out.c_str(), nullptr, 10);
}

bool Capture(unsigned long window, const std::string& path, RgbImage& image) {
  std::remove(path.c_str());
  if (Shell("import -silent -window " + std::to_string(window) + " png:'" + path + "'").status != 0)
    return false;
  return ReadPng(path, image);
}

// Pixels of the window picture that differ from the game picture scaled by scale,
// top rows above the picture (the menu bar) left out; -1 when the window does
// not have the scaled size.
long Mismatches(const RgbImage& window, int scale, const std::function<uint32_t(int, int)>& game, int width,
                int height, int top = 0) {
  if (window.width != width * scale || window.height != height * scale + top) return -1;
  long wrong = 0;
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < window.width; ++x)
      wrong += window.pixel(x, y + top) != game(x / scale, y / scale);
  return wrong;
}

class RealWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!InPath("Xvfb")) return;
    server_ = new XvfbServer;
    if (!server_->start(startError_)) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!InPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(startError_.empty()) << startError_;
    ASSERT_TRUE(InPath("xdotool") && InPath("import")) << "xdotool and ImageMagick's import are needed";
    IsolateTestProcess();
  }
  static const std::string& display() { return server_->display(); }

  static XvfbServer* server_;
  static std::string startError_;
  GameFolder scratch_;
};
XvfbServer* RealWindow::server_ = nullptr;
std::string RealWindow::startError_;

// A shown SDL window with a unique title, found by xdotool.
struct ShownWindow {
  SdlPlatform platform;
  MessageQueue queue;
  unsigned long id = 0;
  std::vector<Message> seen;

  ShownWindow(int scale, int width, int height) : platform(SdlOptions{scale, nullptr}) {
    if (!platform.ok()) return;
    platform.createWindow(width, height);
    const std::string title = "orvn-window-test-" + std::to_string(getpid());
    platform.setTitle(title);
    platform.showWindow();
    Eventually([&] { return (id = FindWindow("--name '^" + title + "$'")) != 0; }, [&] { pump(); });
  }
  void pump() {
    platform.pollEvents(queue);
    platform.sleep(1);
    Message m;
    while (queue.take(m))
      seen.push_back(m);
  }
  // Pumps until a message matching want has come; it and the messages before it are consumed.
  bool await(const std::function<bool(const Message&)>& want, Message* found = nullptr) {
    return Eventually(
        [&] {
          for (size_t i = 0; i < seen.size(); ++i)
            if (want(seen[i])) {
              if (found) *found = seen[i];
              seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(i) + 1);
              return true;
            }
          return false;
        },
        [&] { pump(); });
  }
  // Pumps until the window shows picture (scaled); returns the last mismatch count.
  long awaitPicture(const TestPicture& picture, int scale, const std::string& path) {
    long wrong = -2;
    Eventually(
        [&] {
          RgbImage image;
          if (!Capture(id, path, image)) return false;
          wrong = Mismatches(
              image, scale, [&](int x, int y) { return picture.get(x, y); }, picture.width, picture.height);
          return wrong == 0;
        },
        [&] { pump(); });
    return wrong;
  }
};

TEST_F(RealWindow, ShowsThePictureScaledByAWholeFactor) {
  ShownWindow w(2, 640, 480);
  ASSERT_TRUE(w.platform.ok());
  ASSERT_NE(w.id, 0u);
  const TestPicture first(640, 480, 1);
  w.platform.present(first.view(), PixelRect{0, 0, 640, 480});
  EXPECT_EQ(w.awaitPicture(first, 2, scratch_.path() + "first.png"), 0);
  // A rectangle copied later changes only that part of the window.
  TestPicture second(640, 480, 1);
  const TestPicture other(640, 480, 77);
  for (int y = 100; y < 150; ++y)
    for (int x = 200; x < 260; ++x)
      second.set(x, y, other.get(x, y));
  w.platform.present(other.view(), PixelRect{200, 100, 60, 50});
  EXPECT_EQ(w.awaitPicture(second, 2, scratch_.path() + "second.png"), 0);
  // What the window shows, as a screenshot in game pixels.
  ASSERT_TRUE(w.platform.writeScreenshot(scratch_.path() + "shot.png"));
  RgbImage shot;
  ASSERT_TRUE(ReadPng(scratch_.path() + "shot.png", shot));
  EXPECT_EQ(Mismatches(
                shot, 1, [&](int x, int y) { return second.get(x, y); }, 640, 480),
            0);
}

TEST_F(RealWindow, AScriptThatNeverWaitsStillShowsItsCopies) {
  ShownWindow w(1, 640, 480);
  ASSERT_NE(w.id, 0u);
  const TestPicture picture(640, 480, 3);
  w.platform.present(picture.view(), PixelRect{0, 0, 640, 480});
  // Only statement yields between the looks, as in a long counting loop: no
  // sleep and no poll shows the copy.
  long wrong = -2;
  const bool shown = Eventually(
      [&] {
        RgbImage image;
        if (!Capture(w.id, scratch_.path() + "busy.png", image)) return false;
        wrong = Mismatches(image, 1, [&](int x, int y) { return picture.get(x, y); }, 640, 480);
        return wrong == 0;
      },
      [&] {
        const auto until = Clock::now() + milliseconds(20);
        while (Clock::now() < until) w.platform.yieldStatement();
      });
  EXPECT_TRUE(shown) << wrong << " pixels differ";
}

TEST_F(RealWindow, TheDefaultScaleIsTheLargestThatFitsTheScreen) {
  // The screen is 2000 x 1600: 640 x 480 fits three times, 800 x 600 twice.
  ShownWindow w(0, 640, 480);
  ASSERT_NE(w.id, 0u);
  EXPECT_EQ(w.platform.scale(), 3);
  const TestPicture small(640, 480, 5);
  w.platform.present(small.view(), PixelRect{0, 0, 640, 480});
  EXPECT_EQ(w.awaitPicture(small, 3, scratch_.path() + "small.png"), 0);
  w.platform.resizeWindow(800, 600);
  EXPECT_EQ(w.platform.scale(), 2);
  const TestPicture big(800, 600, 6);
  w.platform.present(big.view(), PixelRect{0, 0, 800, 600});
  EXPECT_EQ(w.awaitPicture(big, 2, scratch_.path() + "big.png"), 0);
}

TEST_F(RealWindow, RepaintsAfterBeingHiddenAndShownAgain) {
  ShownWindow w(1, 640, 480);
  ASSERT_NE(w.id, 0u);
  const TestPicture picture(640, 480, 9);
  w.platform.present(picture.view(), PixelRect{0, 0, 640, 480});
  EXPECT_EQ(w.awaitPicture(picture, 1, scratch_.path() + "before.png"), 0);
  const std::string id = std::to_string(w.id);
  ASSERT_EQ(Shell("xdotool windowunmap --sync " + id).status, 0);
  ASSERT_EQ(Shell("xdotool windowmap --sync " + id).status, 0);
  // The expose is passed on to the engine as a paint request, and the window is drawn again.
  EXPECT_TRUE(w.await([](const Message& m) { return m.id == MsgId::Paint; }));
  EXPECT_EQ(w.awaitPicture(picture, 1, scratch_.path() + "after.png"), 0);
}

TEST_F(RealWindow, MouseKeysAndWheelBecomeMessagesInGamePixels) {
  ShownWindow w(2, 640, 480);
  ASSERT_NE(w.id, 0u);
  const std::string id = std::to_string(w.id);
  ASSERT_EQ(Shell("xdotool windowfocus --sync " + id).status, 0);
  // Window pixel (101, 203) is game pixel (50, 101) at scale 2.
  ASSERT_EQ(Shell("xdotool mousemove --window " + id + " 101 203").status, 0);
  auto at = [](MsgId id, int x, int y) {
    return [=](const Message& m) { return m.id == id && m.x == x && m.y == y; };
  };
  EXPECT_TRUE(w.await(at(MsgId::MouseMove, 50, 101)));
  int cx = 0, cy = 0;
  w.platform.cursorPosition(cx, cy);
  EXPECT_EQ(cx, 50);
  EXPECT_EQ(cy, 101);

  ASSERT_EQ(Shell("xdotool click 1").status, 0);
  EXPECT_TRUE(w.await(at(MsgId::LButtonDown, 50, 101)));
  EXPECT_TRUE(w.await(at(MsgId::LButtonUp, 50, 101)));
  ASSERT_EQ(Shell("xdotool click 3").status, 0);
  EXPECT_TRUE(w.await(at(MsgId::RButtonDown, 50, 101)));
  EXPECT_TRUE(w.await(at(MsgId::RButtonUp, 50, 101)));
  // Wheel away from the player is positive, 120 a notch.
  ASSERT_EQ(Shell("xdotool click 4").status, 0);
  EXPECT_TRUE(w.await([](const Message& m) { return m.id == MsgId::MouseWheel && m.param == 120; }));
  ASSERT_EQ(Shell("xdotool click 5").status, 0);
  EXPECT_TRUE(w.await([](const Message& m) { return m.id == MsgId::MouseWheel && m.param == -120; }));

  auto key = [](MsgId id, int32_t param) {
    return [=](const Message& m) { return m.id == id && m.param == param; };
  };
  ASSERT_EQ(Shell("xdotool key a").status, 0);
  EXPECT_TRUE(w.await(key(MsgId::KeyDown, 'A')));
  EXPECT_TRUE(w.await(key(MsgId::Char, 'a')));
  EXPECT_TRUE(w.await(key(MsgId::KeyUp, 'A')));
  ASSERT_EQ(Shell("xdotool key Return").status, 0);
  EXPECT_TRUE(w.await(key(MsgId::KeyDown, kKeyEnter)));
  EXPECT_TRUE(w.await(key(MsgId::Char, kKeyEnter)));
  ASSERT_EQ(Shell("xdotool key space").status, 0);
  EXPECT_TRUE(w.await(key(MsgId::KeyDown, kKeySpace)));
  EXPECT_TRUE(w.await(key(MsgId::Char, ' ')));

  // The live Ctrl state, as the skip key reads it.
  ASSERT_EQ(Shell("xdotool keydown ctrl").status, 0);
  EXPECT_TRUE(Eventually([&] { return w.platform.keyDown(kKeyControl); }));
  ASSERT_EQ(Shell("xdotool keyup ctrl").status, 0);
  EXPECT_TRUE(Eventually([&] { return !w.platform.keyDown(kKeyControl); }));
}

TEST_F(RealWindow, TheCloseButtonIsOneCloseRequest) {
  ShownWindow w(1, 640, 480);
  ASSERT_NE(w.id, 0u);
  ASSERT_TRUE(SendCloseRequest(display(), w.id));
  EXPECT_TRUE(w.await([](const Message& m) { return m.id == MsgId::Close; }));
  // The window stays until the engine destroys it, and the request is not repeated.
  const auto until = Clock::now() + milliseconds(500);
  while (Clock::now() < until)
    w.pump();
  for (const Message& m : w.seen)
    EXPECT_NE(m.id, MsgId::Close);
  EXPECT_NE(FindWindow("--name '^orvn-window-test-" + std::to_string(getpid()) + "$'"), 0u);
  w.platform.destroyWindow();
  EXPECT_TRUE(Eventually(
      [&] { return FindWindow("--name '^orvn-window-test-" + std::to_string(getpid()) + "$'") == 0; }));
}

// Answers the box titled caption by pressing key in it, as a player would,
// while the test waits in the box. It is a process of its own, started before
// the box: the backend forks to show a box, and a thread of the test busy in
// Xlib or the C library at that moment could leave the box's process stuck on
// one of their locks. Should the box not go away, its client is killed, so
// that the test cannot wait for ever; should no box be found, the test ends.
class BoxAnswerer {
public:
  BoxAnswerer(const std::string& display, const std::string& caption, const std::string& key) {
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ != 0) return;
    bool pressed = false;
    unsigned long box = 0;
    auto lastPress = Clock::now() - seconds(10);
    const bool answered = Eventually([&] {
      const unsigned long found = FindTopLevelByTitle(display, caption);
      if (!found) return pressed;
      box = found;
      if (Clock::now() - lastPress > seconds(1)) {
        const std::string id = std::to_string(box);
        Shell("xdotool windowfocus " + id);
        pressed |= Shell("xdotool key --window " + id + " " + key).status == 0;
        lastPress = Clock::now();
      }
      return false;
    });
    if (answered) _exit(0);
    std::fprintf(stderr, "the box titled '%s' could not be answered\n", caption.c_str());
    if (box)
      Shell("xdotool windowkill " + std::to_string(box));
    else
      kill(test, SIGKILL);
    _exit(1);
  }
  // True when the box was answered by the key.
  bool answered() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return false;
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~BoxAnswerer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

private:
  pid_t pid_ = -1;
};

TEST_F(RealWindow, MessageBoxesWithAndWithoutTheWindow) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  SdlPlatform platform(SdlOptions{1, log});
  ASSERT_TRUE(platform.ok());
  {
    // Before the window exists: no parent. Escape is No.
    BoxAnswerer answerer(display(), "orvn box one", "Escape");
    EXPECT_EQ(platform.messageBox("orvn box one", Sjis("続けますか？"), BoxButtons::YesNo, BoxIcon::Question),
              BoxAnswer::No);
    EXPECT_TRUE(answerer.answered());
  }
  platform.createWindow(640, 480);
  platform.showWindow();
  {
    // Over the shown window. Return is Yes.
    BoxAnswerer answerer(display(), "orvn box two", "Return");
    EXPECT_EQ(platform.messageBox("orvn box two", "Again?", BoxButtons::YesNo, BoxIcon::Question),
              BoxAnswer::Yes);
    EXPECT_TRUE(answerer.answered());
  }
  {
    BoxAnswerer answerer(display(), Utf8(Sjis("エラー")), "Return");
    EXPECT_EQ(platform.messageBox(Sjis("エラー"), Sjis("一行目\n二行目"), BoxButtons::Ok, BoxIcon::Error),
              BoxAnswer::Ok);
    EXPECT_TRUE(answerer.answered());
  }
  std::rewind(log);
  char buffer[512] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(buffer, n),
            "box: orvn box one\t続けますか？\nbox: orvn box two\tAgain?\nbox: エラー\t一行目\\n二行目\n");
}

// The orvn program, started stopped, so that the test decides when it runs:
// it runs a few milliseconds at a time, and between the steps the test looks
// at its window while it cannot change.
class SteppedProgram {
public:
  SteppedProgram(const std::vector<std::string>& args, const std::string& display,
                 const std::string& errPath) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      std::vector<std::string> copies = args;
      std::string binary = ORVN_BINARY;
      std::vector<char*> argv{binary.data()};
      for (std::string& a : copies)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      raise(SIGSTOP);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    stopped_ = waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~SteppedProgram() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0 && exitStatus_ < 0; }
  bool stopped() const { return stopped_; }
  pid_t pid() const { return pid_; }
  int exitStatus() const { return exitStatus_; }
  // Lets it run for about ms milliseconds; returns how long it really ran (wall time).
  Clock::duration step(int ms) {
    const auto start = Clock::now();
    kill(pid_, SIGCONT);
    std::this_thread::sleep_for(milliseconds(ms));
    kill(pid_, SIGSTOP);
    const auto ran = Clock::now() - start;
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) record(status);
    return ran;
  }
  // Lets it run to its end; false when it did not end within the patience.
  bool finish() {
    kill(pid_, SIGCONT);
    const auto deadline = Clock::now() + kPatience;
    while (running() && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_) {
        if (WIFSTOPPED(status))
          kill(pid_, SIGCONT);
        else
          record(status);
      } else {
        std::this_thread::sleep_for(milliseconds(20));
      }
    }
    return !running();
  }

private:
  void record(int status) { exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
  pid_t pid_ = -1;
  bool stopped_ = false;
  int exitStatus_ = -1;
};

struct WindowCase {
  const char* firstLine;
  int width, height;
  std::vector<std::string> options;
  int scale; // expected; the screen is 2000 x 1600, room for the picture and the menu bar
};

TEST_F(RealWindow, TheGameWindowShowsWhatTheHeadlessRunShows) {
  const WindowCase cases[] = {
      {"", 640, 480, {}, 3},
      {";mode800\n", 800, 600, {}, 2},
      {"", 640, 480, {"--scale", "1"}, 1},
      {";mode800\n", 800, 600, {"--scale=1"}, 1},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(std::string(c.firstLine) + std::to_string(c.width) + " scale " + std::to_string(c.scale));
    GameFolder game;
    game.script(std::string(c.firstLine) + "*define\ngame\n*start\nend\n");
    // The headless picture of the same moment: the start-up wait after the window is shown.
    const std::string headlessShot = scratch_.path() + "headless.png";
    scratch_.write("input.txt", "200 screenshot " + headlessShot + "\n");
    ProgramRun headless = RunProgram({"--headless", "--input", scratch_.path() + "input.txt", game.path()});
    ASSERT_EQ(headless.exitStatus, 0) << headless.err;
    RgbImage expected;
    ASSERT_TRUE(ReadPng(headlessShot, expected));
    ASSERT_EQ(expected.width, c.width);

    // The window is looked at between steps of a few milliseconds, while the
    // start-up shows it for 500 ms before the game goes on. On a loaded machine
    // the looking can take longer than that, and the game may end before its
    // window matched: such an attempt tells nothing, and another is made.
    bool matched = false;
    std::string lastAttempt;
    for (int attempt = 0; attempt < 3 && !matched; ++attempt) {
      std::vector<std::string> args = c.options;
      for (const std::string& a : {std::string("--dump"), scratch_.path() + "dump.txt", game.path()})
        args.push_back(a);
      std::remove((scratch_.path() + "dump.txt").c_str());
      SteppedProgram program(args, display(), scratch_.path() + "err.txt");
      ASSERT_TRUE(program.stopped());
      unsigned long window = 0;
      long wrong = -2;
      RgbImage shown;
      const auto deadline = Clock::now() + kPatience;
      while (program.running() && Clock::now() < deadline) {
        program.step(3);
        if (!program.running()) break;
        window = FindWindow("--pid " + std::to_string(program.pid()));
        if (!window || !Capture(window, scratch_.path() + "window.png", shown)) continue;
        // The game's window has its menu bar above the picture.
        const int bar = shown.height - c.height * c.scale;
        if (bar <= 0) continue;
        wrong = Mismatches(
            shown, c.scale, [&](int x, int y) { return expected.pixel(x, y); }, c.width, c.height, bar);
        if (wrong == 0) break;
      }
      if (wrong != 0) {
        lastAttempt = "window " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
                      ", mismatching pixels " + std::to_string(wrong) + ", exit status " +
                      std::to_string(program.exitStatus()) + "\n" + scratch_.read("err.txt");
        continue;
      }
      matched = true;
      EXPECT_EQ(shown.width, c.width * c.scale);
      EXPECT_GT(shown.height, c.height * c.scale);
      // The window manager's close request, sent while the game shows its window; the player confirms it.
      BoxAnswerer answerer(display(), "終了確認", "Return");
      ASSERT_TRUE(SendCloseRequest(display(), window));
      ASSERT_TRUE(program.finish());
      EXPECT_TRUE(answerer.answered());
      EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
      EXPECT_EQ(scratch_.read("dump.txt"), "end=closed\n");
    }
    EXPECT_TRUE(matched) << "the window never showed the headless picture; last attempt: " << lastAttempt;
  }
}

// A cross-fade in the real window: captured while it runs, the window shows a
// mixture of the old screen (red) and the new one (blue), equal to neither.
TEST_F(RealWindow, AFadeInProgressShowsInTheWindow) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbg #ff0000,1\nbg #0000ff,10,8000\nend\n");
  SteppedProgram program({"--scale", "1", game.path()}, display(), scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  uint32_t between = 0, last = 0;
  const auto deadline = Clock::now() + kPatience;
  while (program.running() && Clock::now() < deadline && !between) {
    program.step(40);
    if (!program.running()) break;
    const unsigned long window = FindWindow("--pid " + std::to_string(program.pid()));
    RgbImage shown;
    if (!window || !Capture(window, scratch_.path() + "fade.png", shown) || shown.width != 640) continue;
    const int bar = shown.height - 480; // the menu bar above the picture
    last = shown.pixel(320, 240 + bar);
    const bool mixture = (last >> 16) > 0 && (last & 0xFF) > 0 && ((last >> 8) & 0xFF) == 0;
    if (mixture && last != 0xFF0000 && last != 0x0000FF) {
      between = last;
      // The whole window shows the mixture (alternate bytes may be one level apart).
      for (uint32_t corner : {shown.pixel(5, 5 + bar), shown.pixel(634, 474 + bar)})
        for (int shift : {16, 8, 0})
          EXPECT_LE(std::abs(int((corner >> shift) & 0xFF) - int((between >> shift) & 0xFF)), 8)
              << std::hex << corner;
    }
  }
  EXPECT_NE(between, 0u) << "no capture showed the fade part way; last centre " << std::hex << last;
  program.finish();
}

// The game reads the pointer in its own pixels at every window scale: a click
// springs the armed trap, and getmousepos then gives the game pixel under it.
TEST_F(RealWindow, GetmouseposGivesGamePixelsAtEveryScale) {
  GameFolder game;
  game.script("*define\ngame\n*start\ntrap *got\n*loop\nwait 20\ngoto *loop\n*got\ngetmousepos %1,%2\nend\n");
  struct Point {
    int x, y;
  };
  for (const int scale : {1, 2, 3}) {
    const Point point = scale == 1 ? Point{1, 478} : scale == 2 ? Point{321, 17} : Point{639, 240};
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::string dump = scratch_.path() + "dump.txt";
    std::remove(dump.c_str());
    SteppedProgram program({"--scale", std::to_string(scale), "--dump", dump, game.path()}, display(),
                           scratch_.path() + "err.txt");
    ASSERT_TRUE(program.stopped());
    unsigned long window = 0;
    const auto deadline = Clock::now() + kPatience;
    while (program.running() && !window && Clock::now() < deadline) {
      program.step(20);
      window = FindWindow("--pid " + std::to_string(program.pid()));
    }
    ASSERT_NE(window, 0u) << scratch_.read("err.txt");
    // The menu bar sits above the picture: find its height from the window's size.
    RgbImage shown;
    int bar = -1;
    ASSERT_TRUE(Eventually([&] {
      program.step(20);
      if (!Capture(window, scratch_.path() + "window.png", shown)) return false;
      bar = shown.height - 480 * scale;
      return bar > 0;
    })) << scratch_.read("err.txt");
    // The last window pixel of the game pixel: any pixel of it must give the game pixel.
    const std::string id = std::to_string(window);
    const int wx = point.x * scale + scale - 1, wy = bar + point.y * scale + scale - 1;
    ASSERT_EQ(Shell("xdotool mousemove --window " + id + " " + std::to_string(wx) + " " + std::to_string(wy))
                  .status,
              0);
    // A click made before the trap is armed does not spring it: click until the game ends.
    const auto clicking = Clock::now() + kPatience;
    while (program.running() && Clock::now() < clicking) {
      ASSERT_EQ(Shell("xdotool click 1").status, 0);
      program.step(100);
    }
    ASSERT_FALSE(program.running()) << scratch_.read("err.txt");
    EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
    EXPECT_EQ(scratch_.read("dump.txt"),
              "%1=" + std::to_string(point.x) + "\n%2=" + std::to_string(point.y) + "\nend=end\n");
  }
}


// The game's menu bar in a real window: clicks open its menus (drawn in the
// Japanese font above the picture) and choosing an item reaches the engine as
// the menu command, here the version box.
TEST_F(RealWindow, TheMenuBarOpensAndChoosesItems) {
  GameFolder game;
  game.script(
      "*define\nversionstr \"Menu test\",\"orvn\"\ngame\n*start\nbg #0000ff,1\nbg #0000ff,10,60000\nend\n");
  SteppedProgram program({"--scale", "1", game.path()}, display(), scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  unsigned long window = 0;
  RgbImage shown;
  // Wait for the window with its bar above the picture.
  ASSERT_TRUE(Eventually([&] {
    program.step(50);
    window = FindWindow("--pid " + std::to_string(program.pid()));
    return window && Capture(window, scratch_.path() + "bar.png", shown) && shown.height > 480 &&
           shown.pixel(320, shown.height - 240) == 0x0000FF;
  })) << scratch_.read("err.txt")
      << " window " << window << " " << shown.width << "x" << shown.height << " " << std::hex
      << (shown.width ? shown.pixel(320, shown.height - 240) : 0);
  const int bar = shown.height - 480;
  const std::string id = std::to_string(window);
  // The picture starts below the bar: the bar's rows are not the picture's colour.
  EXPECT_NE(shown.pixel(320, bar / 2), 0x0000FFu);
  // "バージョン情報" sits at the end of the bar; at this width the bar has two rows.
  // Find it by clicking along the last row until the version box comes.
  BoxAnswerer answerer(display(), "バージョン情報", "Return");
  bool boxShown = false;
  for (int x = 150; x < 300 && !boxShown; x += 30) {
    Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(bar - 10) +
          " click 1");
    for (int i = 0; i < 10 && !boxShown; ++i) {
      program.step(30);
      boxShown = scratch_.read("err.txt").find("box: バージョン情報\tMenu test\\norvn") != std::string::npos;
    }
  }
  EXPECT_TRUE(boxShown) << scratch_.read("err.txt");
  // The box is the program's: it runs freely while the answerer presses Return in it.
  kill(program.pid(), SIGCONT);
  EXPECT_TRUE(answerer.answered());
}

// The input dialog in the program's window: an ImGui modal over the picture
// with its Japanese caption and prompt. Typed text reaches its edit box, a
// rejected answer shows a box and keeps the dialog with the text, Esc does
// nothing without a default text and gives the default text with one.
TEST_F(RealWindow, TheInputDialogTakesTypedTextAndEscTheDefault) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbg #0000ff,1\n"
              "inputstr $1,\"名前を入力してください\",10,0\n"
              "input $2,\"あだ名は？\",\"タロ\",8,0\nend\n");
  SteppedProgram program({"--scale", "1", "--dump", scratch_.path() + "dump.txt", game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  kill(program.pid(), SIGCONT);
  unsigned long window = 0;
  RgbImage shown;
  // The dialog is centred on the picture: its edit box is light where the picture is blue.
  auto light = [](uint32_t rgb) { return (rgb >> 16) > 0xB0 && ((rgb >> 8) & 0xFF) > 0xB0; };
  ASSERT_TRUE(Eventually([&] {
    window = FindWindow("--pid " + std::to_string(program.pid()));
    return window && Capture(window, scratch_.path() + "dialog.png", shown) && shown.height > 480 &&
           light(shown.pixel(320, shown.height - 240));
  })) << scratch_.read("err.txt");
  // Around the dialog the picture stays (dimmed) blue.
  EXPECT_FALSE(light(shown.pixel(20, shown.height - 20)));
  const std::string id = std::to_string(window);
  ASSERT_EQ(Shell("xdotool windowfocus --sync " + id).status, 0);
  // No default text: Esc leaves the dialog open.
  ASSERT_EQ(Shell("xdotool key Escape").status, 0);
  ASSERT_EQ(Shell("xdotool type --delay 20 abcdefghijk").status, 0);
  {
    BoxAnswerer answerer(display(), "文字列入力", "Return");
    ASSERT_EQ(Shell("xdotool key Return").status, 0);
    EXPECT_TRUE(answerer.answered());
  }
  EXPECT_NE(scratch_.read("err.txt").find("box: 文字列入力\t文字列が長すぎます。\n"), std::string::npos)
      << scratch_.read("err.txt");
  // The dialog is back with the rejected text: select it all and type over it.
  ASSERT_EQ(Shell("xdotool windowfocus --sync " + id).status, 0);
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_EQ(Shell("xdotool key ctrl+a").status, 0);
  ASSERT_EQ(Shell("xdotool type --delay 20 abc").status, 0);
  ASSERT_EQ(Shell("xdotool key Return").status, 0);
  // The second dialog has a default text: Esc gives it.
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_EQ(Shell("xdotool key Escape").status, 0);
  ASSERT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  EXPECT_EQ(scratch_.read("dump.txt"), "$1=\"abc\"\n$2=\"タロ\"\nend=end\n") << scratch_.read("err.txt");
}

// The window's close button while the dialog is open: the engine asks, and
// the confirmed close ends the game without an answer.
TEST_F(RealWindow, TheCloseButtonWorksWhileTheInputDialogIsOpen) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbg #0000ff,1\ninputnum %1,\"数は？\"\nmov %2,1\nend\n");
  SteppedProgram program({"--scale", "1", "--dump", scratch_.path() + "dump.txt", game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  kill(program.pid(), SIGCONT);
  unsigned long window = 0;
  RgbImage shown;
  auto light = [](uint32_t rgb) { return (rgb >> 16) > 0xB0 && ((rgb >> 8) & 0xFF) > 0xB0; };
  ASSERT_TRUE(Eventually([&] {
    window = FindWindow("--pid " + std::to_string(program.pid()));
    return window && Capture(window, scratch_.path() + "dialog.png", shown) && shown.height > 480 &&
           light(shown.pixel(320, shown.height - 240));
  })) << scratch_.read("err.txt");
  BoxAnswerer answerer(display(), "終了確認", "Return");
  ASSERT_TRUE(SendCloseRequest(display(), window));
  ASSERT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_TRUE(answerer.answered());
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  EXPECT_EQ(scratch_.read("dump.txt"), "end=closed\n") << scratch_.read("err.txt");
}

// Japanese text comes through SDL's text input as an IME sends it: text it is
// still composing, during which Return belongs to the IME, then the committed
// text. The dialog hands it back as CP932. (Xvfb has no IME: a timer sends
// the events the IME would.)
TEST_F(RealWindow, TheInputDialogTakesComposedJapaneseTextAsCp932) {
  ShownWindow w(1, 640, 480);
  ASSERT_TRUE(w.platform.ok());
  ASSERT_NE(w.id, 0u);
  struct Feed {
    int step = 0;
  } feed;
  auto push = [](Uint32 interval, void* data) -> Uint32 {
    Feed& f = *static_cast<Feed*>(data);
    SDL_Event e{};
    auto key = [&](SDL_Keycode sym, SDL_Scancode code) {
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.sym = sym;
      e.key.keysym.scancode = code;
    };
    switch (f.step++) {
    case 0:
      e.type = SDL_TEXTEDITING;
      std::snprintf(e.edit.text, sizeof e.edit.text, "%s", "かめい");
      break;
    case 1: key(SDLK_RETURN, SDL_SCANCODE_RETURN); break; // the IME's: it commits
    case 2:
      e.type = SDL_TEXTINPUT;
      std::snprintf(e.text.text, sizeof e.text.text, "%s", "仮名");
      break;
    default: key(SDLK_RETURN, SDL_SCANCODE_RETURN); break; // the dialog's "決定"
    }
    SDL_PushEvent(&e);
    return f.step > 3 ? 0 : interval;
  };
  const SDL_TimerID timer = SDL_AddTimer(150, push, &feed);
  ASSERT_NE(timer, 0);
  InputDialogView view;
  const std::string caption = Sjis("文字列入力"), prompt = Sjis("名前は？");
  view.captionCp932 = caption;
  view.promptCp932 = prompt;
  view.width = 347;
  view.height = 106;
  view.prompt = PixelRect{10, 10, 319, 19};
  view.edit = PixelRect{10, 39, 229, 25};
  view.button = PixelRect{270, 37, 60, 30};
  std::string text;
  EXPECT_EQ(w.platform.inputDialog(view, text, w.queue), DialogOutcome::Confirmed);
  SDL_RemoveTimer(timer);
  EXPECT_EQ(feed.step, 4);
  EXPECT_EQ(Utf8(text), "仮名");
  EXPECT_EQ(text, Sjis("仮名"));
  EXPECT_TRUE(w.queue.empty()); // the engine's queue got nothing from the dialog
}

} // namespace
