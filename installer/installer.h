#pragma once
// The installer's state for one run: the settings of "install.txt", the paths
// of the source and of the installation, and the dialogs it talks through.
// Paths are UTF-8 and use '/'; folders end with '/'.
#include <cstdio>
#include <string>

#include "installer/installer_dialogs.h"
#include "platform/atomic_file.h"

// A fault of the settings, the file lists or the copy: shown in a box with the
// caption "エラー", after which the installer ends (exit code 0).
struct FatalInstallerError {
  std::string message; // UTF-8
};
[[noreturn]] void ThrowInstallerError(std::string message);

struct InstallerSettings {
  std::string caption; // display name: dialog title, start-menu folder
  std::string maker;   // start-menu folder holding the game's folder
  std::string title;   // registry subkey, install folder and shortcut name
  std::string bland;   // registry key under "software", default parent folder
};

struct InstallerPaths {
  std::string workingFolder; // where "install.txt", "comment.txt" and the file lists are read
  std::string sourceProgram; // the installer on the distribution folder
  std::string sourceRoot;    // the distribution's mount point (its "drive root")
  std::string sourceFolder;  // folder of the source program; the root after a disc change
  std::string installFolder;
  std::string gameProgram;
  std::string applicationsFolder; // the programs folder of desktop entries; empty: no shortcut
};

struct Installer {
  InstallerSettings settings;
  InstallerPaths paths;
  InstallerDialogs dialogs;
  std::string parentKey; // "software\<bland>"
  std::string gameKey;   // "software\<bland>\<title>"
  int option = 0;
  bool installed = false;
  // How destination files are written; tests inject faults here.
  AtomicWriteOptions copyWrites{.durable = false, .faults = {}};
  // Where notes about skipped log lines go (nullptr: nowhere).
  std::FILE* notes = stderr;
};
