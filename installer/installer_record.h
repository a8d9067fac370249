#pragma once
// The installation record in the user's registry file, key
// "software\<bland>\<title>", with the text values "exepath", "gamedir",
// "instdrv" and "instopt". The presence of "exepath" means installed.
#include <string>
#include <string_view>

#include "installer/installer.h"

bool ReadRecordValue(std::string_view keyPath, std::string_view name, std::string& value);
bool WriteRecordValue(std::string_view text, std::string_view keyPath, std::string_view name);
bool DeleteRecordValue(std::string_view keyPath, std::string_view name);
// Removes the key only when it has neither values nor subkeys.
bool DeleteKeyIfEmpty(std::string_view keyPath);

bool IsInstalled(const Installer& installer);
// Stores the four values in one write, so that a failure records nothing.
bool WriteInstallationRecord(const Installer& installer);
// Deletes the four values, then the game's key and its parent when they are empty.
bool DeleteInstallationRecord(const Installer& installer);
