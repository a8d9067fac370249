// Removal of the temporaries a killed run left behind.
#include "platform/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>
#include <utility>

#include "platform/atomic_file.h"

namespace {

struct Folder {
  DIR* dir = nullptr;
  ~Folder() {
    if (dir) closedir(dir);
  }
};

// The files this process holds open: its own writers' temporaries (an audio
// capture opened before the sweep, say) are not a killed run's leftovers.
std::set<std::pair<dev_t, ino_t>> FilesHeldOpen() {
  std::set<std::pair<dev_t, ino_t>> held;
  Folder fds{opendir("/proc/self/fd")};
  if (!fds.dir) return held;
  while (dirent* entry = readdir(fds.dir)) {
    struct stat st {};
    if (entry->d_name[0] != '.' && fstatat(dirfd(fds.dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
      held.insert({st.st_dev, st.st_ino});
  }
  return held;
}

// A temporary is a leftover unless its writer may still be writing it: a
// name that carries a process id that is alive (this process's own, or a
// run of the same game holding another lock) is spared.
bool WriterIsGone(const AtomicTemporaryName& name) {
  if (name.writer == 0) return true;
  if (name.writer == getpid()) return false;
  return kill(name.writer, 0) != 0 && errno == ESRCH;
}

bool IsLeftTemporary(std::string_view fileName) {
  AtomicTemporaryName parsed;
  return ParseAtomicTemporaryName(fileName, parsed) && WriterIsGone(parsed);
}

// Walks the folder open as fd, removing the files remove() accepts.
template <typename Remove>
void Sweep(int fd, int depth, const Remove& remove, const std::set<std::pair<dev_t, ino_t>>& held) {
  Folder folder{fdopendir(fd)};
  if (!folder.dir) {
    close(fd);
    return;
  }
  while (dirent* entry = readdir(folder.dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth <= 0) continue;
      const int child = openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) Sweep(child, depth - 1, remove, held);
      continue;
    }
    if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && !held.count({st.st_dev, st.st_ino}) && remove(name))
      unlinkat(fd, entry->d_name, 0);
  }
}

template <typename Remove> void SweepFolder(const std::string& path, int depth, const Remove& remove) {
  if (path.empty()) return;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) Sweep(fd, depth, remove, FilesHeldOpen());
}

} // namespace

void EmptyTemporaryFolder(const std::string& folder) {
  SweepFolder(folder, 0, [](std::string_view) { return true; });
}

void RemoveStaleTemporaries(const std::string& folder, int depth) {
  SweepFolder(folder, depth, IsLeftTemporary);
}

void RemoveStaleTemporariesOf(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = AtomicTemporaryTargetName(target);
  if (name.empty()) return;
  SweepFolder(folder, 0, [&](std::string_view fileName) {
    AtomicTemporaryName parsed;
    return ParseAtomicTemporaryName(fileName, parsed) && parsed.target == name && WriterIsGone(parsed);
  });
}
