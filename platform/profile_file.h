#pragma once
// Profile (INI) files as the script reads them with getini:
//
//   [section]
//   key=value
//
// Sections and keys match without regard to ASCII case; the first matching
// entry counts; a value in double or single quotes loses them; leading blanks
// of a line are ignored; ';' and '#' start comment lines.
#include <string>
#include <string_view>

// Looks up key in section of the text of a profile file (CP932).
bool FindProfileString(std::string_view fileText, std::string_view section, std::string_view key, std::string& value);
// Reads the profile file at path (UTF-8 or CP932) and looks the entry up; false
// (value empty) when the file or the entry is missing.
bool ReadProfileString(const std::string& path, std::string_view section, std::string_view key, std::string& value);
