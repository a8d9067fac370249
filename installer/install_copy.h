#pragma once
// The installation of one option: its file list, disc changes, the folder
// copies with the progress dialog, and the installation log.
#include <string>

#include "installer/installer.h"

// Creates every missing folder of path, from left to right. created receives
// the folders it made, innermost first. False when one cannot be made.
bool CreateFolders(const std::string& path, std::vector<std::string>* created = nullptr);
// Adds a line to "instlog.txt" in the install folder.
void AppendInstallLog(const Installer& installer, const std::string& line);
// Copies the files of source (not its subfolders: those are a fault) into
// destination, logging what it creates. False when a copy failed or was cancelled.
bool CopyFolder(Installer& installer, const std::string& destination, const std::string& source);
// Copies one file in 1 MB blocks with the progress dialog. False when the
// source cannot be read or the dialog was closed.
bool CopyFileWithProgress(Installer& installer, const std::string& source, const std::string& destination);
// Copies the files of option's list into the install folder. False when the
// copy failed or the player gave up at a disc change.
bool InstallSelectedOption(Installer& installer, int option);
