// The installation: cmake --install into a temporary prefix puts every
// program, man page, the desktop entry, icon, docs and the demo in place and
// the installed orvn plays the demo; the Debian package holds the same files
// and names its libraries' packages; orvn-scramble's files play as the plain
// script does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// A name added here demands two files of both the installation and the package: orvn-arc, for
// example, stands for bin/orvn-arc and share/man/man1/orvn-arc.1.
const std::vector<std::string> kPrograms = {"orvn", "orvn-install", "orvn-arc", "orvn-post", "orvn-scramble"};

// Every file below root, relative to it.
std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  // The iterator throws when root does not exist, so callers first assert that the step which
  // fills the folder succeeded. Directories are skipped, and an empty one therefore goes
  // unnoticed.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

bool Holds(const std::vector<std::string>& files, const std::string& name) {
  return std::find(files.begin(), files.end(), name) != files.end();
}

// The names have no leading slash and are relative to the usr prefix. The installation test
// compares them directly with FilesBelow's result, while the package test puts "./usr/" in front.
// Both tests look only for these names, so a new file must be added here to be checked.
std::vector<std::string> ExpectedInstalledFiles() {
  std::vector<std::string> files;
  for (const std::string& program : kPrograms) {
    files.push_back("bin/" + program);
    files.push_back("share/man/man1/" + program + ".1");
  }
  for (const char* f :
       {"share/applications/orvn.desktop", "share/icons/hicolor/scalable/apps/orvn.svg",
        "share/doc/orvn/README.md", "share/doc/orvn/language.md", "share/doc/orvn/commands.md", "share/doc/orvn/headless.md",
        "share/doc/orvn/authors.md", "share/orvn/demo/0.txt", "share/orvn/demo/arc.orv"})
    files.push_back(f);
  return files;
}

TEST(Installation, InstallsEveryFileAndTheInstalledOrvnPlaysTheDemo) {
  GameFolder prefix, out;
  // cmake --install copies what is already built and builds nothing itself, so the build folder
  // must be complete before this test runs.
  ProgramRun install =
      RunBinary(ORVN_CMAKE_COMMAND, {"--install", ORVN_BUILD_DIR, "--prefix", prefix.path() + "usr"});
  ASSERT_EQ(install.exitStatus, 0) << install.err;
  const std::vector<std::string> files = FilesBelow(prefix.path() + "usr");
  for (const std::string& f : ExpectedInstalledFiles())
    EXPECT_TRUE(Holds(files, f)) << f << " not installed";
  // No player's file of a played demo is shipped.
  for (const std::string& f : files)
    EXPECT_EQ(f.find("save"), std::string::npos) << f;

  const std::string desktop = prefix.read("usr/share/applications/orvn.desktop");
  EXPECT_NE(desktop.find("Exec=orvn %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=inode/directory;"), std::string::npos) << desktop;

  // The installed demo is read-only for players in a system prefix: it is played from a copy.
  fs::copy(prefix.path() + "usr/share/orvn/demo", out.path() + "demo", fs::copy_options::recursive);
  // The close event ends the play, which is why the dump must finish with end=closed and not with
  // the end=end of a script that reaches its end command.
  out.write("input.txt", "wait click 320 240\n+500 screenshot " + out.path() + "shot.png\n+100 close\n");
  ProgramRun play =
      RunBinary(prefix.path() + "usr/bin/orvn", {"--headless", "--input", out.path() + "input.txt", "--dump",
                                                 out.path() + "dump.txt", out.path() + "demo"});
  EXPECT_EQ(play.exitStatus, 0) << play.err;
  // Only the text from the last "end=" on is compared, so the demo's variables may change freely.
  // A dump without that text makes substr throw, which also fails the test.
  EXPECT_EQ(out.read("dump.txt").substr(out.read("dump.txt").rfind("end=")), "end=closed\n");
  EXPECT_TRUE(out.exists("shot.png"));
}

TEST(Installation, TheDebianPackageHoldsTheFilesAndNamesItsLibraries) {
  // The test needs Debian's own tools, so on other systems it is skipped and does not fail.
  if (!fs::exists("/usr/bin/dpkg-deb") || !fs::exists("/usr/bin/dpkg-shlibdeps"))
    GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps missing";
  GameFolder packages;
  ProgramRun pack = RunBinary(ORVN_CPACK_COMMAND, {"-G", "DEB", "-B", packages.path(), "--config",
                                                   std::string(ORVN_BUILD_DIR) + "/CPackConfig.cmake"});
  ASSERT_EQ(pack.exitStatus, 0) << pack.out << pack.err;
  std::string deb;
  // The package's full file name is not known here, so it is found by its extension in a folder
  // that started out fresh.
  for (const auto& entry : fs::directory_iterator(packages.path()))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << pack.out;
  // Searching backwards from position 0 can match only at the start, so this checks the prefix
  // "orvn_".
  EXPECT_EQ(fs::path(deb).filename().string().rfind("orvn_", 0), 0u) << deb;

  ProgramRun info = RunBinary("/usr/bin/dpkg-deb", {"--field", deb, "Depends"});
  ASSERT_EQ(info.exitStatus, 0) << info.err;
  // These are substring searches: "libavcodec" also accepts a package name with a version number
  // behind it, such as libavcodec59, whereas "libpng16-16" pins the number.
  for (const char* package : {"libsdl2-2.0-0", "libfreetype6", "libavcodec", "libsndfile1", "libfluidsynth",
                              "libjpeg62-turbo", "libpng16-16", "fonts-ipafont-gothic", "timgm6mb-soundfont"})
    EXPECT_NE(info.out.find(package), std::string::npos) << package << " not in " << info.out;

  ProgramRun contents = RunBinary("/usr/bin/dpkg-deb", {"--contents", deb});
  ASSERT_EQ(contents.exitStatus, 0) << contents.err;
  // The newline ends the match at the end of the listed path. Without it, a package holding only
  // bin/orvn-install would also satisfy the search for bin/orvn.
  for (const std::string& f : ExpectedInstalledFiles())
    EXPECT_NE(contents.out.find("./usr/" + f + "\n"), std::string::npos) << f << " not in the package";
}

TEST(ScriptScrambler, ScrambledFilesPlayAsTheNumberedFilesAndUnscrambleBack) {
  GameFolder plain, scrambled, secret, out;
  // The two files differ on purpose: this one has CRLF line ends, the next has LF, a Shift-JIS
  // character (82 A0, which the dump shows as あ) and text behind Ctrl-Z. The goto crosses from one
  // file to the other, so %1 reaches 5 + 2 = 7 only if both are read.
  const std::string zero = "*define\r\ngame\r\n*start\r\nmov %1,5\r\ngoto *two\r\n";
  const std::string one = "*two\nadd %1,2:mov $3,\"\x82\xa0\"\nend\n\x1a ignored after Ctrl-Z";
  plain.write("0.txt", zero);
  plain.write("1.txt", one);
  const std::string expectedDump = "%1=7\n$3=\"あ\"\nend=end\n";
  ProgramRun plainRun = RunProgram({"--headless", "--dump", out.path() + "plain.txt", plain.path()});
  ASSERT_EQ(out.read("plain.txt"), expectedDump) << plainRun.err;

  for (const bool useSecret : {false, true}) {
    // Each form gets a folder of its own that holds nothing but the scrambled file, so the run
    // below cannot fall back on a plain script. Playing has to come before unscrambling, which
    // writes 0.txt into the same folder.
    GameFolder& target = useSecret ? secret : scrambled;
    const std::string name = useSecret ? "orvn_sec.dat" : "orvtext.dat";
    std::vector<std::string> args;
    if (useSecret) args.push_back("--secret");
    args.push_back(plain.path());
    args.push_back(target.path() + name);
    ProgramRun scramble = RunBinary(ORVN_SCRAMBLE_BINARY, args);
    ASSERT_EQ(scramble.exitStatus, 0) << scramble.err;
    EXPECT_EQ(target.read(name).find("*define"), std::string::npos) << "not scrambled";
    ProgramRun run = RunProgram({"--headless", "--dump", out.path() + name + ".dump", target.path()});
    EXPECT_EQ(out.read(name + ".dump"), expectedDump) << name << run.err;

    // Back to plain text: the text the engine read, files joined; an existing file is kept.
    ProgramRun back = RunBinary(ORVN_SCRAMBLE_BINARY, {"--unscramble", target.path() + name});
    ASSERT_EQ(back.exitStatus, 0) << back.err;
    // CRLF has become LF, the Ctrl-Z and what follows it are gone, and each file is followed by
    // one more newline: "goto *two" has its own and the added one, hence the blank line before
    // *two.
    EXPECT_EQ(target.read("0.txt"),
              "*define\ngame\n*start\nmov %1,5\ngoto *two\n\n*two\nadd %1,2:mov $3,\"\x82\xa0\"\nend\n\n");
    ProgramRun again = RunBinary(ORVN_SCRAMBLE_BINARY, {"--unscramble", target.path() + name});
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  }

  ProgramRun usage = RunBinary(ORVN_SCRAMBLE_BINARY, {});
  EXPECT_EQ(usage.exitStatus, 2);
  // The out folder holds only dumps by now, so the argument is well formed but there is no script:
  // status 1, against 2 for wrong usage.
  ProgramRun noScript = RunBinary(ORVN_SCRAMBLE_BINARY, {out.path()});
  EXPECT_EQ(noScript.exitStatus, 1);
  EXPECT_NE(noScript.err.find("no 0.txt"), std::string::npos) << noScript.err;
}

} // namespace
