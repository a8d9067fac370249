// The installation record, kept through the registry file's editor.
#include "installer/installer_record.h"

#include "platform/registry_file.h"

// The result is whether the registry read succeeded, so callers such as IsInstalled can use this
// as an existence test.
bool ReadRecordValue(std::string_view keyPath, std::string_view name, std::string& value) {
  return ReadRegistryValueUtf8(keyPath, name, value);
}

// The text comes first here but last in the registry call. All three parameters have the same
// type, so swapped arguments still compile.
bool WriteRecordValue(std::string_view text, std::string_view keyPath, std::string_view name) {
  return WriteRegistryValue(keyPath, name, text);
}

bool DeleteRecordValue(std::string_view keyPath, std::string_view name) {
  return DeleteRegistryValue(keyPath, name);
}

bool DeleteKeyIfEmpty(std::string_view keyPath) { return DeleteRegistryKeyIfEmpty(keyPath); }

bool IsInstalled(const Installer& installer) {
  std::string value;
  // The text itself is dropped, so a record whose program file has since been deleted still counts
  // as installed.
  return ReadRecordValue(installer.gameKey, "exepath", value);
}

bool WriteInstallationRecord(const Installer& installer) {
  const InstallerPaths& paths = installer.paths;
  // "instopt" is a single character, so option 3 is stored as "3"; this holds for 0 to 9 only.
  return WriteRegistryValues(installer.gameKey, {{"instdrv", paths.sourceRoot},
                                                 {"exepath", paths.gameProgram},
                                                 {"instopt", std::string(1, char('0' + installer.option))},
                                                 {"gamedir", paths.installFolder}});
}

bool DeleteInstallationRecord(const Installer& installer) {
  bool ok = true;
  // The deletion stands before "&& ok", so one failure does not keep the remaining values from
  // being tried.
  for (const char* name : {"instopt", "instdrv", "exepath", "gamedir"})
    ok = DeleteRecordValue(installer.gameKey, name) && ok;
  // The game's key goes first, since the parent is not empty while it holds that subkey.
  if (!installer.settings.bland.empty()) {
    DeleteKeyIfEmpty(installer.gameKey);
    DeleteKeyIfEmpty(installer.parentKey);
  }
  return ok;
}
