#pragma once
// The registry of the current user, kept as one text file in REGEDIT4 format:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Maker\Game]
//   "exepath"="/games/game/orvn"
//   @="the key's default value"
//   "count"=dword:0000000a
//
// Keys may also be written without the root ("[Software\Maker\Game]"); keys
// under other roots are ignored. Key paths and value names match without
// regard to ASCII case. Later lines override earlier ones; "name"=- and
// [-key] delete, as when such a file is imported.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"

// $XDG_CONFIG_HOME/orvn/registry.reg, else ~/.config/orvn/registry.reg.
std::string RegistryFilePath();
// Looks up a value in the text of a registry file (CP932). keyPath is below the
// user's root; an empty valueName is the key's default value. Text values come
// back as they are, dword values in decimal, other kinds of data as "".
bool FindRegistryValue(std::string_view fileText, std::string_view keyPath, std::string_view valueName,
                       std::string& value);
// Reads the user's registry file (UTF-8 or CP932) and looks the value up.
bool ReadRegistryValue(std::string_view keyPath, std::string_view valueName, std::string& value);

// The same lookup with keys, names and the value in UTF-8 (a CP932 file is
// converted), for programs that keep paths there, such as the installer.
bool ReadRegistryValueUtf8(std::string_view keyPath, std::string_view valueName, std::string& value);

// Edits of the user's registry file, written through the atomic writer. Keys,
// names and values are UTF-8; the file is kept in UTF-8 (a CP932 file is
// converted), its other keys, roots and comments stay as they were. Each
// returns false when the file cannot be read or written, leaving it as it was.
// Stores a text value, creating the key.
bool WriteRegistryValue(std::string_view keyPath, std::string_view valueName, std::string_view value,
                        const AtomicWriteOptions& options = {});
// Stores several text values of one key in one write: all or none.
bool WriteRegistryValues(std::string_view keyPath,
                         const std::vector<std::pair<std::string, std::string>>& namesAndValues,
                         const AtomicWriteOptions& options = {});
// Removes a value; true also when it was not there.
bool DeleteRegistryValue(std::string_view keyPath, std::string_view valueName,
                         const AtomicWriteOptions& options = {});
// Removes the key when it holds neither values nor subkeys; true when the key
// is gone (or was never there), false when it stays or the file failed.
bool DeleteRegistryKeyIfEmpty(std::string_view keyPath, const AtomicWriteOptions& options = {});
// The pure forms of the three edits, on the text of a registry file.
std::string WithRegistryValue(std::string_view fileText, std::string_view keyPath, std::string_view valueName,
                              std::string_view value);
std::string WithoutRegistryValue(std::string_view fileText, std::string_view keyPath,
                                 std::string_view valueName);
// Sets removed to whether the key is gone from the returned text.
std::string WithoutEmptyRegistryKey(std::string_view fileText, std::string_view keyPath, bool& removed);
