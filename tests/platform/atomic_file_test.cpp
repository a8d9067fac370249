// The atomic file writer: whole replacement on success, the old file kept and
// no temporary left behind on every injected or real failure.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Bytes that differ from position to position, so that a piece written to the
// wrong place or twice shows.
std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  // Multiplying by an odd constant maps different 32-bit seeds to different starting states, so
  // each seed gives its own byte sequence.
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    // Takes bits 23 to 30 of the state, because the low bits of such a generator repeat after
    // short periods. Bit 0, for one, simply alternates.
    c = char(x >> 23);
  }
  return bytes;
}

// The names in a folder, for checking that no temporary file stays.
std::set<std::string> Listing(const std::string& folder) {
  // A set makes the comparison independent of the order in which the folder is read, and a
  // leftover file shows as an extra name. The iterator does not descend into subfolders.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Follows symbolic links, since it uses stat, and keeps just the nine permission bits. A file that
// cannot be examined gives 0, which none of the expected modes equals.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

mode_t CurrentUmask() {
  // The umask can be read only by setting it, so it is 0 for a moment and then put back. It
  // belongs to the whole process: a file created by another thread in between would miss the mask.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// 2.5 MiB: three write calls through the whole-buffer form.
const std::string kLarge = Pattern(2 * 1024 * 1024 + 512 * 1024, 7);

// Runs both forms of the writer over the same checks: the single call when a case lists no pieces,
// otherwise open, append and commit.
TEST(AtomicFile, ReplacesTheTargetWhole) {
  struct Case {
    const char* what;
    bool oldFile;
    std::vector<size_t> pieces; // empty: the whole-buffer form
  };
  const std::vector<Case> cases = {
      {"new file, whole buffer", false, {}},
      {"old file, whole buffer", true, {}},
      {"old file, small pieces collected", true, {1, 100, 4000, 3, 60000}},
      {"pieces across the collecting limit", true, {1, 65535, 1, 70000, 3, 65536, 0, 10, 200000}},
      {"new file, one piece larger than a write call", false, {1500000}},
  };
  for (const Case& c : cases) {
    GameFolder folder;
    if (c.oldFile) folder.write("save1.dat", "the old save");
    const std::string path = folder.path() + "save1.dat";
    std::string expected;
    if (c.pieces.empty()) {
      expected = kLarge;
      const AtomicWriteResult result = WriteFileAtomically(path, expected);
      EXPECT_TRUE(result.ok()) << c.what << ": " << DescribeAtomicWriteFailure(result);
    } else {
      AtomicFile file;
      ASSERT_TRUE(OpenAtomicFile(file, path)) << c.what;
      uint32_t seed = 0;
      // A new seed for each piece makes swapped or repeated pieces show in the final comparison.
      // In the fourth case the first two pieces add up to exactly 65536 bytes, and the 0 in its
      // list requires an empty append to succeed and add nothing.
      for (size_t size : c.pieces) {
        const std::string piece = Pattern(size, ++seed);
        EXPECT_TRUE(AppendToAtomicFile(file, piece.data(), piece.size())) << c.what;
        expected += piece;
      }
      // Nothing is visible before the commit.
      EXPECT_EQ(folder.exists("save1.dat") ? folder.read("save1.dat") : "", c.oldFile ? "the old save" : "")
          << c.what;
      EXPECT_TRUE(CommitAtomicFile(file).ok()) << c.what;
    }
    EXPECT_EQ(folder.read("save1.dat"), expected) << c.what;
    // The temporary lives in the same folder as the target, so a listing with just the target's
    // name shows that it was renamed or removed.
    EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"save1.dat"}) << c.what;
  }
}

// Each fault is struck twice, with and without an old file. The result must name the step that
// failed and its errno value, and the folder must look as it did before the call.
TEST(AtomicFile, InjectedFailuresKeepTheOldFile) {
  struct Case {
    const char* what;
    AtomicWriteFaults faults;
    AtomicWriteStep step;
    int error;
  };
  // Write calls are counted from 1, and kLarge needs three of them, so the first three cases cover
  // the beginning, the middle and the end. In the fourth, call 1 writes only part of its bytes and
  // call 2, which should carry on, finds the disk full.
  const std::vector<Case> cases = {
      {"first write call", {.failWriteCall = 1}, AtomicWriteStep::Write, ENOSPC},
      {"a write call part-way", {.failWriteCall = 2}, AtomicWriteStep::Write, ENOSPC},
      {"the last write call", {.failWriteCall = 3}, AtomicWriteStep::Write, ENOSPC},
      {"a short write, then the disk is full",
       {.failWriteCall = 2, .shortWriteCall = 1},
       AtomicWriteStep::Write,
       ENOSPC},
      {"the file sync", {.failFileSync = true}, AtomicWriteStep::FileSync, EIO},
      {"the rename", {.failRename = true}, AtomicWriteStep::Rename, EIO},
  };
  for (const Case& c : cases) {
    for (bool oldFile : {true, false}) {
      GameFolder folder;
      if (oldFile) folder.write("gloval.sav", "old globals");
      const AtomicWriteResult result =
          WriteFileAtomically(folder.path() + "gloval.sav", kLarge, {.faults = c.faults});
      EXPECT_EQ(result.failedStep, c.step) << c.what;
      EXPECT_EQ(result.error, c.error) << c.what;
      EXPECT_FALSE(result) << c.what;
      if (oldFile) {
        EXPECT_EQ(folder.read("gloval.sav"), "old globals") << c.what;
        EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"gloval.sav"}) << c.what;
      } else {
        // With no old file the folder must stay empty: neither a partial target nor a temporary
        // may appear.
        EXPECT_TRUE(Listing(folder.path()).empty()) << c.what;
      }
    }
  }
}

TEST(AtomicFile, AbsorbsShortWritesAndFaultsThatNeverStrike) {
  const std::vector<AtomicWriteFaults> cases = {
      {.shortWriteCall = 1},
      {.shortWriteCall = 3},
      {.failWriteCall = 5, .shortWriteCall = 2}, // a short write makes four calls; the fifth never comes
      {.failWriteCall = 4},
  };
  // With no short write, kLarge takes three calls, so a fault set for call 4 has nothing to
  // strike. A short write must be continued from where it stopped, which the full comparison with
  // kLarge checks.
  for (const AtomicWriteFaults& faults : cases) {
    GameFolder folder;
    folder.write("a.bin", "old");
    EXPECT_TRUE(WriteFileAtomically(folder.path() + "a.bin", kLarge, {.faults = faults}).ok())
        << faults.failWriteCall << " " << faults.shortWriteCall;
    EXPECT_EQ(folder.read("a.bin"), kLarge);
    EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"a.bin"});
  }
}

// The folder sync comes after the rename, so this is a failure where the new content is already in
// place. A caller may not conclude from a failed result alone that the old file is still there;
// failedStep tells the cases apart.
TEST(AtomicFile, FailedFolderSyncIsReportedAfterTheRename) {
  GameFolder folder;
  folder.write("envdata", "old");
  const AtomicWriteResult result =
      WriteFileAtomically(folder.path() + "envdata", "new settings", {.faults = {.failFolderSync = true}});
  EXPECT_EQ(result.failedStep, AtomicWriteStep::FolderSync);
  EXPECT_EQ(folder.read("envdata"), "new settings");
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"envdata"});
}

TEST(AtomicFile, ScratchFileSkipsTheSyncsButNotTheRename) {
  GameFolder folder;
  folder.write("Orvntmp.wav", "old");
  const std::string path = folder.path() + "Orvntmp.wav";
  // The syncs are never made, so their faults never strike.
  EXPECT_TRUE(WriteFileAtomically(
                  path, kLarge, {.durable = false, .faults = {.failFileSync = true, .failFolderSync = true}})
                  .ok());
  EXPECT_EQ(folder.read("Orvntmp.wav"), kLarge);
  // The target holds kLarge from the first write by now. The failed rename must leave that
  // content, not "new" and not the original "old".
  const AtomicWriteResult result =
      WriteFileAtomically(path, "new", {.durable = false, .faults = {.failRename = true}});
  EXPECT_EQ(result.failedStep, AtomicWriteStep::Rename);
  EXPECT_EQ(folder.read("Orvntmp.wav"), kLarge);
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"Orvntmp.wav"});
}

// After a failed write the file object remembers the error: later appends and positioned writes
// return false, and the commit reports the first failure instead of renaming.
TEST(AtomicFile, StreamingFailureSticksUntilTheCommit) {
  GameFolder folder;
  folder.write("out.png", "old picture");
  AtomicFile file;
  ASSERT_TRUE(OpenAtomicFile(file, folder.path() + "out.png", {.faults = {.failWriteCall = 1}}));
  const std::string piece = Pattern(100000, 3);
  // The piece is large enough that this append already reaches the first write call. A few bytes
  // could stay collected and fail only later.
  EXPECT_FALSE(AppendToAtomicFile(file, piece.data(), piece.size()));
  EXPECT_FALSE(AppendToAtomicFile(file, "more", 4));
  EXPECT_FALSE(WriteAtomicFileAt(file, 0, "HEAD", 4));
  const AtomicWriteResult result = CommitAtomicFile(file);
  EXPECT_EQ(result.failedStep, AtomicWriteStep::Write);
  EXPECT_EQ(result.error, ENOSPC);
  EXPECT_EQ(folder.read("out.png"), "old picture");
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"out.png"});
}

// Positioned writes must not move the place where appends continue. "....HELLO" fills offsets 0 to
// 8, so "!" belongs at 9 and "?" at 10, although writes at 0 and 6 come in between. The "LL" at
// offset 6 falls on the two letters l of HELLO, because H is at 4.
TEST(AtomicFile, PositionedWritesLandWhereTheyAreAimed) {
  GameFolder folder;
  AtomicFile file;
  ASSERT_TRUE(OpenAtomicFile(file, folder.path() + "arc.orv"));
  // A placeholder header, data still being collected, then the real header.
  ASSERT_TRUE(AppendToAtomicFile(file, "....HELLO", 9));
  ASSERT_TRUE(WriteAtomicFileAt(file, 0, "ABCD", 4));
  ASSERT_TRUE(AppendToAtomicFile(file, "!", 1));
  ASSERT_TRUE(WriteAtomicFileAt(file, 6, "LL", 2));
  ASSERT_TRUE(AppendToAtomicFile(file, "?", 1));
  ASSERT_TRUE(CommitAtomicFile(file).ok());
  EXPECT_EQ(folder.read("arc.orv"), "ABCDHELLO!?");
}

TEST(AtomicFile, AbandonedFileLeavesNothing) {
  GameFolder folder;
  folder.write("kidoku.dat", "old marks");
  {
    AtomicFile file;
    ASSERT_TRUE(OpenAtomicFile(file, folder.path() + "kidoku.dat"));
    ASSERT_TRUE(AppendToAtomicFile(file, kLarge.data(), kLarge.size()));
    EXPECT_EQ(Listing(folder.path()).size(), 2u); // the temporary beside the target
    // Abandoning removes the temporary at once, as the next listing shows, and the object's
    // destructor still runs afterwards at the end of the block.
    AbandonAtomicFile(file);
    EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"kidoku.dat"});
  }
  {
    AtomicFile file; // dropped without a commit
    ASSERT_TRUE(OpenAtomicFile(file, folder.path() + "kidoku.dat"));
    ASSERT_TRUE(AppendToAtomicFile(file, "partial", 7));
  }
  // These checks stand after the block because it is the destructor of the uncommitted file that
  // has to remove the temporary.
  EXPECT_EQ(folder.read("kidoku.dat"), "old marks");
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"kidoku.dat"});
}

// Each open file has a temporary name of its own, so two writers never share bytes. Both commits
// succeed and the later one decides the content.
TEST(AtomicFile, TwoWritersOfOneTargetDoNotCollide) {
  GameFolder folder;
  const std::string path = folder.path() + "save2.dat";
  AtomicFile first, second;
  ASSERT_TRUE(OpenAtomicFile(first, path));
  ASSERT_TRUE(OpenAtomicFile(second, path));
  EXPECT_NE(first.temporary, second.temporary);
  ASSERT_TRUE(AppendToAtomicFile(first, "first writer", 12));
  ASSERT_TRUE(AppendToAtomicFile(second, "second writer", 13));
  ASSERT_TRUE(CommitAtomicFile(first).ok());
  // The first commit must take effect while the second writer is still open, and must not disturb
  // the second's temporary.
  EXPECT_EQ(folder.read("save2.dat"), "first writer");
  ASSERT_TRUE(CommitAtomicFile(second).ok());
  EXPECT_EQ(folder.read("save2.dat"), "second writer");
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"save2.dat"});
}

TEST(AtomicFile, ReadersNeverSeeATornFile) {
  // Writers in threads replace one file with contents of their own; a reader
  // meanwhile must only ever find one whole content.
  GameFolder folder;
  const std::string path = folder.path() + "shared.dat";
  constexpr size_t kSize = 300000;
  constexpr int kWriters = 4, kRounds = 15;
  // The target has to exist before the threads start, since the reader may look before any writer
  // has finished.
  ASSERT_TRUE(WriteFileAtomically(path, std::string(kSize, 'a')).ok());
  std::atomic<int> writersLeft{kWriters};
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  // The writer's number is captured by value because the loop variable changes while the threads
  // run. Everything else is captured by reference, which holds because the threads are joined
  // before the test ends.
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round)
        if (!WriteFileAtomically(path, std::string(kSize, char('b' + w))).ok()) ++failures;
      --writersLeft;
    });
  int reads = 0, torn = 0;
  // The second condition forces at least one read even when all writers finish before the reader
  // gets its first turn.
  while (writersLeft > 0 || reads == 0) {
    const std::string seen = folder.read("shared.dat");
    ++reads;
    // Each writer fills the file with one letter, so a whole content has the full size and a
    // single repeated byte. The size is compared first, which also keeps seen[0] from being
    // evaluated on an empty string.
    if (seen.size() != kSize || seen.find_first_not_of(seen[0]) != std::string::npos) ++torn;
  }
  for (std::thread& t : writers)
    t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"shared.dat"});
}

TEST(AtomicFile, KeepsTheModeOfTheOldFile) {
  struct Case {
    const char* what;
    mode_t oldMode; // 0: no old file
    mode_t expected;
  };
  // With a umask of 022 the new file is expected to be 0644, with 077 it is 0600. The other modes
  // must come through unchanged, whatever the umask is.
  const std::vector<Case> cases = {
      {"a new file is 0644 less the umask", 0, mode_t(0644 & ~CurrentUmask())},
      {"private", 0600, 0600},
      {"group readable", 0640, 0640},
      {"executable", 0755, 0755},
  };
  for (const Case& c : cases) {
    GameFolder folder;
    const std::string path = folder.path() + "f";
    if (c.oldMode) {
      folder.write("f", "old");
      // Set with chmod because the umask does not apply to it, unlike the mode given when a file
      // is created.
      ASSERT_EQ(chmod(path.c_str(), c.oldMode), 0);
    }
    ASSERT_TRUE(WriteFileAtomically(path, "new").ok()) << c.what;
    EXPECT_EQ(ModeOf(path), c.expected) << c.what;
  }
}

// Opening already fails in these cases, and the object must stay usable afterwards: appends return
// false and the commit reports the error of the open. The single-call form has to fail as well.
TEST(AtomicFile, RealFailuresLeaveEverythingAsItWas) {
  GameFolder folder;
  folder.write("folder/inside", "kept");
  struct Case {
    const char* what;
    std::string path;
    int error;
  };
  const std::vector<Case> cases = {
      {"a folder that does not exist", folder.path() + "no/such/x.dat", ENOENT},
      {"the target is a folder", folder.path() + "folder", EISDIR},
      {"a folder named as a file", folder.path() + "folder/inside/x.dat", ENOTDIR},
      {"no name", "", ENOENT},
  };
  for (const Case& c : cases) {
    AtomicFile file;
    EXPECT_FALSE(OpenAtomicFile(file, c.path)) << c.what;
    EXPECT_FALSE(AppendToAtomicFile(file, "x", 1)) << c.what;
    const AtomicWriteResult result = CommitAtomicFile(file);
    EXPECT_EQ(result.failedStep, AtomicWriteStep::Open) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_FALSE(WriteFileAtomically(c.path, "x")) << c.what;
  }
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"folder"});
  EXPECT_EQ(Listing(folder.path() + "folder"), std::set<std::string>{"inside"});
  EXPECT_EQ(folder.read("folder/inside"), "kept");
}

TEST(AtomicFile, FolderThatIsNotWritable) {
  GameFolder folder;
  folder.write("locked/old.txt", "old text");
  const std::string locked = folder.path() + "locked";
  // The game folder must be open to others, or the user nobody could not even pass through it and
  // the test would measure the wrong folder.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  // Without write permission on the folder no temporary can be created in it, even though the old
  // file itself may be writable.
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  // Root writes anywhere: the write is then tried as the user nobody.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const AtomicWriteResult result = WriteFileAtomically(locked + "/old.txt", "new text");
    // The child hands its verdict over as an exit status. _exit ends it without running
    // destructors or exit handlers, which belong to the parent's copy of the test.
    _exit(result.failedStep == AtomicWriteStep::Open && result.error == EACCES ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: the write did not fail at its start with EACCES; 2: no user nobody";
  // Gives the write permission back, without which an ordinary user could not remove the entries
  // of this folder.
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(folder.read("locked/old.txt"), "old text");
  EXPECT_EQ(Listing(locked), std::set<std::string>{"old.txt"});
}

TEST(AtomicFile, LinkKeepsPointingAtTheNewFile) {
  GameFolder folder;
  folder.write("real/save1.dat", "old");
  const std::string real = folder.path() + "real/save1.dat", link = folder.path() + "save1.dat";
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  // The link's text is relative, so it is resolved from the folder that holds the link, not from
  // the working directory.
  fs::create_symlink("real/save1.dat", link);
  ASSERT_TRUE(WriteFileAtomically(link, "new").ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(folder.read("real/save1.dat"), "new");
  EXPECT_EQ(ModeOf(real), 0600u);
  // Writing through the link replaces the file it points at, so the folder of that file is the one
  // checked for a leftover temporary.
  EXPECT_EQ(Listing(folder.path() + "real"), std::set<std::string>{"save1.dat"});
}

// A rename would put a regular file in the pipe's place and the waiting reader would get nothing.
// So the bytes must arrive through the pipe and the path must still be a pipe afterwards.
TEST(AtomicFile, PipeIsWrittenInPlace) {
  GameFolder folder;
  const std::string path = folder.path() + "dump.fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The reader opens first without waiting, so the writer's open does not block.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteFileAtomically(path, "%0=1\nend=end\n").ok());
  char buffer[64];
  // A single read is enough: the text is shorter than the buffer and already sits in the pipe. A
  // failed read gives -1, which the comparison below turns into an empty string.
  const ssize_t n = read(reader, buffer, sizeof buffer);
  close(reader);
  EXPECT_EQ(std::string(buffer, n > 0 ? size_t(n) : 0), "%0=1\nend=end\n");
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"dump.fifo"});
}

TEST(AtomicFile, NamedDescriptorIsWrittenAtItsPosition) {
  // As "--dump /dev/stdout > log": the log is not replaced, and output before
  // and after the dump stays in it, in order.
  GameFolder folder;
  const std::string log = folder.path() + "log.txt";
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ASSERT_EQ(fstat(fd, &before), 0);
  std::string expected = "start\n";
  ASSERT_EQ(write(fd, "start\n", 6), 6);
  // Opening such a name anew on Linux would give a file position of its own starting at 0, and the
  // dump would overwrite "start". The text must go in at the position the descriptor has reached.
  for (const std::string& name : {"/proc/self/fd/" + std::to_string(fd), "/dev/fd/" + std::to_string(fd)}) {
    EXPECT_TRUE(WriteFileAtomically(name, "%0=1\n").ok()) << name;
    expected += "%0=1\n";
  }
  // This lands after both dumps only if they moved the position of this same descriptor forward.
  ASSERT_EQ(write(fd, "end\n", 4), 4);
  expected += "end\n";
  close(fd);
  struct stat after {};
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  // An unchanged inode number shows that the log is still the same file and was not replaced by a
  // rename.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(folder.read("log.txt"), expected);
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{"log.txt"});
  // Nothing is ever made below /dev.
  EXPECT_EQ(WriteFileAtomically("/dev/orvn-no-such-device", "x").failedStep, AtomicWriteStep::Open);
  EXPECT_FALSE(fs::exists("/dev/orvn-no-such-device"));
}

TEST(AtomicFile, LongestFileNameStillHasATemporary) {
  GameFolder folder;
  // 255 bytes is the longest file name Linux file systems usually accept, so a temporary named by
  // adding a suffix to the target's name would be refused.
  const std::string name(255, 'n');
  ASSERT_TRUE(WriteFileAtomically(folder.path() + name, "long").ok());
  EXPECT_EQ(folder.read(name), "long");
  EXPECT_EQ(Listing(folder.path()), std::set<std::string>{name});
}

} // namespace
