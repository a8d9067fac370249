#pragma once
// Process-wide services shared by both backends: the runtime folder, the named
// locks that keep a second engine from starting, the private temporary folder.
#include <string>

// $XDG_RUNTIME_DIR/orvn, else /tmp/orvn-<uid>; created (mode 0700) on demand.
std::string RuntimeFolder();

// A named lock (a lock file held with flock). Released when destroyed; its
// holder removes the file then, so that locks of many game folders leave no
// files behind.
struct NamedLock {
  int fd = -1;
  std::string path;
  NamedLock() = default;
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();
};
// False when another holder has the lock.
bool AcquireNamedLock(NamedLock& lock, const std::string& name);

// What a running engine owns in the runtime folder: the lock that keeps a
// second run of the same scope from starting, and the temporary folder that
// its extracted files go to. Every run has its game folder's own scope, so
// that different games play side by side without sharing extracted files; the
// default scope is only for engines made without a game folder (tests).
struct InstanceScope {
  std::string lockName = "MutexDesu2";
  std::string tempFolderName = "temp";
  std::string folder; // the game folder's canonical path (empty for the default scope)
};
// Windowed and headless runs lock apart: a player's window and an author's
// headless test of the same game do not refuse each other.
enum class RunKind { Windowed, Headless };
// The scope of one game folder, named from a hash of its canonical path, so
// that every spelling of the same folder (relative, "..", symbolic links) has
// the same scope.
InstanceScope GameFolderScope(const std::string& gameFolder, RunKind kind = RunKind::Headless);

// Creates (if needed) the private temporary folder of that name in the runtime
// folder and returns its path with a trailing '/'. Empty when it cannot be
// created, or when what has that name is not a folder of this user.
std::string CreateTemporaryFolder(const std::string& name = "temp");
// Removes the folder when it is empty.
void RemoveFolderIfEmpty(const std::string& path);

// Clears the runtime folder of what runs that were killed left there: the
// lock file and the private temporary folder (and its files) of every scope
// whose lock nobody holds, and the post sockets of processes that are gone.
// Scopes of live runs, this run's own included, are left alone.
void SweepDeadRuns();

// The folder that holds the running program, with a trailing '/'.
std::string ProgramFolder();
