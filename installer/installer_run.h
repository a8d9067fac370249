#pragma once
// The installer's dialogs from the main dialog's opening to its close: the
// settings, the three buttons, the option dialog and what each button starts.
#include <string>

#include "installer/installer.h"

enum class InstallerEnd { Closed, Launched };

// The paths known before the dialogs open: the working and source folders of
// the source program, the distribution's root and the applications folder.
// discRoot overrides the mount point found for the source (empty: find it).
void SetSourcePaths(Installer& installer, const std::string& sourceProgram, const std::string& discRoot);
// The mount point holding path, with a trailing '/'.
std::string MountPointOf(const std::string& path);
// "installer.bmp" of the working folder; false when it is missing or unreadable.
bool LoadInstallerPicture(const std::string& path, InstallerPicture& picture);
// Runs the option dialog and, when started, the installation. True when the
// installation completed (the dialog closed as completed).
bool RunOptionDialog(Installer& installer);
// Starts the installed game from its folder; false when it could not start.
bool LaunchGame(Installer& installer);
// The main dialog until it is closed or the game started. Faults throw
// FatalInstallerError.
InstallerEnd RunInstaller(Installer& installer);
