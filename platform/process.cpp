// The runtime folder, the named locks, the scopes of running engines and the
// private temporary folders.
#include "platform/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

std::string RuntimeFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
    base = std::string(xdg) + "/orvn";
  else
    base = "/tmp/orvn-" + std::to_string(getuid());
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return "/tmp";
  return base;
}

NamedLock::~NamedLock() {
  if (fd < 0) return;
  // Removed while still held: a run that opened the old file sees, once it
  // holds it, that the name no longer leads to that file, and opens it anew.
  unlink(path.c_str());
  close(fd);
}

bool AcquireNamedLock(NamedLock& lock, const std::string& name) {
  const std::string path = RuntimeFolder() + "/" + name + ".lock";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no lock possible: do not refuse to start
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
