// The locks that keep a second engine from starting, and the scope of a game
// folder: one per folder, whatever the spelling of its path.
#include <gtest/gtest.h>
#include <unistd.h>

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

} // namespace
