// Kill safety: the orvn program writing every kind of file it writes (tool
// outputs that are replaced whole and one that grows, an empty file, window
// screenshots), killed with SIGKILL at random moments. Every file left must be
// a complete version, and the next start must run normally and clear the
// temporaries the killed runs left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "graphics/bmp.h"
#include "platform/atomic_file.h"
#include "platform/png_file.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/game_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 300;

pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = ORVN_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// A BMP file is complete when it loads and its length is the one its header gives.
bool CompleteBmp(const std::string& path) {
  DibBitmap b;
  if (!LoadBmpFile(b, path)) return false;
  std::vector<uint8_t> bytes;
  if (!SaveBmpMemory(b, bytes)) return false;
  return fs::file_size(path) == bytes.size();
}

// Names of files left in the folder and below it, hidden ones too.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (IsAtomicTemporaryName(e.path().filename().string())) found.push_back(e.path().string());
  return found;
}

TEST(KillSafety, EveryFileLeftIsCompleteAndTheNextStartRunsNormally) {
  IsolateTestProcess();
  GameFolder game;
  const auto colour = [](int x, int y) { return uint32_t(x * 30) << 16 | uint32_t(y * 20) << 8 | 0x40; };
  game.write("chara_b.bmp", MakeBmp24(24, 16, colour));
  game.write("chara_w.bmp", MakeBmp24(24, 16, [&](int x, int y) { return colour(x, y) | 0x808080; }));
  game.write("piece.bmp", MakeBmp24(4, 16, colour));
  game.script("*define\ngame\n*start\n"
              "for %0=1 to 60\nbw2a \"chara\"\nchainbmp \"piece.bmp\"\nfilecreate \"made.txt\"\n"
              "bmpcut \"chara_b.bmp\",2,1\nbg white,1\nwait 10\nnext\nend\n");
  std::string input;
  for (int i = 0; i < 400; ++i)
    input += "+3 screenshot " + game.path() + "shot.png\n";
  game.write("input.txt", input);
  const std::vector<std::string> args = {"--headless", "--input", game.path() + "input.txt", game.path()};

  // The one version of the replaced tool output, from an undisturbed run.
  ASSERT_EQ(WEXITSTATUS(Wait(Start(args))), 0);
  ASSERT_TRUE(game.exists("out/chara.bmp"));
  const std::string chara = game.read("out/chara.bmp");
  fs::remove(game.path() + "out.bmp");

  std::mt19937 random(20261221);
  int killedMidRun = 0, leftTemporaries = 0;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t pid = Start(args);
    ASSERT_GT(pid, 0);
    const timespec pause{0, long(random() % 120) * 1000000L};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    const int status = Wait(pid);
    if (WIFSIGNALED(status)) ++killedMidRun;
    if (!Temporaries(game.path()).empty()) ++leftTemporaries;
    if (game.exists("out/chara.bmp")) {
      EXPECT_EQ(game.read("out/chara.bmp"), chara) << "round " << round;
    }
    // out.bmp grows by a piece each pass; bmpcut's pieces are replaced whole.
    for (const auto& e : fs::directory_iterator(game.path())) {
      const std::string name = e.path().filename().string();
      if (name == "out.bmp" ||
          (name[0] == '_' && name.size() > 4 && name.substr(name.size() - 4) == ".bmp")) {
        EXPECT_TRUE(CompleteBmp(e.path().string())) << name << " round " << round;
      }
    }
    if (game.exists("made.txt")) {
      EXPECT_EQ(game.read("made.txt"), "") << "round " << round;
    }
    if (game.exists("shot.png")) {
      RgbImage shot;
      EXPECT_TRUE(ReadPng(game.path() + "shot.png", shot)) << "round " << round;
      EXPECT_EQ(shot.width, 640) << "round " << round;
    }
    if (HasFailure()) break;
  }
  // Most kills must land while the program runs, or the test shows nothing.
  EXPECT_GT(killedMidRun, kRounds / 2);
  std::printf("%d of %d runs killed while running; %d rounds found a killed writer's temporary\n",
              killedMidRun, kRounds, leftTemporaries);

  const int status = Wait(Start(args));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(game.read("out/chara.bmp"), chara);
  EXPECT_TRUE(CompleteBmp(game.path() + "out.bmp"));
  EXPECT_EQ(Temporaries(game.path()), std::vector<std::string>{});
}

} // namespace
