// The runtime folder, the named locks, the scopes of running engines and the
// private temporary folders.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/stale_temporaries.h"

std::string RuntimeFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
    base = std::string(xdg) + "/orvn";
  else
    base = "/tmp/orvn-" + std::to_string(getuid());
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return "/tmp";
  return base;
}

namespace {

// Takes the lock without waiting for a holder. A start that sweeps a killed
// run's lock holds it for a moment only: a lock busy that briefly is tried
// again, so that the game it belonged to can start meanwhile.
bool TakeFlock(int fd, int tries) {
  for (int attempt = 0;; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || attempt + 1 >= tries) return false;
    usleep(5000);
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The process id in a post socket's name "window-PID-N.sock", or 0.
pid_t SocketOwner(std::string_view name) {
  if (!StartsWith(name, "window-") || !EndsWith(name, ".sock")) return 0;
  long pid = 0;
  size_t i = 7;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 7 + 9; ++i)
    pid = pid * 10 + (name[i] - '0');
  return i > 7 && i < name.size() && name[i] == '-' ? pid_t(pid) : 0;
}

} // namespace

NamedLock::~NamedLock() {
  if (fd < 0) return;
  // Removed while still held: a run that opened the old file sees, once it
  // holds it, that the name no longer leads to that file, and opens it anew.
  unlink(path.c_str());
  close(fd);
}

namespace {

// A start tries a busy lock for up to 100 ms; the sweep tries once, so that
// the live runs it meets cost it nothing.
constexpr int kStartTries = 20;

bool TakeNamedLock(NamedLock& lock, const std::string& name, int tries) {
  const std::string path = RuntimeFolder() + "/" + name + ".lock";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no lock possible: do not refuse to start
    if (!TakeFlock(fd, tries)) {
      close(fd);
      return false;
    }
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      lock.fd = fd;
      lock.path = path;
      return true;
    }
    close(fd);  // the holder removed the file as we opened it: try the new one
  }
  return true;
}

} // namespace

bool AcquireNamedLock(NamedLock& lock, const std::string& name) { return TakeNamedLock(lock, name, kStartTries); }

InstanceScope GameFolderScope(const std::string& gameFolder, RunKind kind) {
  std::string canonical = gameFolder;
  if (char* resolved = realpath(gameFolder.c_str(), nullptr)) {
    canonical = resolved;
    std::free(resolved);
  }
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  // 64-bit FNV-1a: stable across builds and machines, unlike std::hash.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : canonical) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  const std::string kindName = kind == RunKind::Windowed ? "window-" : "";
  return InstanceScope{"game-" + kindName + hex, "temp-" + kindName + hex, canonical};
}

std::string CreateTemporaryFolder(const std::string& name) {
  std::string path = RuntimeFolder() + "/" + name;
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Extracted files are read back from here: a folder that was there already
  // must be a real folder of this user, not a link or someone else's folder.
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
  chmod(path.c_str(), 0700);
  return path + "/";
}

void RemoveFolderIfEmpty(const std::string& path) {
  if (!path.empty()) rmdir(path.c_str());
}

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string path(buffer, n);
  return path.substr(0, path.find_last_of('/') + 1);
}

void SweepDeadRuns() {
  const std::string runtime = RuntimeFolder();
  // Without a runtime folder of its own the engine shares /tmp: nothing there is swept.
  if (runtime == "/tmp") return;
  DIR* dir = opendir(runtime.c_str());
  if (!dir) return;
  const InstanceScope unscoped; // the scope of engines made without a game folder
  std::set<std::string> scopes; // what follows "game-" and "temp-" in each scope met, "" for the default
  while (dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid()) continue;
    if (StartsWith(name, "game-") && EndsWith(name, ".lock") && S_ISREG(st.st_mode))
      scopes.insert(std::string(name.substr(5, name.size() - 5 - 5)));
    else if (StartsWith(name, "temp-") && S_ISDIR(st.st_mode))
      scopes.insert(std::string(name.substr(5)));
    else if (name == unscoped.lockName + ".lock" || (name == unscoped.tempFolderName && S_ISDIR(st.st_mode)))
      scopes.insert("");
    else if (const pid_t owner = SocketOwner(name); owner > 0 && S_ISSOCK(st.st_mode) && owner != getpid() &&
                                                    kill(owner, 0) != 0 && errno == ESRCH)
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
  for (const std::string& hex : scopes) {
    const InstanceScope scope = hex.empty() ? unscoped : InstanceScope{"game-" + hex, "temp-" + hex, ""};
    // Held by nobody: its run is gone. The probe's lock file goes with it.
    NamedLock probe;
    if (!TakeNamedLock(probe, scope.lockName, 1) || probe.fd < 0) continue;
    const std::string temp = runtime + "/" + scope.tempFolderName;
    struct stat st {};
    if (lstat(temp.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
      EmptyTemporaryFolder(temp);
      rmdir(temp.c_str());
    }
  }
}
