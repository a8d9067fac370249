#include "platform/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
  if (fd >= 0) close(fd);
}

bool AcquireNamedLock(NamedLock& lock, const std::string& name) {
  std::string path = RuntimeFolder() + "/" + name + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock possible: do not refuse to start
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  lock.fd = fd;
  return true;
}

std::string CreateTemporaryFolder() {
  std::string path = RuntimeFolder() + "/temp";
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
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
