// orvn-install end to end, headless: the demo's distribution folder made by
// the build is installed into a temporary home, its game runs from there, and
// it is uninstalled again; a fixture disc checks the launch, the lock, the
// self-copy and a fatal error's box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// A throwaway user for one test: the constructor makes the folders and points HOME and the XDG
// variables at them, install() runs the installer there, and read() and files() inspect what it
// left. The environment belongs to the whole test process, so a Home must exist before a program
// is started, and two at once would both use the later one's folders.
struct Home {
  std::string root;
  Home() {
    // mkdtemp replaces the X's in place, so it needs a writable string. The slash added to root
    // lets callers append relative names directly.
    std::string pattern = TestScratchFolder() + "install-XXXXXX";
    root = std::string(mkdtemp(pattern.data())) + "/";
    for (const char* f : {"home", "config", "data", "run", "disc"})
      fs::create_directories(root + f);
    setenv("HOME", (root + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
  }
  ~Home() {
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void write(const std::string& path, const std::string& bytes) const {
    fs::create_directories(fs::path(root + path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a program started next reads it.
    std::ofstream(root + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const {
    // A missing file reads as an empty string, so tests notice it by comparing with text that is
    // not empty.
    std::ifstream in(root + path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> files(const std::string& folder) const {
    std::vector<std::string> out;
    // A missing folder and an empty one give the same empty list.
    if (!fs::exists(root + folder)) return out;
    // Folders get a trailing slash, so "extras/" in an expected list means the folder itself and
    // "extras/readme.txt" the file in it.
    for (const auto& e : fs::recursive_directory_iterator(root + folder))
      out.push_back(fs::relative(e.path(), root + folder).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
  ProgramRun install(const std::string& program, const std::string& input,
                     const std::string& discRoot) const {
    // Every run replaces input.txt, so a second run in the same Home does not repeat the events of
    // the first.
    write("input.txt", input);
    return RunBinary(program, {"--headless", "--input", root + "input.txt", "--disc-root", discRoot});
  }
};

TEST(InstallerProgram, InstallsPlaysAndUninstallsTheDemo) {
  Home home;
  const std::string dist = std::string(ORVN_DEMO_DIST_DIR) + "/";
  const std::string folder = home.root + "home/Games/orvn/orvndemo/";
  ProgramRun run = home.install(dist + "orvn-install",
                                "wait menu 1001\n"
                                "wait key 1\n"
                                "+10 menu 1005\n"
                                "+0 answer yes\n"
                                "wait close\n",
                                dist);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("box: インストールフォルダ作成確認\tフォルダ\"" + folder +
                         "\"を作成します。よろしいですか？\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("dialog: main orvn デモ play uninstall\n"), std::string::npos) << run.err;
  // Each file's progress dialog says what it copies and that it came to the end.
  EXPECT_NE(run.err.find("dialog: progress " + dist + "game/arc.orv -> " + folder +
                         "arc.orv\ndialog: progress end 100\n"),
            std::string::npos)
      << run.err;
  // The whole list is compared, so a stray file fails the test as much as a missing one. Besides
  // the game's files it holds instlog.txt and the engine itself.
  EXPECT_EQ(
      home.files("home/Games/orvn/orvndemo"),
      (std::vector<std::string>{"0.txt", "arc.orv", "extras/", "extras/readme.txt", "instlog.txt", "orvn"}));
  const std::string registry = home.read("config/orvn/registry.reg");
  // The section is searched as one block, so its values must follow each other in this order.
  // exepath names the engine inside the game's folder, and gamedir keeps its trailing slash.
  EXPECT_NE(registry.find("[HKEY_CURRENT_USER\\software\\orvn\\orvndemo]\n\"instdrv\"=\"" + dist +
                          "\"\n\"exepath\"=\"" + folder + "orvn\"\n\"instopt\"=\"1\"\n\"gamedir\"=\"" +
                          folder + "\"\n"),
            std::string::npos)
      << registry;
  EXPECT_EQ(home.read("data/applications/orvn/orvn デモ/orvndemo.desktop"),
            "[Desktop Entry]\nType=Application\nName=orvndemo\nExec=\"" + folder + "orvn\"\nPath=" + folder +
                "\nTerminal=false\n");

  // The installed engine plays the installed game.
  std::string input;
  {
    // Lines with a screenshot are left out so that this run writes no pictures; the other demo
    // events pass unchanged.
    std::ifstream in(std::string(ORVN_SOURCE_DIR) + "/demo/headless-input.txt");
    std::string line;
    while (std::getline(in, line))
      if (line.find("screenshot") == std::string::npos) input += line + "\n";
  }
  home.write("demo-input.txt", input);
  ProgramRun game = RunBinary(folder + "orvn", {"--headless", "--input", home.root + "demo-input.txt",
                                                "--dump", home.root + "dump.txt", folder});
  EXPECT_EQ(game.exitStatus, 0) << game.err;
  EXPECT_NE(home.read("dump.txt").find("end=end"), std::string::npos);

  // Uninstalling leaves only what the game made in its folder.
  home.write("home/Games/orvn/orvndemo/save1.dat", "a save");
  // save1.dat was written after the installation, so it stands for a player's file that the
  // installer did not put there and must leave alone.
  run = home.install(dist + "orvn-install", "wait menu 1003\n+0 answer yes\nwait close\n", dist);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("box: アンインストール完了確認\tアンインストールしました。\n"), std::string::npos)
      << run.err;
  const std::vector<std::string> left = home.files("home/Games/orvn/orvndemo");
  EXPECT_NE(std::find(left.begin(), left.end(), "save1.dat"), left.end());
  // The files the game made (its persistent data) stay with the player's.
  for (const std::string& f : left)
    EXPECT_TRUE(f.find(".dat") != std::string::npos || f.find(".sav") != std::string::npos ||
                f.find("envdata") != std::string::npos)
        << f;
  EXPECT_FALSE(fs::exists(folder + "orvn"));
  EXPECT_FALSE(fs::exists(home.root + "data/applications/orvn"));
  // Uninstalling takes the game's section out of the registry file but keeps the file, which is
  // left with its header line alone.
  EXPECT_EQ(home.read("config/orvn/registry.reg"), "REGEDIT4\n");
}

// A close while the first file's progress dialog waits to begin cancels that
// copy: the dialog says so, and the installer ends with the copy's error.
TEST(InstallerProgram, AClosedProgressDialogCancelsTheCopyAndSaysSo) {
  Home home;
  const std::string dist = std::string(ORVN_DEMO_DIST_DIR) + "/";
  const std::string folder = home.root + "home/Games/orvn/orvndemo/";
  ProgramRun run = home.install(
      dist + "orvn-install", "wait menu 1001\nwait key 0\n+10 menu 1005\n+0 answer yes\n+50 close\n", dist);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // "box: " directly behind the cancelled line shows that no second file's progress dialog was
  // opened before the error. The status above is 0 all the same: the failure is told by the box,
  // not by the exit status.
  EXPECT_NE(run.err.find("dialog: progress " + dist + "game/0.txt -> " + folder +
                         "0.txt\ndialog: progress cancelled 100\nbox: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("ファイルのコピーが正常に行われませんでした。"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder + "0.txt"));
}

// The smallest disc that can be installed: one script as the game. GoogleTest makes a new fixture
// object for each test, so each starts with a fresh Home and disc, and a test may overwrite the
// disc's files without affecting the others.
class FixtureDisc : public ::testing::Test {
protected:
  Home home;
  std::string disc;
  std::string program;
  void SetUp() override {
    disc = home.root + "disc/";
    // bland and title form the default target, home/Games/Lab/fixture. When the user gives a
    // folder, only the title is appended to it, as in elsewhere/fixture.
    home.write("disc/install.txt", "caption \"Fixture\" maker \"Tests\" title \"fixture\" bland \"Lab\"\n");
    // The second line maps the disc's files folder to the root of the installed game, so
    // files/start.sh arrives as start.sh, the name given in the first line.
    home.write("disc/filelist0.txt", "\"Only\", 1, \"start.sh\"\n\"files\" -> \"\"\n");
    // The game records its working directory under HOME, which lets a test see both that it was
    // started and where.
    home.write("disc/files/start.sh", "#!/bin/sh\npwd > \"$HOME/started.txt\"\n");
    // A file written through a stream is not executable, so the script needs the permission before
    // it can be started as the game.
    fs::permissions(disc + "files/start.sh", fs::perms::owner_all);
    // The installer sits on the disc as it would on a real one.
    fs::copy_file(ORVN_INSTALL_BINARY, disc + "orvn-install");
    fs::permissions(disc + "orvn-install", fs::perms::owner_all);
    program = disc + "orvn-install";
  }
};

TEST_F(FixtureDisc, PlayStartsTheGameInItsFolderAndEndsTheInstaller) {
  // The events end with the play button and no close, so a normal exit shows that starting the
  // game ends the installer.
  ProgramRun run =
      home.install(program, "wait menu 1001\n+10 menu 1005\n+0 answer yes\nwait menu 1002\n", disc);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The game may still be starting when the installer has ended, so its file is awaited for up to
  // 500 steps of 10 ms, about five seconds.
  for (int i = 0; i < 500 && !fs::exists(home.root + "home/started.txt"); ++i)
    usleep(10000);
  EXPECT_EQ(home.read("home/started.txt"), home.root + "home/Games/Lab/fixture\n");
}

TEST_F(FixtureDisc, RunsFromItsTemporaryCopy) {
  ProgramRun run = home.install(program, "wait close\n", disc);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string copy = home.root + "run/orvn/install/orvn-install";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(fs::file_size(copy), fs::file_size(program));
  // The copy started without an argument copies itself onto itself and runs again.
  run = home.install(copy, "wait close\n", disc);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // This run is expected to end with the box about install.txt, although it is given the same disc
  // root as the run before.
  EXPECT_NE(run.err.find("box: エラー\tinstall.txtが開けませんでした。\n"), std::string::npos) << run.err;
}

TEST_F(FixtureDisc, ASecondInstallerIsRefused) {
  NamedLock lock;
  // The test process itself plays the first installer by holding the lock during the run. The name
  // must be the one the installer asks for, or the second start would not be refused.
  ASSERT_TRUE(AcquireNamedLock(lock, "orvninstmutex"));
  ProgramRun run = home.install(program, "wait close\n", disc);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_NE(run.err.find("box: 起動エラー\t同時に二つ実行しないでください\n"), std::string::npos) << run.err;
}

TEST_F(FixtureDisc, FatalErrorsShowTheirBoxAndEnd) {
  // The comma after "Only" is missing, compared with the valid list written by SetUp.
  home.write("disc/filelist0.txt", "\"Only\" 1, \"start.sh\"\n");
  ProgramRun run = home.install(program, "wait menu 1001\n", disc);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("box: エラー\tコンマが来るべきところにコンマがありません\n"), std::string::npos)
      << run.err;
  // The list is empty whether config/orvn is missing or has nothing in it; either way no registry
  // file was written before the error.
  EXPECT_EQ(home.files("config/orvn"), std::vector<std::string>{});
}

TEST_F(FixtureDisc, IdleDialogsEndTheRunWithTheIdleStatus) {
  // Without events nothing answers the main dialog, and the run ends with status 3, distinct from
  // the 4 of a refused second start.
  ProgramRun run = home.install(program, "", disc);
  EXPECT_EQ(run.exitStatus, 3) << run.err;
}

} // namespace

namespace {

TEST_F(FixtureDisc, DialogsTakeFoldersFromTextEventsAndIgnoreDisabledButtons) {
  const std::string elsewhere = home.root + "elsewhere/";
  // The first folder, "Games", is relative and is refused, yet the dialog stays open, so the
  // browser can then supply an absolute one. The yes answers the question about creating that
  // folder, which does not exist yet.
  ProgramRun run = home.install(program,
                                "wait menu 1002\n" // play: disabled before an installation
                                "+10 menu 1001\n"  // install
                                "wait menu 1008\n" // the folder field
                                "+10 text \"Games\"\n"
                                "+10 menu 1005\n"  // refused: not absolute
                                "wait menu 1009\n" // the folder browser
                                "+10 text \"" +
                                    elsewhere +
                                    "\"\n"
                                    "+10 menu 1005\n"
                                    "+0 answer yes\n"
                                    "wait close\n",
                                disc);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("dialog: ignored 1002\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("box: インストールエラー\tインストール先は絶対パスで指定してください。\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("dialog: start 0 " + elsewhere + "\n"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(elsewhere + "fixture/start.sh"));
}

} // namespace
