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

#include <algorithm>
#include <atomic>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/bmp.h"
#include "graphics/surface.h"
#include "menus/menu_bar.h"
#include "platform/png_file.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "platform/process.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_picture.h"
#include "tests/support/video_files.h"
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

// A click that lands just before the engine's wait begins is dropped as stale
// input by that wait, as a player's would be; a test that cannot see when the
// wait began clicks again until what the click opens shows.
bool ClickUntilShown(const std::string& button, const std::function<bool()>& shown) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Shell("xdotool click " + button).status != 0) return false;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < deadline) {
      if (shown()) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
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

  ShownWindow(int scale, int width, int height) : ShownWindow(SdlOptions{scale, nullptr}, width, height) {}
  ShownWindow(SdlOptions options, int width, int height) : platform(std::move(options)) {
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
        wrong = Mismatches(
            image, 1, [&](int x, int y) { return picture.get(x, y); }, 640, 480);
        return wrong == 0;
      },
      [&] {
        const auto until = Clock::now() + milliseconds(20);
        while (Clock::now() < until)
          w.platform.yieldStatement();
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

// The bar's share of the input, in a window of this process fed with made-up
// events (the real pointer kept off the window): what the bar takes never
// reaches the game, a release goes where its press went, and nothing stays taken.
struct FedWindow : ShownWindow {
  FedWindow() : ShownWindow(1, 640, 480) {
    Shell("xdotool mousemove 1999 1599");
    platform.setMenuBar(BuiltInMenuBar());
    feed();
  }
  // Pushes the events and lets the window take them; the game's messages
  // other than repaints, timer ticks and pointer moves (feedWithMoves keeps those).
  template <class... Events> std::vector<MsgId> feed(const Events&... events) {
    return take(false, {events...});
  }
  template <class... Events> std::vector<MsgId> feedWithMoves(const Events&... events) {
    return take(true, {events...});
  }
  std::vector<MsgId> take(bool moves, std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events)
      SDL_PushEvent(&e);
    for (int i = 0; i < 5; ++i)
      pump();
    std::vector<MsgId> got;
    for (const Message& m : seen)
      if (m.id != MsgId::Paint && m.id != MsgId::Timer && (moves || m.id != MsgId::MouseMove))
        got.push_back(m.id);
    seen.clear();
    return got;
  }
};

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Button(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event KeyEvent(bool down, SDL_Keycode key, SDL_Scancode code) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

using Ids = std::vector<MsgId>;
const Ids kClick{MsgId::LButtonDown, MsgId::LButtonUp};
const Ids kReturn{MsgId::KeyDown, MsgId::Char, MsgId::KeyUp};
constexpr int kMenuX = 15, kBarY = 8;           // on "画面", the first label
constexpr int kPictureX = 320, kPictureY = 300; // on the picture below the bar

TEST_F(RealWindow, TheBarTakesTheInputOfItsMenusAndNoMore) {
  FedWindow w;
  ASSERT_NE(w.id, 0u);
  const SDL_Event returnDown = KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
  const SDL_Event returnUp = KeyEvent(false, SDLK_RETURN, SDL_SCANCODE_RETURN);
  const SDL_Event escapeDown = KeyEvent(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  const SDL_Event escapeUp = KeyEvent(false, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  // A click on a label, press and release taken together, opens its menu;
  // the keys are the open menu's.
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY)), Ids{});
  EXPECT_EQ(w.feed(returnDown, returnUp), Ids{});
  // A click beside the open menu closes it and is not the game's; the game
  // learns where the pointer is now.
  EXPECT_EQ(w.feedWithMoves(Button(true, kPictureX, kPictureY), Button(false, kPictureX, kPictureY)),
            Ids{MsgId::MouseMove});
  EXPECT_EQ(w.feed(Button(true, kPictureX, kPictureY), Button(false, kPictureX, kPictureY)), kClick);
  EXPECT_EQ(w.feed(returnDown, returnUp), kReturn);
  // Escape closes an open menu, and keys are the game's again.
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY)), Ids{});
  EXPECT_EQ(w.feed(escapeDown, escapeUp), Ids{});
  EXPECT_EQ(w.feed(returnDown, returnUp), kReturn);
  // A key held down in an open menu stays the menu's, its repeats too, after Escape closed the menu.
  SDL_Event returnRepeat = returnDown;
  returnRepeat.key.repeat = 1;
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY), returnDown), Ids{});
  EXPECT_EQ(w.feed(escapeDown, escapeUp), Ids{});
  EXPECT_EQ(w.feed(returnRepeat, returnUp), Ids{});
  EXPECT_EQ(w.feed(returnDown, returnUp), kReturn);
  // A key pressed for the game is released for the game, even over an open menu.
  EXPECT_EQ(w.feed(returnDown), (Ids{MsgId::KeyDown, MsgId::Char}));
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY), returnUp), Ids{MsgId::KeyUp});
  EXPECT_EQ(w.feed(escapeDown, escapeUp), Ids{});
  // A release goes where its press went: a press on the picture released on
  // the bar is the game's click; a press on the bar released on the picture is not.
  EXPECT_EQ(
      w.feed(Button(true, kPictureX, kPictureY), Motion(kPictureX, kBarY), Button(false, kPictureX, kBarY)),
      kClick);
  EXPECT_EQ(
      w.feed(Button(true, 630, kBarY), Motion(kPictureX, kPictureY), Button(false, kPictureX, kPictureY)),
      Ids{});
  EXPECT_EQ(w.feed(Button(true, kPictureX, kPictureY), Button(false, kPictureX, kPictureY)), kClick);
  // A press on the bar whose release never comes (a box took the input) holds nothing after the focus is
  // lost.
  EXPECT_EQ(w.feed(Button(true, 630, kBarY)), Ids{});
  EXPECT_EQ(w.feed(FocusLost()), Ids{});
  EXPECT_EQ(w.feed(Button(true, kPictureX, kPictureY), Button(false, kPictureX, kPictureY)), kClick);
}

// In full screen the engine shows and hides the bar; while hidden the top is
// the game's, and an open menu keeps the bar (and the pointer) until it closes,
// whatever the engine asked meanwhile.
TEST_F(RealWindow, AnOpenMenuKeepsTheFullScreenBar) {
  FedWindow w;
  ASSERT_NE(w.id, 0u);
  ASSERT_TRUE(w.platform.setFullScreen(true));
  w.platform.setMenuBarShown(false);
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY)), kClick);
  w.platform.setMenuBarShown(true);
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY)), Ids{});
  // The engine hides the bar (the pointer left the top while it opened).
  w.platform.setMenuBarShown(false);
  EXPECT_EQ(w.feedWithMoves(Motion(1000, 1200)), Ids{});
  EXPECT_EQ(w.feedWithMoves(Button(true, 1000, 1200), Button(false, 1000, 1200)), Ids{MsgId::MouseMove});
  // Closed, the bar is hidden as the engine wants: the top is the game's again.
  EXPECT_EQ(w.feed(Button(true, kMenuX, kBarY), Button(false, kMenuX, kBarY)), kClick);
  EXPECT_TRUE(w.platform.setFullScreen(false));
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
  // Lets it run freely; poll() then tells whether it ended.
  void resume() { kill(pid_, SIGCONT); }
  // Records the end of a freely running program; true while it runs.
  bool poll() {
    int status = 0;
    if (running() && waitpid(pid_, &status, WNOHANG) == pid_) record(status);
    return running();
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
    if (!mixture || last == 0xFF0000 || last == 0x0000FF) continue;
    // The whole window shows the mixture (alternate bytes may be one level
    // apart). A capture taken while the next step was being drawn has two
    // steps in it: take another.
    bool whole = true;
    for (uint32_t corner : {shown.pixel(5, 5 + bar), shown.pixel(634, 474 + bar)})
      for (int shift : {16, 8, 0})
        whole = whole && std::abs(int((corner >> shift) & 0xFF) - int((last >> shift) & 0xFF)) <= 8;
    if (whole) between = last;
  }
  EXPECT_NE(between, 0u) << "no capture showed the whole window part way through the fade; last centre "
                         << std::hex << last;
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

// Reading the menus off the screen. Their text is dark grey ink on light
// grey or white, unlike the test pictures (pure blue); the black borders of
// full screen are never scanned, as only the bar and the open menu are.
bool Ink(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  return high < 120 && high - low < 40;
}

bool Light(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200;
}

struct Span {
  int first = 0, last = 0;
  int middle() const { return (first + last) / 2; }
};

struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive; empty while x1 < x0
  bool empty() const { return x1 < x0 || y1 < y0; }
  bool operator==(const Box&) const = default;
};

// The runs of columns (alongX) or rows of box that hold ink; runs with fewer
// than minGap blank lines between them are one run.
std::vector<Span> InkRuns(const RgbImage& image, const Box& box, bool alongX, int minGap) {
  std::vector<Span> runs;
  const int from = alongX ? box.x0 : box.y0, to = alongX ? box.x1 : box.y1;
  const int acrossFrom = alongX ? box.y0 : box.x0, acrossTo = alongX ? box.y1 : box.x1;
  for (int i = from; i <= to; ++i) {
    bool ink = false;
    for (int j = acrossFrom; j <= acrossTo && !ink; ++j)
      ink = Ink(alongX ? image.pixel(i, j) : image.pixel(j, i));
    if (!ink) continue;
    if (!runs.empty() && i - runs.back().last - 1 < minGap)
      runs.back().last = i;
    else
      runs.push_back(Span{i, i});
  }
  return runs;
}

// The top-level labels of a bar barHeight high at the top of the image, left
// to right. Labels stand 9 or more columns apart; within one, a narrow kana
// such as "ト" leaves up to 6 blank columns.
std::vector<Span> BarLabels(const RgbImage& image, int barHeight) {
  return InkRuns(image, Box{0, 1, image.width - 1, barHeight - 2}, true, 8);
}

// The rows of labels on the bar: each is a run of rows with ink.
size_t BarRows(const RgbImage& image, int barHeight) {
  return InkRuns(image, Box{0, 0, image.width - 1, barHeight - 1}, false, 3).size();
}

// The height of the bar: its light rows from the top, after the border line,
// at column x where no label lies.
int LightRowsFromTop(const RgbImage& image, int x) {
  int y = 1;
  while (y < image.height && Light(image.pixel(x, y)))
    ++y;
  return y + 1; // and the border line below
}

// The pixels of region that differ between two pictures of one size, as a box.
Box Changed(const RgbImage& before, const RgbImage& after, const Box& region) {
  Box changed{region.x1 + 1, region.y1 + 1, region.x0 - 1, region.y0 - 1};
  for (int y = region.y0; y <= region.y1; ++y)
    for (int x = region.x0; x <= region.x1; ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) {
        changed.x0 = std::min(changed.x0, x);
        changed.y0 = std::min(changed.y0, y);
        changed.x1 = std::max(changed.x1, x);
        changed.y1 = std::max(changed.y1, y);
      }
  return changed;
}

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// Where the X server has the window (without a window manager, its client area).
Geometry WindowGeometry(unsigned long window) {
  Geometry g;
  const ShellResult r = Shell("xdotool getwindowgeometry --shell " + std::to_string(window));
  if (r.status != 0) return g;
  std::sscanf(r.out.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y, &g.width, &g.height);
  return g;
}

// A game window driven like a player: the pointer moved, a pause, then the
// click, so that the game has seen where the pointer is first.
struct PlayerAtWindow {
  unsigned long window = 0;
  std::string shotPath;

  bool move(int x, int y) const {
    const bool moved = Shell("xdotool mousemove --window " + std::to_string(window) + " " +
                             std::to_string(x) + " " + std::to_string(y))
                           .status == 0;
    std::this_thread::sleep_for(milliseconds(150));
    return moved;
  }
  bool click(int x, int y) const { return move(x, y) && Shell("xdotool click 1").status == 0; }
  bool key(const std::string& name) const {
    const bool pressed = Shell("xdotool key " + name).status == 0;
    std::this_thread::sleep_for(milliseconds(150));
    return pressed;
  }
  bool capture(RgbImage& image) const { return Capture(window, shotPath, image); }

  // Opens the menu of a top-level label by a click; the menu is the box that
  // changed below the bar once it stopped changing. False when none opened.
  bool openMenu(const Span& label, int barHeight, Box& menu, RgbImage& shown) const {
    RgbImage before;
    if (!capture(before) || !click(label.middle(), barHeight / 2)) return false;
    const Box region{0, barHeight, std::min(before.width, 640) - 1,
                     std::min(before.height, barHeight + 300) - 1};
    Box last;
    return Eventually([&] {
      if (!capture(shown) || shown.width != before.width || shown.height != before.height) return false;
      const Box changed = Changed(before, shown, region);
      const bool settled = !changed.empty() && changed.y1 - changed.y0 > 20 && changed == last;
      last = changed;
      menu = changed;
      return settled;
    });
  }
  // Waits until the menu's box shows what before shows there again.
  bool awaitMenuClosed(const RgbImage& before, const Box& menu) const {
    return Eventually([&] {
      RgbImage now;
      return capture(now) && now.width == before.width && now.height == before.height &&
             Changed(before, now, menu).empty();
    });
  }
};

// The item rows of an open menu, top to bottom.
std::vector<Span> MenuRows(const RgbImage& image, const Box& menu) {
  return InkRuns(image, Box{menu.x0 + 1, menu.y0 + 1, menu.x1 - 1, menu.y1 - 1}, false, 3);
}

// Whether the item of a row carries the check mark, drawn at the menu's right edge.
bool Checked(const RgbImage& image, const Box& menu, const Span& row) {
  return !InkRuns(image, Box{menu.x1 - 20, row.first, menu.x1 - 2, row.last}, true, 1).empty();
}

// Whether the item of a row is lit as the one under the pointer: most of its
// middle line is the light blue of the hovered item.
bool Lit(const RgbImage& image, const Box& menu, const Span& row) {
  int lit = 0;
  for (int x = menu.x0 + 1; x < menu.x1; ++x) {
    const uint32_t p = image.pixel(x, row.middle());
    lit += (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 160 && ((p >> 8) & 0xFF) < 210;
  }
  return lit > (menu.x1 - menu.x0) / 2;
}

std::vector<bool> CheckMarks(const RgbImage& image, const Box& menu) {
  std::vector<bool> marks;
  for (const Span& row : MenuRows(image, menu))
    marks.push_back(Checked(image, menu, row));
  return marks;
}

// The game of the menu tests: two click traps one after the other, so that
// it ends at the second click (or Return) that reaches it, and the dump tells
// how far it came.
std::string TwoClicksEnd(const std::string& define) {
  return "*define\n" + define +
         "game\n*start\nbg #0000ff,1\ntrap *first\n*wait1\nwait 20\ngoto *wait1\n"
         "*first\nmov %1,1\ntrap *second\n*wait2\nwait 20\ngoto *wait2\n*second\nmov %2,1\nend\n";
}

// Waits for the window of the freely running program with its picture below
// the bar; the bar's height is the window's height less the picture's.
bool AwaitGameWindow(SteppedProgram& program, PlayerAtWindow& player, RgbImage& shown, int& bar) {
  return Eventually([&] {
    player.window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!player.window || !player.capture(shown) || shown.width != 640 || shown.height <= 480) return false;
    bar = shown.height - 480;
    return shown.pixel(320, bar + 240) == 0x0000FF;
  });
}

// The game still waits for its first click after all the player did on the
// menus: one click on the picture takes it to the second trap, where it waits,
// and Return there ends it. Had a click or key given to a menu reached the
// game, the first click would already end it.
void ExpectTheGameSawOnlyTheLastTwoInputs(SteppedProgram& program, const PlayerAtWindow& player, int bar,
                                          const GameFolder& scratch) {
  ASSERT_TRUE(program.poll()) << scratch.read("err.txt");
  ASSERT_TRUE(player.click(320, bar + 200));
  std::this_thread::sleep_for(milliseconds(1000));
  ASSERT_TRUE(program.poll()) << "a click or key given to a menu reached the game";
  ASSERT_TRUE(player.key("Return"));
  ASSERT_TRUE(Eventually([&] { return !program.poll(); }));
  EXPECT_EQ(program.exitStatus(), 0) << scratch.read("err.txt");
  EXPECT_EQ(scratch.read("dump.txt"), "%1=1\n%2=1\nend=end\n");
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
  // The built-in bar fits one row of the 640-pixel window; "バージョン情報" is its eighth label.
  EXPECT_EQ(BarRows(shown, bar), 1u);
  const std::vector<Span> labels = BarLabels(shown, bar);
  ASSERT_EQ(labels.size(), 9u);
  BoxAnswerer answerer(display(), "バージョン情報", "Return");
  Shell("xdotool mousemove --window " + id + " " + std::to_string(labels[7].middle()) + " " +
        std::to_string(bar / 2));
  program.step(100);
  Shell("xdotool click 1");
  bool boxShown = false;
  for (int i = 0; i < 300 && !boxShown; ++i) {
    program.step(30);
    boxShown = scratch_.read("err.txt").find("box: バージョン情報\tMenu test\\norvn") != std::string::npos;
  }
  EXPECT_TRUE(boxShown) << scratch_.read("err.txt");
  // The box is the program's: it runs freely while the answerer presses Return in it.
  kill(program.pid(), SIGCONT);
  EXPECT_TRUE(answerer.answered());
}

// Buttons in a real window: the pointer moved by xdotool highlights the
// picture button (its rectangle copied from the button sheet) and then the
// sprite button (its second cell), the first going dark again; a click on the
// sprite button ends the wait with its number.
TEST_F(RealWindow, ButtonsLightUnderThePointerAndAClickChoosesOne) {
  GameFolder game;
  Surface sheet, cells;
  ASSERT_TRUE(CreateSurface(sheet, 60, 40) && CreateSurface(cells, 80, 40));
  FillSurface(sheet, 0x00FF00);
  FillSurface(cells, 0x0000FF);
  FillRect(cells, 40, 0, 79, 39, 0xFFFF00);
  ASSERT_TRUE(SaveBmpFile(sheet.bitmap, game.path() + "sheet.bmp"));
  ASSERT_TRUE(SaveBmpFile(cells.bitmap, game.path() + "cells.bmp"));
  game.script("*define\ngame\n*start\nbtndef \"sheet.bmp\"\nbtn 7,100,100,60,40,0,0\n"
              "lsp 3,\":c/2,0,3;cells.bmp\",300,100\nspbtn 3,8\nprint 1\nbtnwait %1\nend\n");
  const std::string dump = scratch_.path() + "dump.txt";
  SteppedProgram program({"--scale", "1", "--dump", dump, game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  // The window with the sprite at rest (cell 0, blue) below the menu bar.
  ASSERT_TRUE(Eventually([&] {
    program.step(30);
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !Capture(window, scratch_.path() + "rest.png", shown) || shown.height <= 480) return false;
    bar = shown.height - 480;
    return shown.pixel(320, 120 + bar) == 0x0000FF;
  })) << scratch_.read("err.txt");
  const std::string id = std::to_string(window);
  EXPECT_EQ(shown.pixel(130, 120 + bar), 0x000000u) << "the picture button at rest";

  auto moveTo = [&](int x, int y) {
    return Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y + bar))
               .status == 0;
  };
  auto awaitPixels = [&](const char* name, std::vector<std::pair<int, uint32_t>> want) {
    return Eventually([&] {
      program.step(30);
      if (!Capture(window, scratch_.path() + name, shown)) return false;
      for (const auto& [x, colour] : want)
        if (shown.pixel(x, 120 + bar) != colour) return false;
      return true;
    });
  };
  ASSERT_TRUE(moveTo(130, 120));
  EXPECT_TRUE(awaitPixels("picture.png", {{101, 0x00FF00}, {130, 0x00FF00}, {320, 0x0000FF}}))
      << "picture button lit: " << std::hex << shown.pixel(130, 120 + bar);
  ASSERT_TRUE(moveTo(320, 120));
  EXPECT_TRUE(awaitPixels("sprite.png", {{130, 0x000000}, {320, 0xFFFF00}, {339, 0xFFFF00}}))
      << "sprite button lit: " << std::hex << shown.pixel(320, 120 + bar);
  ASSERT_EQ(Shell("xdotool click --window " + id + " 1").status, 0);
  EXPECT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  EXPECT_EQ(scratch_.read("dump.txt"), "%1=8\nend=end\n");
}

// "表示形式" → "一ページごと" chosen with real clicks: the engine answers the
// command with its bar, whose check mark has moved to the item when the menu
// is opened again. (The page mode itself shows only once click waits exist.)
TEST_F(RealWindow, PageModeIsChosenFromTheMenuBar) {
  GameFolder game;
  // With auto mode on offer: the widest built-in bar.
  game.script(TwoClicksEnd("mode_ext\n"));
  SteppedProgram program({"--scale", "1", "--dump", scratch_.path() + "dump.txt", game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  program.resume();
  PlayerAtWindow player{0, scratch_.path() + "window.png"};
  RgbImage shown;
  int bar = 0;
  ASSERT_TRUE(AwaitGameWindow(program, player, shown, bar)) << scratch_.read("err.txt");
  EXPECT_EQ(BarRows(shown, bar), 1u);
  const std::vector<Span> labels = BarLabels(shown, bar);
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(shown.pixel(5, bar + 5), 0x0000FFu) << "the bar covers the picture";

  Box menu;
  RgbImage before = shown, opened;
  ASSERT_TRUE(player.openMenu(labels[2], bar, menu, opened));
  ASSERT_EQ(CheckMarks(opened, menu), (std::vector<bool>{true, false, false})) << "デフォルト is checked (戻る is no choice)";
  // The item under the pointer is lit as soon as the pointer is there.
  const std::vector<Span> rows = MenuRows(opened, menu);
  ASSERT_TRUE(player.move(menu.x0 + 20, rows[1].middle()));
  EXPECT_TRUE(Eventually([&] { return player.capture(shown) && Lit(shown, menu, rows[1]); }));
  EXPECT_FALSE(Lit(shown, menu, rows[0]));
  ASSERT_TRUE(player.click(menu.x0 + 20, rows[1].middle()));
  ASSERT_TRUE(player.awaitMenuClosed(before, menu));

  ASSERT_TRUE(player.openMenu(labels[2], bar, menu, opened));
  EXPECT_EQ(CheckMarks(opened, menu), (std::vector<bool>{false, true, false})) << "一ページごと is checked";
  // Escape closes the menu.
  ASSERT_TRUE(player.key("Escape"));
  ASSERT_TRUE(player.awaitMenuClosed(before, menu));
  ExpectTheGameSawOnlyTheLastTwoInputs(program, player, bar, scratch_);
}

// Full screen and back with real clicks on the menu bar. In full screen the
// bar shows only near the top, but an open menu keeps it until the menu is
// closed, and neither the clicks nor the keys given to a menu reach the game.
TEST_F(RealWindow, FullScreenAndBackFromTheMenuBar) {
  GameFolder game;
  game.script(TwoClicksEnd(""));
  SteppedProgram program({"--scale", "1", "--dump", scratch_.path() + "dump.txt", game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  program.resume();
  PlayerAtWindow player{0, scratch_.path() + "window.png"};
  RgbImage shown;
  int bar = 0;
  ASSERT_TRUE(AwaitGameWindow(program, player, shown, bar)) << scratch_.read("err.txt");
  const Geometry windowed = WindowGeometry(player.window);
  EXPECT_EQ(windowed.width, 640);
  EXPECT_EQ(windowed.height, 480 + bar);

  // "画面" → "フルスクリーン": the window covers the 2000 x 1600 screen.
  Box menu;
  RgbImage opened;
  std::vector<Span> labels = BarLabels(shown, bar);
  ASSERT_EQ(labels.size(), 9u);
  ASSERT_TRUE(player.openMenu(labels[0], bar, menu, opened));
  ASSERT_EQ(CheckMarks(opened, menu), (std::vector<bool>{false, true})) << "ウィンドウ is checked";
  ASSERT_TRUE(player.click(menu.x0 + 20, MenuRows(opened, menu)[0].middle()));
  const Geometry screen{0, 0, 2000, 1600};
  EXPECT_TRUE(Eventually([&] { return WindowGeometry(player.window) == screen; }))
      << WindowGeometry(player.window);

  // Away from the top the bar hides: the picture, fitted and letterboxed (2000 x 1500 from y 50).
  auto barShown = [&](const RgbImage& image) { return Light(image.pixel(1990, 5)); };
  ASSERT_TRUE(player.move(1000, 800));
  ASSERT_TRUE(Eventually([&] { return player.capture(shown) && shown.width == 2000 && !barShown(shown); }));
  EXPECT_EQ(shown.pixel(1000, 25), 0x000000u);
  EXPECT_EQ(shown.pixel(1000, 60), 0x0000FFu);
  // At the top it shows, in one row over the border above the picture.
  ASSERT_TRUE(player.move(1000, 3));
  ASSERT_TRUE(Eventually([&] { return player.capture(shown) && shown.width == 2000 && barShown(shown); }));
  const int fullBar = LightRowsFromTop(shown, 1990);
  EXPECT_LE(fullBar, 50) << "the bar covers the picture";
  EXPECT_EQ(BarRows(shown, fullBar), 1u);
  labels = BarLabels(shown, fullBar);
  ASSERT_EQ(labels.size(), 9u);

  // An open menu keeps the bar while the pointer is far below, until a click
  // beside the menu closes it; that click is not the game's.
  RgbImage before = shown;
  ASSERT_TRUE(player.openMenu(labels[0], fullBar, menu, opened));
  EXPECT_EQ(CheckMarks(opened, menu), (std::vector<bool>{true, false})) << "フルスクリーン is checked";
  ASSERT_TRUE(player.move(1000, 1200));
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_TRUE(player.capture(shown));
  EXPECT_TRUE(barShown(shown));
  EXPECT_TRUE(Changed(opened, shown, menu).empty()) << "the menu closed by itself";
  ASSERT_TRUE(player.click(1000, 1200));
  EXPECT_TRUE(Eventually([&] { return player.capture(shown) && shown.width == 2000 && !barShown(shown); }))
      << "the bar stayed after the menu closed";

  // Return in an open menu is the menu's; Escape closes it and leaves the bar under the pointer.
  ASSERT_TRUE(player.move(1000, 3));
  ASSERT_TRUE(Eventually([&] { return player.capture(before) && before.width == 2000 && barShown(before); }));
  ASSERT_TRUE(player.openMenu(labels[0], fullBar, menu, opened));
  ASSERT_TRUE(player.key("Return"));
  ASSERT_TRUE(player.key("Escape"));
  ASSERT_TRUE(player.awaitMenuClosed(before, menu));
  ASSERT_TRUE(player.capture(shown));
  EXPECT_TRUE(barShown(shown));

  // "画面" → "ウィンドウ": the window as it was, where it was.
  ASSERT_TRUE(player.openMenu(labels[0], fullBar, menu, opened));
  ASSERT_TRUE(player.click(menu.x0 + 20, MenuRows(opened, menu)[1].middle()));
  EXPECT_TRUE(Eventually([&] { return WindowGeometry(player.window) == windowed; }))
      << WindowGeometry(player.window) << " instead of " << windowed;
  ASSERT_TRUE(Eventually([&] { return player.capture(shown) && shown.width == 640; }));
  EXPECT_EQ(shown.pixel(320, bar + 240), 0x0000FFu);

  ExpectTheGameSawOnlyTheLastTwoInputs(program, player, bar, scratch_);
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

// The lookback in a real window: a right click at the click wait shows the
// earlier page (committed by textclear, so that no click is needed before the
// wait) in the lookback colour, the wheel towards the player leaves it,
// the wheel away opens it again and a click in the middle leaves; a last click
// ends the game.
TEST_F(RealWindow, TheLookbackOpensAndClosesWithTheMouse) {
  GameFolder game;
  game.script("*define\nrlookback\ngame\n*start\nbg #4080c0,1\n"
              "setwindow 16,16,20,10,24,24,0,4,0,1,1,#999999,0,0,639,479\n"
              "一枚目のページです。\ntextclear\n二。@\nend\n");
  SteppedProgram program({"--scale", "1", game.path()}, display(), scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  // Text in a colour in the first row, left of x (the first page's row is long, the second's short).
  const auto textIn = [&](uint32_t colour, int x0, int x1) {
    for (int y = 16 + bar; y < 40 + bar; ++y)
      for (int x = x0; x < x1; ++x)
        if (shown.pixel(x, y) == colour) return true;
    return false;
  };
  const auto await = [&](const char* name, const std::function<bool()>& want) {
    return Eventually([&] {
      program.step(30);
      return Capture(window, scratch_.path() + name, shown) && want();
    });
  };
  const auto secondPage = [&] { return textIn(0xFFFFFF, 16, 60) && !textIn(0xFFFFFF, 100, 300); };
  ASSERT_TRUE(Eventually([&] {
    program.step(30);
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !Capture(window, scratch_.path() + "second.png", shown) || shown.height <= 480)
      return false;
    bar = shown.height - 480;
    return secondPage();
  })) << scratch_.read("err.txt");
  const std::string id = std::to_string(window);
  const auto click = [&](const char* button) {
    return Shell("xdotool click " + std::string(button)).status == 0;
  };
  ASSERT_EQ(Shell("xdotool mousemove --window " + id + " 320 " + std::to_string(240 + bar)).status, 0);
  const auto lookback = [&] { return textIn(0xFFFF40, 100, 300) && !textIn(0xFFFFFF, 16, 300); };
  EXPECT_TRUE(ClickUntilShown("3", [&] {
    program.step(30);
    return Capture(window, scratch_.path() + "lookback.png", shown) && lookback();
  })) << "right click";
  ASSERT_TRUE(click("5"));
  EXPECT_TRUE(await("left.png", secondPage)) << "wheel towards the player";
  ASSERT_TRUE(click("4"));
  EXPECT_TRUE(await("wheel.png", lookback)) << "wheel away";
  ASSERT_TRUE(click("1"));
  EXPECT_TRUE(await("back.png", secondPage)) << "click in the middle";
  ASSERT_TRUE(click("1"));
  EXPECT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
}

// The right-click menu in a real window: a right click in a click wait
// shows the menu, then the save item, the first slot and yes save the game.
TEST_F(RealWindow, RightClickMenuSavesThroughTheSlotListAndThePrompt) {
  GameFolder game;
  game.script(
      "*define\nrmenu \"セーブ\",save,\"ロード\",load\ngame\n*start\nbg #6080a0,1\nこんにちは@\nend\n");
  SteppedProgram program({"--scale", "1", game.path()}, display(), scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  program.resume();
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  // The page is up when the background shows below the text.
  ASSERT_TRUE(Eventually([&] {
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !Capture(window, scratch_.path() + "page.png", shown)) return false;
    bar = shown.height - 480;
    return bar > 0 && shown.pixel(630, bar + 470) == 0x394C60u; // 0x6080a0 under the window's 0x999999
  })) << scratch_.read("err.txt");
  const std::string id = std::to_string(window);
  auto clickAt = [&](int x, int y, int button) {
    ASSERT_EQ(
        Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(bar + y))
            .status,
        0);
    ASSERT_EQ(Shell("xdotool click " + std::to_string(button)).status, 0);
  };
  // Waits until the window shows more than least pixels of the colour in the game rectangle.
  auto awaitColour = [&](const std::string& shot, int x1, int y1, int x2, int y2, uint32_t colour,
                         int least) {
    return Eventually([&] {
      if (!Capture(window, scratch_.path() + shot, shown)) return false;
      int n = 0;
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
          n += shown.pixel(x, bar + y) == colour;
      return n > least;
    });
  };
  // Two items around the middle: rows 212-239 and 240-267.
  const auto menuShown = [&] {
    if (!Capture(window, scratch_.path() + "menu.png", shown)) return false;
    int n = 0;
    for (int y = 240; y <= 267; ++y)
      for (int x = 280; x <= 360; ++x)
        n += shown.pixel(x, bar + y) == 0xAAAAAAu;
    return n > 20;
  };
  ASSERT_EQ(Shell("xdotool mousemove --window " + id + " 100 " + std::to_string(bar + 300)).status, 0);
  EXPECT_TRUE(ClickUntilShown("3", menuShown)) << "the menu's second item";
  clickAt(320, 225, 1);
  EXPECT_TRUE(awaitColour("slots.png", 99, 156, 541, 183, 0x555599, 20)) << "the first, empty slot";
  clickAt(320, 166, 1);
  EXPECT_TRUE(awaitColour("prompt.png", 372, 268, 450, 295, 0xAAAAAA, 10)) << "the prompt's no";
  clickAt(250, 280, 1);
  EXPECT_TRUE(Eventually([&] { return game.exists("save1.dat"); })) << scratch_.read("err.txt");
  // The click wait is back: a click ends the game.
  EXPECT_TRUE(Eventually([&] {
    Shell("xdotool click 1");
    return !program.poll();
  }));
  ASSERT_TRUE(program.finish());
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
}

// A choice in a real window after a right-click menu that the player
// cancelled: the highlight follows the pointer again and a click chooses.
TEST_F(RealWindow, AChoiceWorksAgainAfterTheMenuIsCancelled) {
  GameFolder game;
  game.script("*define\nrmenu \"セーブ\",save,\"ロード\",load\nselectcolor #ff0000,#0000ff\ngame\n"
              "*start\nbg #6080a0,1\nsetwindow 10,10,20,3,26,26,0,2,0,1,1,#999999,0,0,639,119\n"
              "select \"あ\",*a,\"い\",*b\n*a\nmov %0,1\nend\n*b\nmov %0,2\nend\n");
  const std::string dump = scratch_.path() + "dump.txt";
  SteppedProgram program({"--scale", "1", "--dump", dump, game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  program.resume();
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  // Pixels of the colour in the game rectangle (x1, y1)-(x2, y2) of the last capture.
  const auto count = [&](int x1, int y1, int x2, int y2, uint32_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        n += shown.pixel(x, bar + y) == colour;
    return n;
  };
  // The items: "あ" on row 0 (y 10-37), "い" on row 1 (y 38-65), both in x 10-36.
  const auto itemIn = [&](int item, uint32_t colour) {
    return count(10, 10 + 28 * item, 36, 37 + 28 * item, colour) > 10;
  };
  const auto capture = [&](const char* name) { return Capture(window, scratch_.path() + name, shown); };
  ASSERT_TRUE(Eventually([&] {
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !capture("choice.png")) return false;
    bar = shown.height - 480;
    return bar > 0 && itemIn(0, 0x0000FF) && itemIn(1, 0x0000FF);
  })) << scratch_.read("err.txt");
  const std::string id = std::to_string(window);
  const auto moveTo = [&](int x, int y) {
    return Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(bar + y))
               .status == 0;
  };
  // The menu's two items around the middle, rows 212-239 and 240-267.
  const auto menuShown = [&] { return capture("menu.png") && count(280, 240, 360, 267, 0xAAAAAA) > 20; };
  ASSERT_TRUE(moveTo(20, 20));
  ASSERT_TRUE(ClickUntilShown("3", menuShown)) << "the right click opens the menu";
  ASSERT_EQ(Shell("xdotool click 3").status, 0);
  EXPECT_TRUE(Eventually([&] {
    return capture("back.png") && count(280, 212, 360, 267, 0xAAAAAA) == 0 && itemIn(0, 0xFF0000) &&
           itemIn(1, 0x0000FF);
  })) << "the choice is back, the item under the pointer lit";
  ASSERT_TRUE(moveTo(20, 50));
  EXPECT_TRUE(Eventually([&] { return capture("moved.png") && itemIn(1, 0xFF0000) && itemIn(0, 0x0000FF); }))
      << "the highlight follows the pointer";
  ASSERT_EQ(Shell("xdotool click 1").status, 0);
  EXPECT_TRUE(Eventually([&] { return !program.poll(); })) << "the click chose an item";
  ASSERT_TRUE(program.finish());
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  EXPECT_NE(scratch_.read("dump.txt").find("%0=2\n"), std::string::npos) << scratch_.read("dump.txt");
}

// The save/load dialog of the SDL backend closes with its default button.
TEST_F(RealWindow, TheSaveLoadDialogClosesAndDoesNothing) {
  ShownWindow w(1, 640, 480);
  ASSERT_TRUE(w.platform.ok());
  ASSERT_NE(w.id, 0u);
  auto push = [](Uint32, void*) -> Uint32 {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&e);
    return 0;
  };
  for (const bool saveMode : {true, false}) {
    const SDL_TimerID timer = SDL_AddTimer(300, push, nullptr);
    ASSERT_NE(timer, 0);
    w.platform.saveLoadDialog(saveMode, w.queue);
    SDL_RemoveTimer(timer);
    EXPECT_TRUE(w.queue.empty());
  }
}

} // namespace

// A video in the real window: its picture fills the game picture while it
// plays, and a click (allowed by skip 1) ends it; the game shows again.
TEST_F(RealWindow, AVideoFillsTheWindowAndAClickSkipsIt) {
  GameFolder game;
  TestVideoSpec spec;
  spec.pictures = 250; // ten seconds: long enough to be looked at and clicked away
  spec.tone = false;
  ASSERT_EQ(WriteVideoFile(game.path() + "long.avi", spec, [](int, int, int) { return 0xE00000u; }), "");
  game.script("*define\ngame\n*start\nbg #204060,1\nresettimer\navi \"long.avi\",1\ngettimer %1\n"
              "bg #206040,1\nclick\nend\n");
  const std::string dump = scratch_.path() + "dump.txt";
  SteppedProgram program({"--scale", "1", "--dump", dump, game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
    return true;
  };
  // The video, stretched from 64 x 48 over the whole 640 x 480 picture.
  ASSERT_TRUE(Eventually([&] {
    program.step(30);
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !Capture(window, scratch_.path() + "video.png", shown) || shown.height <= 480)
      return false;
    bar = shown.height - 480;
    return near(shown.pixel(320, 240 + bar), 0xE00000);
  })) << scratch_.read("err.txt");
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {639, 0}, {0, 479}, {639, 479}})
    EXPECT_TRUE(near(shown.pixel(x, y + bar), 0xE00000))
        << x << "," << y << std::hex << " " << shown.pixel(x, y + bar);
  const std::string id = std::to_string(window);
  ASSERT_EQ(Shell("xdotool mousemove --window " + id + " 300 " + std::to_string(200 + bar)).status, 0);
  ASSERT_EQ(Shell("xdotool click --window " + id + " 1").status, 0);
  EXPECT_TRUE(Eventually([&] {
    program.step(30);
    return Capture(window, scratch_.path() + "after.png", shown) && shown.pixel(320, 240 + bar) == 0x206040;
  })) << "the game after the video: "
      << std::hex << shown.pixel(320, 240 + bar);
  ASSERT_EQ(Shell("xdotool click --window " + id + " 1").status, 0);
  EXPECT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  const std::string dumped = scratch_.read("dump.txt");
  ASSERT_EQ(dumped.rfind("%1=", 0), 0u) << dumped;
  EXPECT_LT(std::stoi(dumped.substr(3)), 9000) << "clicked away before its end";
}

// ie in a windowed run: xdg-open (a fake one first in PATH) gets "file:", the
// game folder and the page as its one argument, and the game goes on at once.
TEST_F(RealWindow, IeHandsThePageToXdgOpenAsOneArgument) {
  GameFolder game, tools;
  const std::string opened = tools.path() + "opened.txt";
  tools.write("bin/xdg-open", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                                  opened + ".tmp'\nmv '" + opened + ".tmp' '" + opened + "'\n");
  chmod((tools.path() + "bin/xdg-open").c_str(), 0700);
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", (tools.path() + "bin:" + savedPath).c_str(), 1);
  game.script("*define\ngame\n*start\nie \"manual\\はじめに a;b.html\"\nend\n");
  const ProgramRun run = RunProgram({"--scale", "1", game.path()});
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(Eventually([&] { return access(opened.c_str(), F_OK) == 0; }));
  const std::string folder = std::filesystem::absolute(game.path()).lexically_normal().string();
  EXPECT_EQ(tools.read("opened.txt"), "1\nfile:" + folder + "manual/はじめに a;b.html\n");
}

// The volume dialog in the program's window, opened through its menu item:
// an ImGui modal over the picture with three sliders, their grabs at the top
// (full volume); Esc closes it, the game goes on and the volumes stay full.
// (Under Xvfb, XTest motion does not reach the dialog while the button holds
// the pointer captured, so the sliders are not dragged here.)
TEST_F(RealWindow, TheVolumeDialogShowsThreeSlidersAndEscClosesIt) {
  GameFolder game;
  game.script("*define\nmode_ext\ngame\n*start\nbg #0000ff,1\nmenu_dwavvol\nmov %1,1\nend\n");
  SteppedProgram program({"--scale", "1", "--dump", scratch_.path() + "dump.txt", game.path()}, display(),
                         scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  kill(program.pid(), SIGCONT);
  // A slider's grab: the style's blue on the light slider, unlike the dimmed blue picture.
  auto grab = [](uint32_t rgb) {
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r >= 0x30 && r <= 0x90 && g >= 0x80 && g <= 0xC0 && b >= 0xE0;
  };
  unsigned long window = 0;
  RgbImage shown;
  std::vector<int> columns; // the x of each run of grab pixels along the grabs' top row
  int top = -1;
  ASSERT_TRUE(Eventually([&] {
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !Capture(window, scratch_.path() + "dialog.png", shown)) return false;
    top = -1;
    for (int y = 0; y < shown.height && top < 0; ++y)
      for (int x = 0; x < shown.width && top < 0; ++x)
        if (grab(shown.pixel(x, y))) top = y;
    // A column belongs to a grab when one of the grabs' rows has its blue there (the value's digits
    // are drawn over the grab).
    auto inGrab = [&](int x) {
      for (int y = top; y < top + 8 && y < shown.height; ++y)
        if (grab(shown.pixel(x, y))) return true;
      return false;
    };
    columns.clear();
    for (int x = 0; top >= 0 && x < shown.width; ++x)
      if (inGrab(x) && (x == 0 || !inGrab(x - 1))) columns.push_back(x);
    return columns.size() == 3;
  })) << scratch_.read("err.txt")
      << " grab runs: " << columns.size();
  // Equally spaced around the picture's centre, in its upper half.
  EXPECT_NEAR(columns[1] - columns[0], columns[2] - columns[1], 2);
  EXPECT_NEAR(columns[1] + 12, shown.width / 2, 16);
  EXPECT_LT(top, shown.height / 2);
  ASSERT_EQ(Shell("xdotool windowfocus --sync " + std::to_string(window)).status, 0);
  ASSERT_EQ(Shell("xdotool key Escape").status, 0);
  ASSERT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  EXPECT_EQ(scratch_.read("dump.txt"), "%1=1\nend=end\n");
  // envdata: four integers, the font, the CD switch, the drive, then the three volumes (attenuations).
  const std::string env = game.read("envdata");
  size_t at = env.find('\0', 16) + 1 + 4;
  at = env.find('\0', at) + 1;
  ASSERT_LE(at + 12, env.size());
  EXPECT_EQ(env.substr(at, 12), std::string(12, '\0')) << "all three at full volume";
}

// The player's keys never reach the game: F12 writes the game picture at its
// own size into the pictures folder, Alt+Enter sends the full-screen item's
// command, Ctrl+plus and Ctrl+minus change the window's whole factor.
TEST_F(RealWindow, ThePlayersKeysScreenshotFullScreenAndScale) {
  GameFolder pictures;
  scratch_.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures.path() + "\"\n");
  setenv("XDG_CONFIG_HOME", (scratch_.path() + "config").c_str(), 1);
  std::vector<int> chosen;
  SdlOptions options{1, nullptr};
  options.scaleChosen = [&](int scale) { chosen.push_back(scale); };
  ShownWindow w(options, 320, 240);
  ASSERT_NE(w.id, 0u);
  const std::string id = std::to_string(w.id);
  const TestPicture picture(320, 240, 5);
  w.platform.present(picture.view(), PixelRect{0, 0, 320, 240});
  ASSERT_EQ(w.awaitPicture(picture, 1, scratch_.path() + "shown.png"), 0);
  ASSERT_EQ(Shell("xdotool windowfocus --sync " + id).status, 0);
  // The modifiers themselves are keys like any other (Ctrl held skips); what they make is not.
  std::string reached;
  auto gameInput = [&] {
    for (const Message& m : w.seen)
      if ((m.id == MsgId::KeyDown || m.id == MsgId::KeyUp || m.id == MsgId::Char) && m.param != kKeyControl &&
          m.param != kKeyShift)
        reached += " " + std::to_string(int(m.id)) + ":" + std::to_string(m.param);
    return !reached.empty();
  };

  ASSERT_EQ(Shell("xdotool key F12").status, 0);
  ASSERT_TRUE(Eventually([&] { return !w.platform.lastScreenshot().empty(); }, [&] { w.pump(); }));
  EXPECT_EQ(w.platform.lastScreenshot().rfind(pictures.path() + "orvn-", 0), 0u) << w.platform.lastScreenshot();
  RgbImage shot;
  ASSERT_TRUE(ReadPng(w.platform.lastScreenshot(), shot));
  EXPECT_EQ(Mismatches(shot, 1, [&](int x, int y) { return picture.get(x, y); }, 320, 240), 0);
  // The notice after the title (a UTF-8 title, which xdotool cannot read).
  const std::string shotName = w.platform.lastScreenshot().substr(pictures.path().size());
  const std::string noticed = "orvn-window-test-" + std::to_string(getpid()) + " — screenshot " + shotName;
  EXPECT_TRUE(Eventually([&] { return FindTopLevelByTitle(display(), noticed) == w.id; }, [&] { w.pump(); }))
      << noticed;

  ASSERT_EQ(Shell("xdotool key alt+Return").status, 0);
  EXPECT_TRUE(w.await([](const Message& m) { return m.id == MsgId::Command && m.param == kFullScreenMenuCommand; }));

  auto windowWidth = [&] {
    const std::string geometry = Shell("xdotool getwindowgeometry " + id).out;
    const size_t at = geometry.find("Geometry: ");
    return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + 10);
  };
  EXPECT_EQ(windowWidth(), 320);
  ASSERT_EQ(Shell("xdotool key ctrl+plus").status, 0);
  EXPECT_TRUE(Eventually([&] { return windowWidth() == 640; }, [&] { w.pump(); })) << windowWidth();
  EXPECT_EQ(w.platform.scale(), 2);
  ASSERT_EQ(Shell("xdotool key ctrl+minus").status, 0);
  EXPECT_TRUE(Eventually([&] { return windowWidth() == 320; }, [&] { w.pump(); })) << windowWidth();
  EXPECT_EQ(chosen, (std::vector<int>{2, 1}));
  // Ctrl+minus at the smallest factor changes nothing.
  ASSERT_EQ(Shell("xdotool key ctrl+minus").status, 0);
  for (int i = 0; i < 20; ++i)
    w.pump();
  EXPECT_EQ(w.platform.scale(), 1);
  EXPECT_FALSE(gameInput()) << "a player's key reached the game:" << reached;
}

// A whole game played with a controller in a real window: the d-pad moves the
// pointer onto the second choice item and A chooses it.
TEST_F(RealWindow, AControllerChoosesAnItemOfAChoice) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  GameFolder game;
  game.script("*define\ngame\n*start\nsetwindow 20,20,20,4,24,24,0,8,0,0,0,#000000,0,0,639,479\n"
              "select \"ひとつめ\",*one,\"ふたつめ\",*two\n*one\nmov %1,1\nend\n*two\nmov %1,2\nend\n");
  SdlPlatform platform(SdlOptions{1, nullptr});
  ASSERT_TRUE(platform.ok());
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(device);
  ASSERT_NE(pad, nullptr);
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = game.path();
  engine->life.instanceScope = GameFolderScope(game.path(), RunKind::Windowed);
  std::atomic<bool> ended{false};
  // The player: waits for the choice to be drawn, then presses as a person would.
  std::thread player([&] {
    auto press = [&](SDL_GameControllerButton button) {
      SDL_JoystickSetVirtualButton(pad, button, 1);
      std::this_thread::sleep_for(milliseconds(150));
      SDL_JoystickSetVirtualButton(pad, button, 0);
      std::this_thread::sleep_for(milliseconds(150));
    };
    const auto deadline = Clock::now() + kPatience;
    while (!ended && Clock::now() < deadline && platform.pointerTargetCount() != 2)
      std::this_thread::sleep_for(milliseconds(20));
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);
    while (!ended && Clock::now() < deadline)
      std::this_thread::sleep_for(milliseconds(50));
    if (!ended) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  const EndReason reason = RunEngine(*engine);
  ended = true;
  player.join();
  SDL_JoystickClose(pad);
  EXPECT_EQ(reason, EndReason::End);
  EXPECT_EQ(engine->vars.numbers[1], 2);
}

// A play in a real window recorded with --record replays headless to the same
// end: the same variables and the same last screen. The player clicks a click
// wait away, chooses the second item of a choice with the mouse and clicks the
// last page away.
TEST_F(RealWindow, ARecordedPlayReplaysHeadlessToTheSameScreen) {
  GameFolder game;
  game.script("*define\ngame\n*start\nsetwindow 20,20,20,4,24,24,0,8,0,0,0,#000000,10,10,400,150\n"
              "bg #336699,1\nclick\nbg #446600,1\n"
              "select \"ひとつめ\",*one,\"ふたつめ\",*two\n*one\nmov %1,1\nbg #aa0000,1\n「赤」\\\nend\n"
              "*two\nmov %1,2\nbg #0000aa,1\n「青の部屋」\\\nend\n");
  const std::string record = scratch_.path() + "play.txt";
  SteppedProgram program({"--scale", "1", "--record", record, "--dump", scratch_.path() + "window-dump.txt",
                          "--screenshot", scratch_.path() + "window.png", game.path()},
                         display(), scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  program.resume();
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  auto showsBackground = [&](uint32_t colour) {
    return [&, colour] {
      if (!Capture(window, scratch_.path() + "now.png", shown) || shown.height <= 480) return false;
      bar = shown.height - 480;
      return shown.pixel(600, 400 + bar) == colour;
    };
  };
  ASSERT_TRUE(Eventually([&] {
    window = FindWindow("--pid " + std::to_string(program.pid()));
    return window != 0 && showsBackground(0x336699)();
  })) << scratch_.read("err.txt");
  const std::string id = std::to_string(window);
  auto moveTo = [&](int x, int y) {
    return Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y + bar))
               .status == 0;
  };
  ASSERT_TRUE(moveTo(500, 300));
  ASSERT_TRUE(ClickUntilShown("--window " + id + " 1", showsBackground(0x446600)));
  // The second item's row: text rows start at y 20 and are 32 pixels apart.
  ASSERT_TRUE(moveTo(60, 20 + 32 + 12));
  ASSERT_TRUE(ClickUntilShown("--window " + id + " 1", showsBackground(0x0000AA)));
  ASSERT_TRUE(ClickUntilShown("--window " + id + " 1", [&] { return !program.poll(); }));
  ASSERT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
  ASSERT_EQ(scratch_.read("window-dump.txt"), "%1=2\nend=end\n");
  const std::string recorded = scratch_.read("play.txt");
  EXPECT_NE(recorded.find("\nwait down "), std::string::npos) << recorded;

  ProgramRun replay = RunProgram({"--headless", "--input", record, "--dump", scratch_.path() + "replay-dump.txt",
                                  "--screenshot", scratch_.path() + "replay.png", game.path()});
  EXPECT_EQ(replay.exitStatus, 0) << replay.err << recorded;
  EXPECT_EQ(scratch_.read("replay-dump.txt"), "%1=2\nend=end\n") << recorded;
  RgbImage windowShot, replayShot;
  ASSERT_TRUE(ReadPng(scratch_.path() + "window.png", windowShot));
  ASSERT_TRUE(ReadPng(scratch_.path() + "replay.png", replayShot));
  ASSERT_EQ(windowShot.width, replayShot.width);
  ASSERT_EQ(windowShot.height, replayShot.height);
  EXPECT_TRUE(windowShot.rgb == replayShot.rgb) << "the replay ends on another screen\n" << recorded;
  // The last screen is the blue room with its text, not a blank picture.
  EXPECT_EQ(replayShot.pixel(600, 400), 0x0000AAu);
}

// Rollback in a real window: Page Up on the third page brings back the second
// with its background, Backspace the first, and a click plays on to the second.
TEST_F(RealWindow, PageUpAndBackspaceStepBackThroughThePages) {
  GameFolder game;
  game.script("*define\ngame\n*start\n"
              "setwindow 16,16,20,2,24,24,0,4,0,1,1,#999999,0,0,639,100\n"
              "bg #c04040,1\n一。\\\nbg #40c040,1\n二。\\\nbg #4040c0,1\n三。\\\nend\n");
  SteppedProgram program({"--scale", "1", game.path()}, display(), scratch_.path() + "err.txt");
  ASSERT_TRUE(program.stopped());
  unsigned long window = 0;
  RgbImage shown;
  int bar = -1;
  const auto background = [&](uint32_t colour) {
    program.step(30);
    return Capture(window, scratch_.path() + "page.png", shown) && shown.height > 480 &&
           shown.pixel(600, bar + 400) == colour;
  };
  ASSERT_TRUE(Eventually([&] {
    program.step(30);
    window = FindWindow("--pid " + std::to_string(program.pid()));
    if (!window || !Capture(window, scratch_.path() + "first.png", shown) || shown.height <= 480) return false;
    bar = shown.height - 480;
    return shown.pixel(600, bar + 400) == 0xC04040u;
  })) << scratch_.read("err.txt");
  const std::string id = std::to_string(window);
  ASSERT_EQ(Shell("xdotool mousemove --window " + id + " 320 " + std::to_string(240 + bar)).status, 0);
  EXPECT_TRUE(ClickUntilShown("1", [&] { return background(0x40C040); })) << "the second page";
  EXPECT_TRUE(ClickUntilShown("1", [&] { return background(0x4040C0); })) << "the third page";
  // A key pressed while the page is still being shown shows it whole, as a click does: press
  // again, while the page it was pressed on still shows, until the page before shows.
  const auto pressUntilShown = [&](const char* key, uint32_t from, uint32_t to) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (Shell("xdotool key --window " + id + " " + key).status != 0) return false;
      const auto deadline = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < deadline)
        if (background(to)) return true;
      if (!background(from)) return false;
    }
    return false;
  };
  EXPECT_TRUE(pressUntilShown("Prior", 0x4040C0, 0x40C040)) << "Page Up: the second page again";
  EXPECT_TRUE(pressUntilShown("BackSpace", 0x40C040, 0xC04040)) << "Backspace: the first page again";
  EXPECT_TRUE(ClickUntilShown("1", [&] { return background(0x40C040); })) << "a click plays on";
  ASSERT_TRUE(ClickUntilShown("1", [&] { return background(0x4040C0); }));
  ASSERT_EQ(Shell("xdotool click 1").status, 0);
  EXPECT_TRUE(program.finish()) << scratch_.read("err.txt");
  EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
}

// A game in a window asked to end by the system (SIGTERM at a logout, SIGHUP
// when the terminal that started it closes) while it waits for a click: it
// ends as a closed window does, without asking, with the player's files and
// the dump written. Both signals once ended it on the spot, the files lost.
TEST_F(RealWindow, TerminationSignalsCloseTheWindowAndKeepThePlayersFiles) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    GameFolder game;
    game.script("*define\nglobalon\nkidokuskip\ngame\n*start\nmov %200,7\nfilecreate \"ready.txt\"\nあ@\nend\n");
    const std::string dump = scratch_.path() + "dump.txt";
    std::remove(dump.c_str());
    SteppedProgram program({"--scale", "1", "--dump", dump, game.path()}, display(), scratch_.path() + "err.txt");
    ASSERT_TRUE(program.stopped());
    program.resume();
    ASSERT_TRUE(Eventually([&] { return game.exists("ready.txt") || !program.poll(); }));
    ASSERT_TRUE(program.running()) << scratch_.read("err.txt");
    kill(program.pid(), signal);
    ASSERT_TRUE(program.finish()) << scratch_.read("err.txt");
    EXPECT_EQ(program.exitStatus(), 0) << scratch_.read("err.txt");
    EXPECT_EQ(scratch_.read("dump.txt"), "%200=7\nend=signal\n");
    EXPECT_EQ(game.read("gloval.sav").substr(0, 4), std::string("\x07\0\0\0", 4));
    EXPECT_NE(game.read("kidoku.dat").find_first_not_of('\0'), std::string::npos);
    EXPECT_TRUE(game.exists("envdata"));
  }
}
