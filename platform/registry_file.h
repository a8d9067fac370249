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

// $XDG_CONFIG_HOME/orvn/registry.reg, else ~/.config/orvn/registry.reg.
std::string RegistryFilePath();
// Looks up a value in the text of a registry file (CP932). keyPath is below the
// user's root; an empty valueName is the key's default value. Text values come
// back as they are, dword values in decimal, other kinds of data as "".
bool FindRegistryValue(std::string_view fileText, std::string_view keyPath, std::string_view valueName,
                       std::string& value);
// Reads the user's registry file (UTF-8 or CP932) and looks the value up.
bool ReadRegistryValue(std::string_view keyPath, std::string_view valueName, std::string& value);
