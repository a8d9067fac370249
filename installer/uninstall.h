#pragma once
// Removing an installation by its log, and the record.
#include <string>

#include "installer/installer.h"

enum class UninstallResult { Declined, Done, Failed };

// Removes what the log text names: the files first, then the folders in log
// order (a folder that is not empty stays). Only paths inside installFolder
// and the shortcut's folders are touched; other lines are skipped and noted.
// Returns the number of lines skipped, or -1 (nothing removed) when
// installFolder cannot be resolved or is the root.
int RemoveLoggedItems(const Installer& installer, const std::string& installFolder,
                      const std::string& logText);
// Asks, then removes the installation; Failed after the failure question.
UninstallResult Uninstall(Installer& installer);
// Undoes a failed installation by its log, so that nothing half-installed stays.
void RollBackInstallation(const Installer& installer);
