#pragma once
// Process-wide services shared by both backends: the runtime folder, the named
// locks that keep a second engine from starting, the private temporary folder.
#include <string>

// $XDG_RUNTIME_DIR/orvn, else /tmp/orvn-<uid>; created (mode 0700) on demand.
std::string RuntimeFolder();

// A named lock (a lock file held with flock). Released when destroyed.
struct NamedLock {
  int fd = -1;
  NamedLock() = default;
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();
};
// False when another holder has the lock.
bool AcquireNamedLock(NamedLock& lock, const std::string& name);

// Creates (if needed) the private temporary folder in the runtime folder and
// returns its path with a trailing '/'. Empty when it cannot be created.
std::string CreateTemporaryFolder();
// Removes the folder when it is empty.
void RemoveFolderIfEmpty(const std::string& path);

// The folder that holds the running program, with a trailing '/'.
std::string ProgramFolder();
