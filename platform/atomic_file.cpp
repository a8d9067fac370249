// The atomic file writer: a temporary file beside the target, written, synced
// and renamed over it, then the folder synced so that the rename lasts.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Pieces smaller than this are collected before they are written.
constexpr size_t kPendingLimit = 64 * 1024;
// The most one write call is given, so that a failure can strike part-way
// through a large buffer as it would on a full disk.
constexpr size_t kLargestWriteCall = 1024 * 1024;
// Room left in a file name for the temporary name's dots, tag, process id and suffix.
constexpr size_t kLongestKeptName = NAME_MAX - 28;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six letters or digits, random, for a temporary name: O_EXCL makes the name
// unique, the randomness makes a clash (and a retry) rare.
std::string RandomTag() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix =
        uint64_t(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ uint64_t(getpid()) << 32 ^ uint64_t(now.tv_sec);
    for (uint8_t& b : bytes) {
      b = uint8_t(mix >> 56);
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  std::string tag;
  for (uint8_t b : bytes)
    tag += kLetters[b % (sizeof kLetters - 1)];
  return tag;
}

// The descriptor a path names (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N), or -1.
int DescriptorNamedBy(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 || path.rfind(prefix, 0) != 0)
      continue;
    int n = 0;
    for (size_t i = prefix.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      n = n * 10 + (path[i] - '0');
    }
    return n;
  }
  return -1;
}

// Records the first failure; later ones are its consequences.
bool Fail(AtomicFile& file, AtomicWriteStep step, int error) {
  if (file.result.ok()) file.result = {step, error};
  return false;
}

// One write system call at the file's position, or at offset when it is not
// negative, with the injected faults in its place.
ssize_t WriteCall(AtomicFile& file, const uint8_t* data, size_t size, int64_t offset) {
  ++file.writeCalls;
  if (file.options.faults.failWriteCall == file.writeCalls) {
    errno = ENOSPC;
    return -1;
  }
  if (file.options.faults.shortWriteCall == file.writeCalls && size > 1) size /= 2;
  return offset < 0 ? write(file.fd, data, size) : pwrite(file.fd, data, size, off_t(offset));
}

// Writes every byte, going on after short writes and interruptions.
bool WriteAll(AtomicFile& file, const uint8_t* data, size_t size, int64_t offset = -1) {
  while (size > 0) {
    const ssize_t n = WriteCall(file, data, std::min(size, kLargestWriteCall), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(file, AtomicWriteStep::Write, errno);
    if (n == 0) return Fail(file, AtomicWriteStep::Write, ENOSPC);
    data += n;
    size -= size_t(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

bool FlushPending(AtomicFile& file) {
  if (file.pending.empty()) return true;
  const bool ok = WriteAll(file, file.pending.data(), file.pending.size());
  file.pending.clear();
  return ok;
}

bool Usable(AtomicFile& file) {
  if (!file.result.ok()) return false;
  if (file.fd < 0) return Fail(file, AtomicWriteStep::Write, EBADF);
  return true;
}

// Makes the temporary file beside the target, hidden so that one left by a
// writer that was killed is easy to tell from the game's files.
bool CreateTemporary(AtomicFile& file) {
  const std::string folder = FolderOf(file.target);
  const std::string prefix =
      (folder == "/" ? "/" : folder + "/") + "." + NameOf(file.target).substr(0, kLongestKeptName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The writer's process id tells a sweep at another run's start that the
    // writer is alive (its temporary is no leftover) whatever locks each holds.
    std::string name = prefix + "." + RandomTag() + "." + std::to_string(getpid()) + ".tmp";
    // 0644 less the umask, as any new file of the user's.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      file.fd = fd;
      file.temporary = std::move(name);
      return true;
    }
    if (errno != EEXIST) return Fail(file, AtomicWriteStep::Open, errno);
  }
  return Fail(file, AtomicWriteStep::Open, EEXIST);
}

// The new file takes the old one's mode, and its owner where the system
// allows: a user who does not own the old file becomes the owner of the new
// one, as with any editor's save.
void KeepOwnerAndMode(int fd, const struct stat& old) {
  if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not allowed: the writer keeps it.
  }
  fchmod(fd, old.st_mode & 0777);
}

void SyncFolder(AtomicFile& file) {
  const int fd = open(FolderOf(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Fail(file, AtomicWriteStep::FolderSync, errno);
    return;
  }
  if (file.options.faults.failFolderSync) {
    Fail(file, AtomicWriteStep::FolderSync, EIO);
  } else if (fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    // EINVAL and ENOTSUP: a file system that cannot sync folders and needs not.
    Fail(file, AtomicWriteStep::FolderSync, errno);
  }
  close(fd);
}

} // namespace

std::string DescribeAtomicWriteFailure(const AtomicWriteResult& result) {
  const char* step = "";
  switch (result.failedStep) {
  case AtomicWriteStep::None: return "no failure";
  case AtomicWriteStep::Open: step = "cannot create the file"; break;
  case AtomicWriteStep::Write: step = "cannot write the file"; break;
  case AtomicWriteStep::FileSync: step = "cannot sync the file to disk"; break;
  case AtomicWriteStep::Rename: step = "cannot put the file in place"; break;
  case AtomicWriteStep::FolderSync: step = "cannot sync the folder to disk"; break;
  }
  return std::string(step) + ": " + std::strerror(result.error);
}

AtomicFile::~AtomicFile() { AbandonAtomicFile(*this); }

bool OpenAtomicFile(AtomicFile& file, const std::string& path, const AtomicWriteOptions& options) {
  AbandonAtomicFile(file);
  file.target = path;
  file.direct = false;
  file.pending.clear();
  file.options = options;
  file.writeCalls = 0;
  file.result = {};
  if (path.empty()) return Fail(file, AtomicWriteStep::Open, ENOENT);

  if (options.replaceLink) {
    struct stat here {};
    const bool exists = lstat(path.c_str(), &here) == 0;
    if (exists && S_ISDIR(here.st_mode)) return Fail(file, AtomicWriteStep::Open, EISDIR);
    // A FIFO, device or socket at the name is nobody's file to replace, and
    // never opened (a FIFO would wait, a device take the bytes): the write fails.
    if (exists && !S_ISREG(here.st_mode) && !S_ISLNK(here.st_mode))
      return Fail(file, AtomicWriteStep::Open, ENXIO);
    if (!CreateTemporary(file)) return false;
    if (exists && S_ISREG(here.st_mode)) KeepOwnerAndMode(file.fd, here);
    return true;
  }
  const int named = DescriptorNamedBy(path);
  if (named >= 0) {
    // The open descriptor itself, at its own position: output redirected to
    // a file keeps all of it, in order, and appends where asked to.
    file.fd = fcntl(named, F_DUPFD_CLOEXEC, 0);
    if (file.fd < 0) return Fail(file, AtomicWriteStep::Open, errno);
    file.direct = true;
    return true;
  }
  struct stat old {};
  const bool exists = stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail(file, AtomicWriteStep::Open, EISDIR);
  // A device, pipe or socket, or anything below /dev and /proc: nothing to
  // replace (nor to create there), the bytes go straight in.
  const bool systemFolder = path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
  if ((exists && !S_ISREG(old.st_mode)) || systemFolder) {
    // Without waiting: a FIFO that nobody reads fails the write (ENXIO)
    // instead of holding the run for ever; the writes themselves may wait.
    file.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) return Fail(file, AtomicWriteStep::Open, errno);
    fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    file.direct = true;
    return true;
  }
  if (exists) {
    // A link to a file: the file is replaced and the link stays.
    if (char* real = realpath(path.c_str(), nullptr)) {
      file.target = real;
      std::free(real);
    }
  }
  if (!CreateTemporary(file)) return false;
  if (exists) KeepOwnerAndMode(file.fd, old);
  return true;
}

bool AppendToAtomicFile(AtomicFile& file, const void* data, size_t size) {
  if (!Usable(file)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (file.pending.size() + size <= kPendingLimit) {
    if (file.pending.capacity() < kPendingLimit) file.pending.reserve(kPendingLimit);
    file.pending.insert(file.pending.end(), bytes, bytes + size);
    return true;
  }
  if (!FlushPending(file)) return false;
  if (size < kPendingLimit) {
    file.pending.insert(file.pending.end(), bytes, bytes + size);
    return true;
  }
  return WriteAll(file, bytes, size);
}

bool WriteAtomicFileAt(AtomicFile& file, uint64_t offset, const void* data, size_t size) {
  if (!Usable(file) || !FlushPending(file)) return false;
  if (offset > uint64_t(INT64_MAX) - size) return Fail(file, AtomicWriteStep::Write, EFBIG);
  return WriteAll(file, static_cast<const uint8_t*>(data), size, int64_t(offset));
}

AtomicWriteResult CommitAtomicFile(AtomicFile& file) {
  if (Usable(file)) FlushPending(file);
  if (file.fd >= 0) {
    if (file.result.ok() && !file.direct && file.options.durable) {
      if (file.options.faults.failFileSync)
        Fail(file, AtomicWriteStep::FileSync, EIO);
      else if (fsync(file.fd) != 0)
        Fail(file, AtomicWriteStep::FileSync, errno);
    }
    // A late write error (a network file system) shows only at close.
    if (close(file.fd) != 0 && errno != EINTR) Fail(file, AtomicWriteStep::Write, errno);
    file.fd = -1;
  }
  if (file.direct) return file.result;
  if (file.result.ok()) {
    if (file.options.faults.failRename)
      Fail(file, AtomicWriteStep::Rename, EIO);
    else if (rename(file.temporary.c_str(), file.target.c_str()) != 0)
      Fail(file, AtomicWriteStep::Rename, errno);
  }
  if (!file.result.ok()) {
    AbandonAtomicFile(file);
    return file.result;
  }
  file.temporary.clear();
  if (file.options.durable) SyncFolder(file);
  return file.result;
}

void AbandonAtomicFile(AtomicFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
  file.pending.clear();
}

bool SyncFileSystemOf(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = syncfs(fd) == 0;
  close(fd);
  return ok;
}

bool ParseAtomicTemporaryName(std::string_view name, AtomicTemporaryName& parsed) {
  constexpr std::string_view kSuffix = ".tmp";
  constexpr size_t kTag = 6;
  auto isTagged = [&](std::string_view rest) {
    // ".", at least one byte of the name, ".", the tag.
    if (rest.size() < 1 + 1 + 1 + kTag || rest[0] != '.' || rest[rest.size() - kTag - 1] != '.') return false;
    for (char c : rest.substr(rest.size() - kTag))
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
  };
  if (name.size() < kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  const std::string_view rest = name.substr(0, name.size() - kSuffix.size());
  // ".NAME.TAG.PID": the process id is up to 9 digits.
  const size_t dot = rest.find_last_of('.');
  if (dot != std::string_view::npos && dot + 1 < rest.size() && rest.size() - dot - 1 <= 9) {
    const std::string_view digits = rest.substr(dot + 1);
    long writer = 0;
    bool allDigits = true;
    for (char c : digits) {
      if (c < '0' || c > '9') allDigits = false;
      writer = writer * 10 + (c - '0');
    }
    if (allDigits && writer > 0 && isTagged(rest.substr(0, dot))) {
      parsed.target = rest.substr(1, dot - 1 - kTag - 1);
      parsed.writer = pid_t(writer);
      return true;
    }
  }
  // ".NAME.TAG", written before the names carried the process id.
  if (!isTagged(rest)) return false;
  parsed.target = rest.substr(1, rest.size() - 1 - kTag - 1);
  parsed.writer = 0;
  return true;
}

bool IsAtomicTemporaryName(std::string_view name) {
  AtomicTemporaryName parsed;
  return ParseAtomicTemporaryName(name, parsed);
}

std::string AtomicTemporaryTargetName(const std::string& path) {
  return NameOf(path).substr(0, kLongestKeptName);
}

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size,
                                      const AtomicWriteOptions& options) {
  AtomicFile file;
  if (OpenAtomicFile(file, path, options)) AppendToAtomicFile(file, data, size);
  return CommitAtomicFile(file);
}
