// The locks that keep a second engine from starting, and the scope of a game
// folder: one per folder, whatever the spelling of its path.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/process.h"
#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(GameFolderScope, EverySpellingOfAFolderHasOneScopeAndOtherFoldersAnother) {
  GameFolder game, other;
  game.write("sub/keep", "");
  const std::string path = game.path(); // with a trailing '/'
  const std::string link = other.path() + "link";
  fs::create_directory_symlink(path, link);
  const InstanceScope scope = GameFolderScope(path);
  EXPECT_EQ(scope.lockName.rfind("game-", 0), 0u) << scope.lockName;
  EXPECT_EQ(scope.tempFolderName, "temp-" + scope.lockName.substr(5));
  EXPECT_NE(scope.lockName, InstanceScope{}.lockName);
  EXPECT_NE(scope.tempFolderName, InstanceScope{}.tempFolderName);
  EXPECT_EQ(scope.folder, fs::canonical(path).string());
  // A window of the game and a headless test of it lock and extract apart.
  const InstanceScope windowed = GameFolderScope(path, RunKind::Windowed);
  EXPECT_NE(windowed.lockName, scope.lockName);
  EXPECT_NE(windowed.tempFolderName, scope.tempFolderName);
  EXPECT_EQ(windowed.folder, scope.folder);

  const std::string bare = path.substr(0, path.size() - 1);
  for (const std::string& spelling : {bare, path + "./", path + "sub/..", link, link + "/", path + "/"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(GameFolderScope(spelling).lockName, scope.lockName);
    EXPECT_EQ(GameFolderScope(spelling).tempFolderName, scope.tempFolderName);
    EXPECT_EQ(GameFolderScope(spelling, RunKind::Windowed).lockName, windowed.lockName);
  }
  // From the folder's parent, as a relative path.
  const std::string here = fs::current_path();
  fs::current_path(fs::path(bare).parent_path());
  EXPECT_EQ(GameFolderScope(fs::path(bare).filename().string()).lockName, scope.lockName);
  fs::current_path(here);

  for (const std::string& different : {other.path(), path + "sub/"}) {
    SCOPED_TRACE(different);
    EXPECT_NE(GameFolderScope(different).lockName, scope.lockName);
    EXPECT_NE(GameFolderScope(different).tempFolderName, scope.tempFolderName);
    EXPECT_NE(GameFolderScope(different, RunKind::Windowed).lockName, windowed.lockName);
  }
}

TEST(NamedLock, OneHolderAtATimeAndNoFileLeftBehind) {
  IsolateTestProcess();
  const std::string file = RuntimeFolder() + "/game-test.lock";
  auto first = std::make_unique<NamedLock>();
  ASSERT_TRUE(AcquireNamedLock(*first, "game-test"));
  EXPECT_TRUE(fs::exists(file));
  {
    NamedLock second, unrelated;
    EXPECT_FALSE(AcquireNamedLock(second, "game-test"));
    EXPECT_EQ(second.fd, -1);
    EXPECT_TRUE(AcquireNamedLock(unrelated, "game-other"));
  }
  EXPECT_TRUE(fs::exists(file)) << "a refused run must not remove the holder's file";
  EXPECT_FALSE(fs::exists(RuntimeFolder() + "/game-other.lock"));

  first.reset();
  EXPECT_FALSE(fs::exists(file));
  NamedLock third;
  EXPECT_TRUE(AcquireNamedLock(third, "game-test"));
  NamedLock fourth;
  EXPECT_FALSE(AcquireNamedLock(fourth, "game-test"));
}

TEST(TemporaryFolder, IsAPrivateFolderOfThisUserOrNothing) {
  IsolateTestProcess();
  GameFolder elsewhere;
  const std::string made = CreateTemporaryFolder("temp-made");
  ASSERT_EQ(made, RuntimeFolder() + "/temp-made/");
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  // One that is there already is used again, made private.
  fs::permissions(made, fs::perms::all);
  EXPECT_EQ(CreateTemporaryFolder("temp-made"), made);
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);

  // A link planted under the name would send extracted files elsewhere; a file is no folder.
  fs::create_directory_symlink(elsewhere.path(), RuntimeFolder() + "/temp-link");
  EXPECT_EQ(CreateTemporaryFolder("temp-link"), "");
  std::ofstream(RuntimeFolder() + "/temp-file") << "x";
  EXPECT_EQ(CreateTemporaryFolder("temp-file"), "");
  // Someone else's folder (only root can make one here).
  fs::create_directory(RuntimeFolder() + "/temp-foreign");
  if (getuid() == 0 && chown((RuntimeFolder() + "/temp-foreign").c_str(), 65534, 65534) == 0) {
    EXPECT_EQ(CreateTemporaryFolder("temp-foreign"), "");
  }
}

// What runs killed in the middle left in the runtime folder (their lock
// files, their temporary folders with extracted files, their post sockets) is
// cleared by the next start of any game; what live runs hold is kept.
TEST(RuntimeFolderSweep, EveryStartClearsWhatDeadRunsLeftAndKeepsTheLiveOnes) {
  IsolateTestProcess();
  const std::string runtime = RuntimeFolder();
  // A process that is gone, for the socket's name.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  auto makeSocket = [](const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
  };
  // Dead: a lock file nobody holds with its folder, a folder alone, a lock alone.
  std::ofstream(runtime + "/game-00000000000000aa.lock") << "";
  fs::create_directory(runtime + "/temp-00000000000000aa");
  std::ofstream(runtime + "/temp-00000000000000aa/extracted.bmp") << "pixels";
  fs::create_directory(runtime + "/temp-00000000000000bb");
  std::ofstream(runtime + "/game-00000000000000dd.lock") << "";
  makeSocket(runtime + "/window-" + std::to_string(dead) + "-0.sock");
  // Live: a lock this test holds, its folder, and the socket of a live process (init's).
  NamedLock live;
  ASSERT_TRUE(AcquireNamedLock(live, "game-00000000000000cc"));
  ASSERT_EQ(CreateTemporaryFolder("temp-00000000000000cc"), runtime + "/temp-00000000000000cc/");
  std::ofstream(runtime + "/temp-00000000000000cc/in-use.wav") << "sound";
  const std::string ownSocket = runtime + "/window-1-0.sock";
  makeSocket(ownSocket);
  // Not the engine's: kept whatever its name says.
  std::ofstream(runtime + "/notes.txt") << "mine";

  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  ASSERT_EQ(RunInProcess(game).reason, EndReason::End);

  for (const char* gone : {"game-00000000000000aa.lock", "temp-00000000000000aa", "temp-00000000000000bb",
                           "game-00000000000000bb.lock", "game-00000000000000dd.lock"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(runtime + "/" + gone))) << gone;
  EXPECT_FALSE(fs::exists(fs::symlink_status(runtime + "/window-" + std::to_string(dead) + "-0.sock")));
  EXPECT_TRUE(fs::exists(runtime + "/game-00000000000000cc.lock"));
  EXPECT_TRUE(fs::exists(runtime + "/temp-00000000000000cc/in-use.wav"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(ownSocket)));
  EXPECT_TRUE(fs::exists(runtime + "/notes.txt"));
  // The held lock still refuses a second holder.
  NamedLock second;
  EXPECT_FALSE(AcquireNamedLock(second, "game-00000000000000cc"));
  unlink(ownSocket.c_str());
}

} // namespace
