// The commands that reach outside the engine: registry, profile files, shell,
// winexec, files, message boxes and the caption.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/main_loop.h"
#include "platform/process.h"
#include "platform/registry_file.h"
#include "tests/core/script_run.h"

namespace fs = std::filesystem;

namespace {

// Waits (real time) for a file written by a started program.
bool WaitForFile(const fs::path& path, int ms = 10000) {
  // The limit adds up the sleeps, so 10000 ms means up to 1000 looks. Existence says nothing about
  // content: a program whose output is read right afterwards should write under another name and
  // rename the finished file.
  for (int waited = 0; waited < ms; waited += 10) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The body must be empty or end in a newline, because "end" is joined directly to it.
std::string Game(const std::string& body) { return "*define\ngame\n*start\n" + body + "end\n"; }

// getreg ----------------------------------------------------------------------

class GetReg : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolateTestProcess();
    // An output stream does not create folders, so the parent must exist before Write is called.
    fs::create_directories(fs::path(RegistryFilePath()).parent_path());
  }
  // Removing a file that is already gone is no error, so this also works for the test that deletes
  // the registry file itself.
  void TearDown() override { fs::remove(RegistryFilePath()); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // Run reads it.
  void Write(const std::string& bytes) { std::ofstream(RegistryFilePath(), std::ios::binary) << bytes; }
  std::string Run(const std::string& statement) {
    ScriptHarness h(statement + "\nend\n");
    // The old content tells a lookup that stores an empty string from one that leaves the variable
    // alone.
    h.engine->vars.strings[0] = "previous";
    RunStatements(h);
    return h.engine->vars.strings[0];
  }
};

TEST_F(GetReg, ReadsTheValueBelowTheUsersRoot) {
  // The file is written as UTF-8, while the value is expected in CP932. The statements leave out
  // the HKEY_CURRENT_USER root and differ from the file in case.
  Write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Maker\\Game]\n\"exepath\"=\"/games/game\"\n\"題名\"=\"遊戯\"\n");
  EXPECT_EQ(Run("getreg $0,\"software\\maker\\game\",\"exepath\""), "/games/game");
  EXPECT_EQ(Run("getreg $0,\"Software\\Maker\\Game\",\"題名\""), Sjis("遊戯"));
  // A missing value and a missing key look the same to the script: both give an empty string.
  EXPECT_EQ(Run("getreg $0,\"software\\maker\\game\",\"missing\""), "");
  EXPECT_EQ(Run("getreg $0,\"software\\maker\\other\",\"exepath\""), "");
}

TEST_F(GetReg, WithoutARegistryFileEverythingIsEmpty) {
  fs::remove(RegistryFilePath());
  EXPECT_EQ(Run("getreg $0,\"software\\maker\\game\",\"exepath\""), "");
}

TEST_F(GetReg, LongValuesAreCutAtACharacter) {
  std::string kana;
  for (int i = 0; i < 200; ++i) kana += "あ";
  Write("REGEDIT4\n\n[HKEY_CURRENT_USER\\k]\n\"v\"=\"ab" + kana + "\"\n");
  const std::string value = Run("getreg $0,\"k\",\"v\"");
  // "ab" takes 2 bytes and each kana 2 more in CP932, so 126 kana end at byte 254. The next one
  // would reach to 256, and none may be split.
  EXPECT_EQ(value.size(), 254u);
  EXPECT_EQ(value, Sjis("ab" + kana).substr(0, 254));
}

// getini ----------------------------------------------------------------------

TEST(GetIni, ReadsAProfileFileOfTheGameFolder) {
  GameFolder game;
  // Unlike the registry file, this one is stored in CP932. File, section and key names are asked
  // for in another case below, and the quotes around the value are not part of the result.
  game.write("Setup.INI", Sjis("[Sound]\nVolume=80\n[名前]\n主人公=\"太郎\"\n"));
  // The script asks for this file with a backslash, which has to work as a folder separator.
  game.write("data/conf.ini", "[a]\nb=c\n");
  struct Case {
    const char* statement;
    std::string expected;
  } cases[] = {
      {"getini $0,\"setup.ini\",\"sound\",\"volume\"", "80"},
      {"getini $0,\"setup.ini\",\"名前\",\"主人公\"", Sjis("太郎")},
      {"getini $0,\"data\\conf.ini\",\"a\",\"b\"", "c"},
      {"getini $0,\"setup.ini\",\"sound\",\"missing\"", ""},
      {"getini $0,\"missing.ini\",\"sound\",\"volume\"", ""},
  };
  for (const Case& c : cases) {
    ScriptHarness h(std::string(c.statement) + "\nend\n");
    // The harness gets its script as text, so the folder in which file names are looked up has to
    // be set before the statements run.
    h.engine->life.gameFolder = game.path();
    h.engine->vars.strings[0] = "previous";
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.strings[0], c.expected) << c.statement;
  }
}

// filecreate and fileremove -------------------------------------------------

ScriptHarness& RunIn(ScriptHarness& h, const GameFolder& game) {
  h.engine->life.gameFolder = game.path();
  RunStatements(h);
  return h;
}

TEST(Files, FilecreateMakesAnEmptyFile) {
  GameFolder game;
  game.write("old.txt", "content");
  // This file is there to create the folder Data, which the script then names as "data".
  game.write("Data/keep", "");
  ScriptHarness h("filecreate \"new.txt\"\nfilecreate \"OLD.TXT\"\nfilecreate \"data\\made.txt\"\n"
                  "filecreate \"済み.txt\"\nend\n");
  RunIn(h, game);
  EXPECT_TRUE(game.exists("new.txt"));
  EXPECT_EQ(game.read("new.txt"), "");
  // "OLD.TXT" is matched to the existing old.txt, which is emptied. The next check makes sure that
  // no second file appeared under the spelling of the script.
  EXPECT_EQ(game.read("old.txt"), "");
  EXPECT_FALSE(game.exists("OLD.TXT"));
  EXPECT_TRUE(game.exists("Data/made.txt"));
  EXPECT_TRUE(game.exists("済み.txt"));
}

TEST(Files, FileremoveDeletesAFile) {
  GameFolder game;
  game.write("Save1.dat", "x");
  game.write("sub/gone.txt", "x");
  game.write("folder/inside", "x");
  // The last two statements have nothing they may delete: a missing file is passed over, and a
  // folder stays along with its content.
  ScriptHarness h("fileremove \"save1.dat\"\nfileremove \"sub\\gone.txt\"\nfileremove \"missing.txt\"\n"
                  "fileremove \"folder\"\nend\n");
  RunIn(h, game);
  EXPECT_FALSE(game.exists("Save1.dat"));
  EXPECT_FALSE(game.exists("sub/gone.txt"));
  EXPECT_TRUE(game.exists("folder/inside"));
}

// Names that leave the game folder are refused: nothing outside is created,
// emptied or removed, and the script goes on.
TEST(Files, NamesOutsideTheGameFolderAreRefused) {
  // The game folder lies one level below a test folder, so that a name that climbs out would land
  // where the test can see it. Writing game/0.txt creates that folder.
  GameFolder outer;
  outer.write("game/0.txt", "");
  outer.write("victim.txt", "keep");
  const std::string gameFolder = outer.path() + "game/";
  const std::string victim = outer.path() + "victim.txt";
  // Covers both separators, a climb through a folder that does not exist, an absolute path, the
  // same path begun with a backslash (substr(1) drops its slash), and a drive letter.
  const std::string names[] = {"..\\victim.txt", "../victim.txt", "sub/../../victim.txt", victim,
                               "\\" + victim.substr(1), "C:\\victim.txt", "..\\made.txt", "../made.txt"};
  for (const std::string& name : names) {
    // The counter reaches 1 only if both file statements return and the script goes on after them.
    ScriptHarness h("filecreate \"" + name + "\"\nfileremove \"" + name + "\"\nadd %0,1\nend\n");
    h.engine->life.gameFolder = gameFolder;
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.numbers[0], 1) << name;
    EXPECT_EQ(outer.read("victim.txt"), "keep") << name;
    EXPECT_FALSE(outer.exists("made.txt")) << name;
  }
  // 0.txt must still be the sole entry after all names. This would also catch a refused name that
  // was created inside the folder under a changed spelling, such as one for "C:\\victim.txt".
  EXPECT_EQ(std::distance(fs::directory_iterator(gameFolder), fs::directory_iterator()), 1);
}

// Links inside the game folder that lead out of it: nothing outside is
// created, emptied or removed; a link at the name itself is replaced.
TEST(Files, LinksOutOfTheGameFolderAreNotFollowed) {
  GameFolder game, outside;
  outside.write("victim.txt", "keep");
  outside.write("other.txt", "keep");
  fs::create_symlink(outside.path() + "victim.txt", game.path() + "x.txt");
  fs::create_symlink(outside.path(), game.path() + "out");
  // The three statements differ in where the link stands: x.txt is itself a link, while the other
  // two names pass through the linked folder "out", once to create and once to remove.
  ScriptHarness h("filecreate \"x.txt\"\nfilecreate \"out\\made.txt\"\nfileremove \"out\\other.txt\"\n"
                  "add %0,1\nend\n");
  RunIn(h, game);
  EXPECT_EQ(h.engine->vars.numbers[0], 1);
  EXPECT_EQ(outside.read("victim.txt"), "keep");
  EXPECT_EQ(outside.read("other.txt"), "keep");
  EXPECT_FALSE(outside.exists("made.txt"));
  EXPECT_FALSE(fs::is_symlink(game.path() + "x.txt"));
  EXPECT_EQ(game.read("x.txt"), "");
}

// A profile file that is not a settings file reads as a missing one, at once.
TEST(GetIni, AFileThatIsNoProfileFileIsMissing) {
  GameFolder game;
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The next
  // entry, /dev/zero, would never reach an end.
  ASSERT_EQ(mkfifo((game.path() + "fifo.ini").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", game.path() + "zero.ini");
  fs::create_directory(game.path() + "folder.ini");
  {
    // The inner block closes the stream, so the text is in the file before its size is changed.
    std::ofstream huge(game.path() + "huge.ini");
    huge << "[a]\nb=c\n";
  }
  // The valid entry remains at the front, so reading just the beginning would give "c". The
  // expected empty string means that the file is refused as a whole for its size.
  fs::resize_file(game.path() + "huge.ini", uintmax_t(2) << 30);
  for (const char* name : {"fifo.ini", "zero.ini", "folder.ini", "huge.ini"}) {
    ScriptHarness h(std::string("getini $0,\"") + name + "\",\"a\",\"b\"\nend\n");
    h.engine->life.gameFolder = game.path();
    h.engine->vars.strings[0] = "previous";
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.strings[0], "") << name;
  }
}

// mesbox and caption ----------------------------------------------------------

// Records whether the window timer ran while a box was shown.
class BoxWatch : public HeadlessPlatform {
 public:
  BoxWatch() : HeadlessPlatform(HeadlessOptions{false, 60000, nullptr}) {}
  // Set after construction, because the engine needs the platform first. It must be in place
  // before a box is shown.
  Engine* engine = nullptr;
  // -1 stands for no box shown, which keeps that apart from a timer that was stopped (0).
  int timerRunningDuringBox = -1;
  BoxAnswer messageBox(std::string_view caption, std::string_view text, BoxButtons buttons, BoxIcon icon) override {
    timerRunningDuringBox = engine->window.timerRunning ? 1 : 0;
    // Passes the call on so that the box is still recorded in boxes() and answered.
    return HeadlessPlatform::messageBox(caption, text, buttons, icon);
  }
};

TEST(MesBox, ShowsABoxWithTheTimerStopped) {
  IsolateTestProcess();
  // Declared before the engine and therefore destroyed after it, since the engine is built on this
  // platform.
  BoxWatch platform;
  Engine engine(platform);
  platform.engine = &engine;
  SetScriptText(engine.script, Sjis("mesbox \"本文です\",\"題名\"\nend\n"));
  // No main loop runs here to start the timer, so the flag is set by hand; otherwise a 0 during
  // the box would prove nothing.
  engine.window.timerRunning = true;
  engine.interp.mode = RunMode::Run;
  while (InterpreterStep(engine)) {
    if (!engine.window.destroyed && platform.boxes().size() == 1) {
      EXPECT_TRUE(engine.window.timerRunning);  // started again after the box
    }
  }
  ASSERT_EQ(platform.boxes().size(), 1u);
  EXPECT_EQ(Utf8(platform.boxes()[0].caption), "題名");
  EXPECT_EQ(Utf8(platform.boxes()[0].text), "本文です");
  EXPECT_EQ(platform.timerRunningDuringBox, 0);
}

TEST(MesBox, InAWholeRun) {
  GameFolder game;
  game.script("*define\ngame\n*start\nadd $0,\"一行目\"\nmesbox $0,\"お知らせ\"\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  ASSERT_EQ(run.boxes().size(), 1u);
  // The recorded pair holds the caption first, while the statement names the text first.
  EXPECT_EQ(run.boxes()[0], (std::pair<std::string, std::string>{"お知らせ", "一行目"}));
}

TEST(Caption, SetsTheWindowTitle) {
  ScriptHarness h("caption \"ゲームの題名\"\nend\n");
  RunStatements(h);
  EXPECT_EQ(h.platform.title(), Sjis("ゲームの題名"));
}

// shell -----------------------------------------------------------------------

// Puts a fake xdg-open first in PATH; it writes its arguments and folder to a file.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolateTestProcess();
    bin_ = tools_.path() + "bin";
    out_ = tools_.path() + "opened.txt";
    // The fake opener writes the number of arguments, each argument and its folder, which is three
    // lines for a single argument. It renames the finished file into place so that WaitForFile
    // cannot catch it half written.
    tools_.write("bin/xdg-open",
                 "#!/bin/sh\n"
                 "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd -P; } > '" + out_ + ".tmp'\n"
                 "mv '" + out_ + ".tmp' '" + out_ + "'\n");
    fs::permissions(bin_ + "/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied before setenv is called, because that call may invalidate the pointer from getenv.
    savedPath_ = path ? path : "";
    // The old folders stay behind the new one, so the fake script still finds mv.
    setenv("PATH", (bin_ + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  // Runs shell with the name; returns the lines the opener wrote.
  std::vector<std::string> Open(const std::string& name) {
    // A test may call Open several times; output left from the last call would end the wait at
    // once and be taken for the new one.
    fs::remove(out_);
    ScriptHarness h("shell \"" + name + "\"\nadd %0,1\nend\n");
    h.engine->life.gameFolder = game_.path();
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.numbers[0], 1);
    std::vector<std::string> lines;
    // After a timeout the result is empty, which the callers notice when they ask for three lines.
    if (!WaitForFile(out_)) return lines;
    std::istringstream in(ReadFile(out_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // pwd -P prints the path with links resolved, so the expected folder has to be resolved as well.
  std::string GameReal() const { return fs::canonical(game_.path()).string(); }

  // The tools have a folder of their own, which keeps the opener and its output out of the game
  // folder.
  GameFolder tools_, game_;
  std::string bin_, out_, savedPath_;
};

TEST_F(Shell, OpensAGameFileByItsFullPath) {
  game_.write("ReadMe.TXT", "hello");
  const auto lines = Open("readme.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1");
  // Both sides are resolved first, since the path handed over may be spelled differently and still
  // name the same file.
  EXPECT_EQ(fs::canonical(lines[1]), fs::canonical(game_.path() + "ReadMe.TXT"));
  EXPECT_EQ(lines[2], GameReal());
}

TEST_F(Shell, PassesAUrlAsItIs) {
  const auto lines = Open("http://example.com/a?b=c d");
  ASSERT_EQ(lines.size(), 3u);
  // The space stays inside the URL. Split at it, the URL would come as two arguments and make four
  // lines.
  EXPECT_EQ(lines[1], "http://example.com/a?b=c d");
}

TEST_F(Shell, NamesCannotInjectCommandsOrOptions) {
  for (const std::string name : {"x;touch pwned", "$(touch pwned)", "`touch pwned`", "-v"}) {
    const auto lines = Open(name);
    ASSERT_EQ(lines.size(), 3u) << name;
    EXPECT_EQ(lines[0], "1") << name;
    // None of these files exists, so the expected path is built from the text alone. As a full
    // path, "-v" no longer starts with a dash and cannot be read as an option.
    EXPECT_EQ(lines[1], fs::absolute(game_.path() + name).lexically_normal().string()) << name;
    // A command that did run would create the file in its working folder, so both the game folder
    // and the test's own folder are checked.
    EXPECT_FALSE(game_.exists("pwned")) << name;
    EXPECT_FALSE(fs::exists("pwned")) << name;
  }
}

// winexec ---------------------------------------------------------------------

std::string Post(int id) { return std::string(ORVN_POST_BINARY) + " " + std::to_string(id); }

TEST(WinExec, ContinuesWhenTheProgramPostsContinue) {
  GameFolder game;
  // The pause lets the engine get into its wait before the message comes. The last argument, 1,
  // asks for that wait.
  game.script(Game("winexec \"sleep 0.2; " + Post(1034) + "\",1\nadd %0,1\n"));
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->vars.numbers[0], 1);
  EXPECT_TRUE(run.boxes().empty());
}

TEST(WinExec, EndsTheEngineWhenTheProgramPostsEnd) {
  GameFolder game;
  game.script(Game("winexec \"" + Post(1044) + "\",1\nadd %0,1\n"));
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  // The engine ends from within the wait, so the add after winexec is not reached. The end reason
  // is the same as for the end command.
  EXPECT_EQ(run.engine->vars.numbers[0], 0);
  EXPECT_TRUE(run.engine->window.destroyed);
}

TEST(WinExec, OtherMessagesDoNotEndTheWait) {
  GameFolder game;
  game.script(Game("winexec \"" + Post(1035) + "; sleep 0.2; " + Post(1034) + "\",1\nadd %0,1\n"));
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->vars.numbers[0], 1);
  // The counter would be 1 even if 1035 had ended the wait. That the last message is 1034 shows
  // the engine was still there to receive the second one.
  EXPECT_EQ(run.engine->window.lastMessage, 1034);
}

TEST(WinExec, WithoutWaitTheScriptGoesOnAndTheProgramRunsInTheGameFolder) {
  GameFolder game;
  // With 0 as the last argument the script goes on at once, and the pause gives it time to end
  // before the program writes. env.txt is renamed into place when complete.
  game.script(Game("winexec \"sleep 0.2; printf %s $ORVN_WINDOW > env.tmp; mv env.tmp env.txt; pwd -P > pwd.txt\",0\n"
                   "add %0,1\n"));
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->vars.numbers[0], 1);
  ASSERT_TRUE(WaitForFile(game.path() + "env.txt"));
  ASSERT_TRUE(WaitForFile(game.path() + "pwd.txt"));
  const std::string window = ReadFile(game.path() + "env.txt");
  // rfind with position 0 matches only at the very start, so this is a prefix test.
  EXPECT_EQ(window.rfind(RuntimeFolder() + "/window-", 0), 0u) << window;
  EXPECT_EQ(window.substr(window.size() - 5), ".sock");
  // The engine has ended: its socket is gone.
  EXPECT_FALSE(fs::exists(window));
  // pwd.txt is written directly and exists, still empty, from the moment the shell opens it. The
  // pause leaves time for its content.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(game.path() + "pwd.txt"), fs::canonical(game.path()).string() + "\n");
}

TEST(WinExec, TheWindowStaysResponsiveWhileWaiting) {
  GameFolder game;
  // The program posts nothing, so the close from the input has to end the run. Finishing in under
  // two seconds shows that it was handled before the sleep was over.
  game.script(Game("winexec \"sleep 2\",1\nadd %0,1\n"));
  const auto start = std::chrono::steady_clock::now();
  InProcessRun run = RunInProcess(game, "700 close\n");
  EXPECT_EQ(run.reason, EndReason::Closed);
  EXPECT_EQ(run.engine->vars.numbers[0], 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(WinExec, MessagesPostedToTheWindowEndTheWaitToo) {
  struct Case {
    const char* input;
    EndReason reason;
    int32_t counted;
  } cases[] = {{"600 post 1034\n", EndReason::End, 2}, {"600 post 1044\n", EndReason::End, 1}};
  for (const Case& c : cases) {
    GameFolder game;
    // The first add counts before the wait and the second after it: 2 means that the script went
    // on, 1 that the engine ended while waiting. "true" exits without posting, and its exit alone
    // does not end the wait.
    game.script(Game("add %0,1\nwinexec \"true\",1\nadd %0,1\n"));
    InProcessRun run = RunInProcess(game, c.input);
    EXPECT_EQ(run.reason, c.reason) << c.input;
    EXPECT_EQ(run.engine->vars.numbers[0], c.counted) << c.input;
  }
}

// A continue message seen by an earlier wait does not end a later one.
TEST(WinExec, AnEarlierContinueDoesNotEndTheNextWait) {
  GameFolder game;
  // The first program posts continue and the counter becomes 1. The second posts nothing, so if
  // the earlier message still counted, the script would reach 2 and end by itself before the close
  // arrives.
  game.script(Game("winexec \"" + Post(1034) + "\",1\nadd %0,1\nwinexec \"true\",1\nadd %0,1\n"));
  InProcessRun run = RunInProcess(game, "1500 close\n");
  EXPECT_EQ(run.reason, EndReason::Closed);
  EXPECT_EQ(run.engine->vars.numbers[0], 1);
}

TEST(WinExec, AFailingCommandIsNotReported) {
  GameFolder game;
  // The redirection keeps the shell's complaint out of the test output. The script neither stops
  // nor shows a box over the failed command.
  game.script(Game("winexec \"no-such-program-here 2>/dev/null\",0\nadd %0,1\n"));
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->vars.numbers[0], 1);
  EXPECT_TRUE(run.boxes().empty());
}

}  // namespace
