#pragma once
// The one way the engine and its tools write files: the bytes go to a new
// file with a unique name beside the target, are flushed and synced, and the
// file is renamed over the target, whose folder is synced in turn. Readers see
// the old file or the new one, never a torn one; when any step fails the old
// file is untouched and the temporary file is removed.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Failures a test can inject into a write, one fault class each. The default
// injects nothing.
struct AtomicWriteFaults {
  int failWriteCall = 0;  // the N-th write system call (counted from 1) fails with ENOSPC
  int shortWriteCall = 0; // the N-th write system call writes only half of its bytes
  bool failFileSync = false;
  bool failRename = false;
  bool failFolderSync = false;
};

struct AtomicWriteOptions {
  // Sync the file and its folder, so that the new file survives a crash. A
  // scratch file that does not outlive the run (the engine's temporary
  // folder) skips both: they cost milliseconds each and guard nothing. So do
  // the many files of one batch, synced once at its end (SyncFileSystemOf).
  bool durable = true;
  AtomicWriteFaults faults; // for tests
  // Write exactly the name given: a link there is replaced by the new file
  // rather than followed, and a FIFO, device or socket there fails the write
  // (it is neither opened nor replaced). For the files written for a game
  // (saves, the player's files, script-named files, extracted files) once
  // their folder has been checked.
  bool replaceLink = false;
};
inline constexpr AtomicWriteOptions kWithoutSync{.durable = false, .faults = {}, .replaceLink = false};

// The step a write failed at.
enum class AtomicWriteStep { None, Open, Write, FileSync, Rename, FolderSync };

struct AtomicWriteResult {
  AtomicWriteStep failedStep = AtomicWriteStep::None;
  int error = 0; // the errno of the failure
  bool ok() const { return failedStep == AtomicWriteStep::None; }
  explicit operator bool() const { return ok(); }
};

// What went wrong, for a user: the step and the system's reason.
std::string DescribeAtomicWriteFailure(const AtomicWriteResult& result);

// A file being written piece by piece. Small pieces are collected and written
// in larger calls. The first failure sticks: later writes do nothing and the
// commit reports it. A file neither committed nor abandoned is abandoned when
// the record goes.
struct AtomicFile {
  std::string target;    // the file replaced on commit (a link's own file when the target is a link)
  std::string temporary; // beside the target; empty once renamed or removed
  int fd = -1;
  bool direct = false; // the target cannot be replaced (a pipe, a device): written in place
  std::vector<uint8_t> pending;
  AtomicWriteOptions options;
  int writeCalls = 0;
  AtomicWriteResult result;

  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
};

// Starts writing path. A new file gets mode 0644 less the umask; an existing
// one keeps its mode and, where the system allows, its owner. What cannot be
// replaced is written in place: a device or a pipe, anything below /dev or
// /proc, and an open descriptor named as /dev/stdout, /dev/stderr, /dev/fd/N
// or /proc/self/fd/N, written at its own position. False when the temporary
// file cannot be made (no folder, no permission, the target is a folder).
bool OpenAtomicFile(AtomicFile& file, const std::string& path, const AtomicWriteOptions& options = {});
// Adds bytes at the end of what was written.
bool AppendToAtomicFile(AtomicFile& file, const void* data, size_t size);
// Writes bytes at an offset of the file, for headers that are known last. The
// end of the file for later appends does not move.
bool WriteAtomicFileAt(AtomicFile& file, uint64_t offset, const void* data, size_t size);
// Syncs the file, renames it over the target and syncs the folder (the syncs
// only for a durable file). On a failure before the rename the target is
// untouched and the temporary file is gone. A failed folder sync is reported
// although the target already holds the new bytes: they may not survive a
// crash. Calling it again, or without a successful open, fails.
AtomicWriteResult CommitAtomicFile(AtomicFile& file);
// Drops what was written: the temporary file is removed, the target untouched.
void AbandonAtomicFile(AtomicFile& file);

// Syncs everything written to the file system that holds folder, for a batch
// of files written without their own syncs. False when it cannot be synced.
bool SyncFileSystemOf(const std::string& folder);

// A file name of the writer's own temporaries: ".NAME.XXXXXX.PID.tmp" (six
// letters or digits, then the writing process's id), or ".NAME.XXXXXX.tmp" as
// they were named before they carried the id (writer 0).
struct AtomicTemporaryName {
  std::string_view target; // NAME: the target's file name, cut as the writer cuts it
  pid_t writer = 0;        // the process that wrote it; 0 when the name does not say
};
bool ParseAtomicTemporaryName(std::string_view fileName, AtomicTemporaryName& parsed);
// True for a file name of the writer's own temporaries. One whose writer is
// not alive was left by a killed writer.
bool IsAtomicTemporaryName(std::string_view fileName);
// The NAME that the temporaries of a write to path carry.
std::string AtomicTemporaryTargetName(const std::string& path);

// The whole file at once.
AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size,
                                      const AtomicWriteOptions& options = {});
inline AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                             const AtomicWriteOptions& options = {}) {
  return WriteFileAtomically(path, bytes.data(), bytes.size(), options);
}
