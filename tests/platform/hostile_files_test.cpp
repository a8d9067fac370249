// Files a game folder may hold in place of the ones the engine expects: the
// bounded reader, the confinement of script-named writes, the clearing of a
// killed run's temporaries and the headless clock's jump over long waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>

#include "graphics/plugin_libraries.h"
#include "platform/atomic_file.h"
#include "platform/confined_write.h"
#include "platform/headless/headless_platform.h"
#include "platform/regular_file.h"
#include "platform/settings_text.h"
#include "platform/shared_library.h"
#include "platform/stale_temporaries.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// A file of that many bytes with no data blocks.
void MakeSparseFile(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every kind of thing that can stand at a file's name, read with a limit of 8 bytes.
TEST(RegularFileRead, OnlyRegularFilesWithinTheLimitAreRead) {
  GameFolder game;
  game.write("small", "12345678");
  game.write("large", "123456789");
  game.write("folder/inside", "x");
  ASSERT_EQ(mkfifo((game.path() + "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", game.path() + "zero");
  fs::create_symlink(game.path() + "small", game.path() + "link");
  MakeSparseFile(game.path() + "sparse", off_t(2) << 30);
  struct Case {
    const char* name;
    FileRead result;
    std::string bytes;
  } cases[] = {
      {"small", FileRead::Ok, "12345678"},    {"link", FileRead::Ok, "12345678"},
      {"large", FileRead::TooLarge, ""},      {"sparse", FileRead::TooLarge, ""},
      {"folder", FileRead::NotRegular, ""},   {"fifo", FileRead::NotRegular, ""},
      {"zero", FileRead::NotRegular, ""},     {"missing", FileRead::Missing, ""},
      {"small/below", FileRead::Missing, ""},
  };
  for (const Case& c : cases) {
    std::string bytes = "stale";
    EXPECT_EQ(ReadRegularFile(game.path() + c.name, 8, bytes), c.result) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

TEST(RegularFileRead, APrefixStopsAtTheLimitAndARangeMustLieInside) {
  GameFolder game;
  game.write("text", "0123456789");
  MakeSparseFile(game.path() + "sparse", off_t(2) << 30);
  std::string bytes;
  EXPECT_EQ(ReadRegularFilePrefix(game.path() + "text", 4, bytes), FileRead::Ok);
  EXPECT_EQ(bytes, "0123");
  EXPECT_EQ(ReadRegularFilePrefix(game.path() + "text", 100, bytes), FileRead::Ok);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(ReadRegularFilePrefix(game.path() + "sparse", 16, bytes), FileRead::Ok);
  EXPECT_EQ(bytes, std::string(16, '\0'));

  std::vector<uint8_t> range;
  EXPECT_TRUE(ReadRegularFileRange(game.path() + "text", 8, 2, range));
  EXPECT_EQ(std::string(range.begin(), range.end()), "89");
  EXPECT_FALSE(ReadRegularFileRange(game.path() + "text", 8, 3, range));
  EXPECT_FALSE(ReadRegularFileRange(game.path() + "text", 11, 0, range));
  EXPECT_FALSE(ReadRegularFileRange(game.path() + "text", UINT64_MAX, 2, range));
  EXPECT_TRUE(range.empty());
}

// A FIFO with no writer: the open must not wait for one (the test would hang).
TEST(RegularFileRead, AFifoIsRefusedWithoutWaiting) {
  GameFolder game;
  const std::string fifo = game.path() + "setup.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(OpenRegularFile(fifo), -1);
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(fifo, bytes));
}

// Each file the engine keeps between runs, held by a FIFO that nobody writes
// to or reads from: the run reads none of it, writes none back, and ends as
// usual. A run that waits on one is let go by opening the FIFO both ways.
TEST(PersistentFiles, AFifoInPlaceOfAnyOfThemDoesNotHoldTheRun) {
  for (const char* name :
       {"kidoku.dat", "gloval.sav", "envdata", "save1.dat", "Orvnllog.dat", "Orvnflog.dat"}) {
    GameFolder game;
    game.script("*define\nglobalon\nkidokuskip\nlabellog\nfilelog\ngame\n*start\nloadgame 1\n"
                "mov %200,5\ngoto *seen\n*seen\nend\n");
    const std::string fifo = game.path() + name;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::future<EndReason> run =
        std::async(std::launch::async, [&game] { return RunInProcess(game).reason; });
    if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      const int both = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      ADD_FAILURE() << "the run waited on the FIFO named " << name;
      run.wait();
      close(both);
      continue;
    }
    EXPECT_EQ(run.get(), EndReason::End) << name;
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
  }
}

// Bytes waiting to be read from a descriptor opened without blocking.
size_t BytesWaiting(int fd) {
  size_t total = 0;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    total += size_t(n);
  return total;
}

// Each file the engine writes for a game, as a link in the game folder to
// something outside it: a file of the player's, a FIFO with a reader, and a
// terminal (a character device that takes bytes until nobody reads it, then
// blocks). The run ends as usual, the link is replaced by the game's own new
// file, and nothing outside receives a byte.
TEST(PersistentFiles, ALinkAtTheirNameIsReplacedAndNothingOutsideIsWritten) {
  enum class Outside { File, Fifo, Terminal };
  for (const char* name :
       {"save1.dat", "gloval.sav", "kidoku.dat", "envdata", "Orvnllog.dat", "Orvnflog.dat"}) {
    for (const Outside kind : {Outside::File, Outside::Fifo, Outside::Terminal}) {
      SCOPED_TRACE(std::string(name) + (kind == Outside::File ? " to a file"
                                        : kind == Outside::Fifo ? " to a FIFO"
                                                                : " to a terminal"));
      GameFolder game, outside;
      game.script("*define\nglobalon\nkidokuskip\nlabellog\nfilelog\ngame\n*start\nmov %200,5\n"
                  "savegame 1\ngoto *seen\n*seen\nend\n");
      std::string target;
      int reader = -1;      // the FIFO's reader, or the terminal's master side
      if (kind == Outside::File) {
        target = outside.path() + "precious";
        outside.write("precious", "the player's own");
      } else if (kind == Outside::Fifo) {
        target = outside.path() + "fifo";
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
        reader = open(target.c_str(), O_RDONLY | O_NONBLOCK);
      } else {
        reader = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(reader, 0);
        ASSERT_EQ(grantpt(reader), 0);
        ASSERT_EQ(unlockpt(reader), 0);
        target = ptsname(reader);
        fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);
      }
      ASSERT_GE(kind == Outside::File ? 0 : reader, 0);
      fs::create_symlink(target, game.path() + name);
      std::future<EndReason> run =
          std::async(std::launch::async, [&game] { return RunInProcess(game).reason; });
      if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the run blocked writing through the link";
        while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
          BytesWaiting(reader);
        close(reader);
        continue;
      }
      EXPECT_EQ(run.get(), EndReason::End);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(game.path() + name)));
      EXPECT_GT(fs::file_size(game.path() + name), 0u);
      if (kind == Outside::File) {
        EXPECT_EQ(ReadAll(target), "the player's own");
      }
      if (reader >= 0) {
        EXPECT_EQ(BytesWaiting(reader), 0u);
        close(reader);
      }
    }
  }
}

// A plug-in is loaded from the descriptor its checks were made on: what is
// not a regular file is refused before the loader sees it, and libraries
// loaded side by side keep their own symbols.
TEST(PluginLibraries, OnlyRegularFilesAreLoadedAndEachFromItsOwnDescriptor) {
  GameFolder game;
  ASSERT_EQ(mkfifo((game.path() + "fifo.dll").c_str(), 0600), 0);
  fs::create_directories(game.path() + "folder.dll");
  fs::copy_file(ORVN_TEST_SOUND_PLUGIN, game.path() + "sound.dll");
  fs::copy_file(ORVN_TEST_PICTURE_PLUGIN, game.path() + "picture.so");
  fs::create_symlink(game.path() + "sound.dll", game.path() + "linked.dll");
  game.write("text.dll", "not a library");
  struct Case {
    const char* name;
    bool loads;
    const char* symbol; // exported by that library alone
  } cases[] = {
      {"fifo.dll", false, nullptr},   {"folder.dll", false, nullptr}, {"missing.dll", false, nullptr},
      {"text.dll", false, nullptr},   {"sound.dll", true, "expand"},  {"picture.so", true, "GetPicture"},
      {"linked.dll", true, "expand"},
  };
  std::vector<SharedLibrary> loaded;
  for (const Case& c : cases) {
    SharedLibrary library;
    std::string error;
    EXPECT_EQ(OpenSharedLibrary(library, game.path() + c.name, &error), c.loads) << c.name << ": " << error;
    if (!c.loads) {
      EXPECT_EQ(library.handle, nullptr) << c.name;
      EXPECT_EQ(library.fd, -1) << c.name;
      continue;
    }
    EXPECT_NE(SharedLibrarySymbol(library, c.symbol), nullptr) << c.name;
    const char* other = std::string_view(c.symbol) == "expand" ? "GetPicture" : "expand";
    EXPECT_EQ(SharedLibrarySymbol(library, other), nullptr) << c.name;
    loaded.push_back(std::move(library));
  }
  // A descriptor stays open while its library is loaded and closes with it.
  // "linked.dll" is the same file as "sound.dll": the loader keeps that
  // library under the first one's descriptor name, so that descriptor stays
  // open while the library does, and no other file is loaded under its name.
  ASSERT_EQ(loaded.size(), 3u);
  const int pictureFd = loaded[1].fd, soundFd = loaded[0].fd;
  EXPECT_GE(fcntl(pictureFd, F_GETFD), 0);
  CloseSharedLibrary(loaded[1]);
  EXPECT_EQ(fcntl(pictureFd, F_GETFD), -1);
  CloseSharedLibrary(loaded[0]);
  EXPECT_GE(fcntl(soundFd, F_GETFD), 0);
  EXPECT_NE(SharedLibrarySymbol(loaded[2], "expand"), nullptr);
  for (const char* name : {"picture.so", "text.dll", "picture.so"}) {
    SharedLibrary again;
    if (OpenSharedLibrary(again, game.path() + name)) {
      EXPECT_NE(SharedLibrarySymbol(again, "GetPicture"), nullptr) << name;
      EXPECT_EQ(SharedLibrarySymbol(again, "expand"), nullptr) << name;
    }
  }

  // Through the engine's table: a FIFO named as a plug-in ("x.dll", then "x.so") loads nothing.
  ASSERT_EQ(mkfifo((game.path() + "pipe.so").c_str(), 0600), 0);
  FolderEngine folder(game);
  EXPECT_EQ(PluginLibrary(*folder.engine, "fifo.dll"), nullptr);
  EXPECT_EQ(PluginLibrary(*folder.engine, "pipe.dll"), nullptr);
  EXPECT_NE(PluginLibrary(*folder.engine, "sound.dll"), nullptr);
}

TEST(SettingsFile, ALargerFileThanASettingsFileIsMissing) {
  GameFolder game;
  MakeSparseFile(game.path() + "huge.ini", off_t(kSettingsFileLimit) + 1);
  game.write("real.ini", "[a]\nb=c\n");
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(game.path() + "huge.ini", bytes));
  EXPECT_TRUE(ReadWholeFile(game.path() + "real.ini", bytes));
  EXPECT_EQ(bytes, "[a]\nb=c\n");
}

// A game folder with an inside folder, a link out of it to a folder outside and
// a link to a file outside.
struct LinkedGame {
  GameFolder game, outside;
  LinkedGame() {
    game.write("inside/keep", "");
    outside.write("victim.txt", "precious");
    fs::create_symlink(outside.path(), game.path() + "out");
    fs::create_symlink(outside.path() + "victim.txt", game.path() + "x.txt");
    fs::create_symlink(game.path() + "inside", game.path() + "alias");
  }
};

TEST(ConfinedWrite, NamesThatLeaveTheGameFolderThroughALinkAreRefused) {
  LinkedGame g;
  const std::string inside = fs::canonical(g.game.path()).string();
  struct Case {
    const char* name;
    bool makeFolders;
    std::string expected; // "" for refused
  } cases[] = {
      {"new.txt", false, inside + "/new.txt"},
      {"inside\\a.bmp", false, inside + "/inside/a.bmp"},
      {"alias/a.bmp", false, inside + "/inside/a.bmp"}, // a link that stays inside is fine
      {"x.txt", false, inside + "/x.txt"},              // the link itself, to be replaced
      {"out/a.bmp", false, ""},
      {"out/sub/a.bmp", true, ""},
      {"../a.txt", false, ""},
      {"/tmp/a.txt", false, ""},
      {"missing/a.txt", false, ""},
      {"made/deeper/a.txt", true, inside + "/made/deeper/a.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConfinedGameFileForWriting(g.game.path(), c.name, c.makeFolders), c.expected) << c.name;
  // Nothing was made through the link out.
  EXPECT_FALSE(fs::exists(g.outside.path() + "sub"));
  EXPECT_TRUE(fs::is_directory(g.game.path() + "made/deeper"));
}

TEST(ConfinedWrite, TheLinkAtTheNameIsReplacedAndItsTargetKept) {
  LinkedGame g;
  const std::string path = ConfinedGameFileForWriting(g.game.path(), "x.txt");
  ASSERT_TRUE(WriteFileAtomically(path, "new", kConfinedWrite).ok());
  EXPECT_EQ(ReadAll(g.outside.path() + "victim.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(g.game.path() + "x.txt"));
  EXPECT_EQ(ReadAll(g.game.path() + "x.txt"), "new");

  // A FIFO at the name is nobody's file to replace: it is neither opened
  // (which would wait) nor replaced, and the write fails.
  ASSERT_EQ(mkfifo((g.game.path() + "pipe.txt").c_str(), 0600), 0);
  EXPECT_EQ(WriteFileAtomically(g.game.path() + "pipe.txt", "data", kConfinedWrite).failedStep,
            AtomicWriteStep::Open);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(g.game.path() + "pipe.txt")));
  // A folder stays a folder.
  EXPECT_FALSE(WriteFileAtomically(g.game.path() + "inside", "data", kConfinedWrite).ok());
}

TEST(ConfinedWrite, RemovalRemovesALinkButNothingThroughOne) {
  LinkedGame g;
  g.game.write("inside/gone.txt", "x");
  EXPECT_FALSE(RemoveConfinedGameFile(g.game.path(), "out/victim.txt"));
  EXPECT_TRUE(RemoveConfinedGameFile(g.game.path(), "x.txt"));
  EXPECT_TRUE(RemoveConfinedGameFile(g.game.path(), "alias/gone.txt"));
  EXPECT_FALSE(RemoveConfinedGameFile(g.game.path(), "inside"));
  EXPECT_EQ(ReadAll(g.outside.path() + "victim.txt"), "precious");
  EXPECT_FALSE(fs::exists(fs::symlink_status(g.game.path() + "x.txt")));
  EXPECT_FALSE(fs::exists(g.game.path() + "inside/gone.txt"));
  EXPECT_TRUE(fs::is_directory(g.game.path() + "inside"));
}

TEST(StaleTemporaries, OnlyTheWritersOwnTemporariesAreRemoved) {
  struct Case {
    const char* name;
    bool writers;
  } cases[] = {
      {".save1.dat.a1B2c3.tmp", true},
      {".x.ZZZZZZ.tmp", true},
      {"save1.dat", false},
      {".save1.dat.a1B2c.tmp", false},
      {".save1.dat.a1B2c!.tmp", false},
      {"a.abcdef.tmp", false},
      {"..abcdef.tmp", false},
      {".notes.tmp", false},
      {".x.abcdef.tmp.bak", false},
      {".save1.dat.a1B2c3.4242.tmp", true},
      {".x.ZZZZZZ.1.tmp", true},
      {".x.ZZZZZZ.0.tmp", false},
      {".x.ZZZZZ.42.tmp", false},
      {".x.ZZZZZZ.12345678901.tmp", false},
      {"..ZZZZZZ.42.tmp", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAtomicTemporaryName(c.name), c.writers) << c.name;

  GameFolder game, elsewhere;
  game.write(".save1.dat.a1B2c3.tmp", "torn");
  game.write("out/.chara.bmp.Qw3rty.tmp", "torn");
  game.write("out/deep/.chara.bmp.Qw3rty.tmp", "below the depth swept");
  game.write(".notes.tmp", "the author's");
  game.write("save1.dat", "whole");
  elsewhere.write(".kept.dat.abcdef.tmp", "not ours to sweep");
  fs::create_symlink(elsewhere.path(), game.path() + "linked");
  RemoveStaleTemporaries(game.path());
  EXPECT_FALSE(game.exists(".save1.dat.a1B2c3.tmp"));
  EXPECT_FALSE(game.exists("out/.chara.bmp.Qw3rty.tmp"));
  EXPECT_TRUE(game.exists("out/deep/.chara.bmp.Qw3rty.tmp"));
  EXPECT_TRUE(game.exists(".notes.tmp"));
  EXPECT_TRUE(game.exists("save1.dat"));
  EXPECT_TRUE(elsewhere.exists(".kept.dat.abcdef.tmp"));

  game.write("temp/extracted.bmp", "x");
  game.write("temp/sub/keep", "x");
  EmptyTemporaryFolder(game.path() + "temp/");
  EXPECT_FALSE(game.exists("temp/extracted.bmp"));
  EXPECT_TRUE(game.exists("temp/sub/keep"));
}

// A process that is alive while the test runs, and the id of one that is gone.
struct Writers {
  pid_t alive = -1, gone = -1;
  Writers() {
    alive = fork();
    if (alive == 0) {
      pause();
      _exit(0);
    }
    gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
  }
  ~Writers() {
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
  }
};

// Temporaries that carry their writer's process id are swept only when that
// writer is gone, so that runs holding different locks (a windowed and a
// headless run of one game) never sweep each other's writes; those beside a
// single output are swept by its name only.
TEST(StaleTemporaries, ALiveWritersTemporariesAreSparedAndOneOutputsAreSweptByItsName) {
  Writers writers;
  const std::string alive = std::to_string(writers.alive), gone = std::to_string(writers.gone),
                    self = std::to_string(getpid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {".save1.dat.a1B2c3." + gone + ".tmp", true},
      {".save1.dat.a1B2c3." + alive + ".tmp", false},
      {".save1.dat.a1B2c3." + self + ".tmp", false},
      {".save1.dat.a1B2c3.tmp", true}, // named before the names carried an id
  };
  GameFolder game;
  for (const Case& c : cases)
    game.write(c.name, "torn");
  RemoveStaleTemporaries(game.path());
  for (const Case& c : cases)
    EXPECT_EQ(game.exists(c.name), !c.removed) << c.name;

  GameFolder outputs;
  const std::vector<Case> beside = {
      {".dump.txt.Qw3rty." + gone + ".tmp", true},        {".dump.txt.Qw3rty.tmp", true},
      {".dump.txt.Qw3rty." + alive + ".tmp", false},      {".other.txt.Qw3rty." + gone + ".tmp", false},
      {".dump.txt.extra.Qw3rty." + gone + ".tmp", false}, {"dump.txt", false},
  };
  for (const Case& c : beside)
    outputs.write(c.name, "x");
  RemoveStaleTemporariesOf(outputs.path() + "dump.txt");
  for (const Case& c : beside)
    EXPECT_EQ(outputs.exists(c.name), !c.removed) << c.name;
}

// The orvn program sweeps beside its command-line outputs at start, outside
// the game folder too, and its own writes there leave nothing behind; a live
// writer's temporaries are spared everywhere.
TEST(StaleTemporaries, ARunSweepsBesideItsOutputs) {
  Writers writers;
  GameFolder game, outputs;
  game.script("*define\ngame\n*start\nmov %0,1\nend\n");
  const std::string gone = std::to_string(writers.gone), alive = std::to_string(writers.alive);
  const std::vector<std::string> left = {".dump.txt.a1B2c3." + gone + ".tmp", ".shot.png.a1B2c3.tmp",
                                         ".mix.wav.a1B2c3." + gone + ".tmp",
                                         ".event.png.a1B2c3." + gone + ".tmp"};
  const std::string held = ".dump.txt.zzzzzz." + alive + ".tmp";
  for (const std::string& name : left)
    outputs.write(name, "torn");
  outputs.write(held, "a live writer's");
  // In the game folder too: another run of the game (a windowed one holds
  // another lock) may be writing its save right now.
  const std::string saving = ".save1.dat.Qw3rty." + alive + ".tmp",
                    killed = ".save1.dat.Qw3rty." + gone + ".tmp";
  game.write(saving, "being written");
  game.write(killed, "torn");
  // A screenshot event of the input file is an output as well.
  GameFolder inputs;
  inputs.write("input.txt", "3600000 screenshot " + outputs.path() + "event.png\n");
  const ProgramRun run = RunProgram({"--headless", "--input", inputs.path() + "input.txt", "--dump",
                                     outputs.path() + "dump.txt", "--screenshot", outputs.path() + "shot.png",
                                     "--audio-out", outputs.path() + "mix.wav", game.path()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const std::string& name : left)
    EXPECT_FALSE(outputs.exists(name)) << name;
  EXPECT_TRUE(outputs.exists(held));
  EXPECT_TRUE(game.exists(saving));
  EXPECT_FALSE(game.exists(killed));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(outputs.path())) {
    (void)entry;
    ++files;
  }
  // The three outputs and the live writer's temporary; the script ends before
  // the screenshot event's time, an hour in.
  EXPECT_EQ(files, 4u);
}

HeadlessOptions Quiet(uint32_t idleLimitMs = 60000) {
  HeadlessOptions o;
  o.idleLimitMs = idleLimitMs;
  o.boxLog = nullptr;
  o.diagnostics = nullptr;
  return o;
}

// On the virtual clock a wait may sleep until the next thing that can happen
// by itself: the next timed event, else the idle limit of a player's wait.
TEST(HeadlessIdleSleep, AWaitSleepsUntilTheNextInputOrTheIdleLimit) {
  HeadlessPlatform p(Quiet(60000));
  EXPECT_EQ(p.longestIdleSleep(), UINT32_MAX); // nothing can come by itself
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("5000 click 1 1\n+250 key a\nwait click 2 2\n", events, error)) << error;
  p.setInput(std::move(events));
  EXPECT_EQ(p.longestIdleSleep(), 5000u);
  p.sleep(p.longestIdleSleep());
  MessageQueue q;
  p.pollEvents(q);
  EXPECT_FALSE(q.empty()); // the click fired at the moment slept to
  EXPECT_EQ(p.now(), 5000u);
  EXPECT_EQ(p.longestIdleSleep(), 250u);
  p.sleep(250);
  p.pollEvents(q);
  // Only a wait for the player brings the next event: no timed stop left.
  EXPECT_EQ(p.longestIdleSleep(), UINT32_MAX);
  p.playerWaitBegins();
  p.pollEvents(q);
  p.playerWaitEnds();
  p.playerWaitBegins();
  EXPECT_EQ(p.longestIdleSleep(), 60000u); // all input used: the idle limit is next
  EXPECT_EQ(p.eventsLeft(), 0u);

  HeadlessOptions realtime = Quiet();
  realtime.realtime = true;
  HeadlessPlatform wall(realtime);
  EXPECT_EQ(wall.longestIdleSleep(), 10u);
}

} // namespace
