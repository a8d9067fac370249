#pragma once
// The reader of "install.txt" and of the file lists: blanks (space, tab,
// newline) separate words, ';' starts a comment to the end of the line, values
// are double-quoted strings on one line. Faults end the installer.
#include <optional>
#include <string>
#include <string_view>

#include "installer/installer.h"

// A position in a settings text (UTF-8).
struct SettingsCursor {
  std::string_view text;
  size_t at = 0;
};

// Moves past blanks and comments; false at the end of the text.
bool SkipBlanks(SettingsCursor& cursor);
// A double-quoted string on one line, after blanks and comments.
std::string ReadQuotedValue(SettingsCursor& cursor);
// A word: up to a blank, a comma, a quote, a comment or the end.
std::string ReadWord(SettingsCursor& cursor);
void ExpectComma(SettingsCursor& cursor);
void ExpectArrow(SettingsCursor& cursor);

// The value of the first word equal to key (case-sensitive), or nothing.
std::optional<std::string> FindSetting(std::string_view text, std::string_view key);

// Bytes of a settings file as UTF-8 text: UTF-8 (with or without a byte-order
// mark) stays, anything else is taken as CP932; at most maxBytes of the file
// are kept, never half a character.
std::string SettingsBytesAsUtf8(std::string bytes, size_t maxBytes);
// A settings file as UTF-8 text: UTF-8 stays, anything else is taken as CP932.
// At most maxBytes are read. False when the file cannot be opened.
bool ReadSettingsFile(const std::string& path, size_t maxBytes, std::string& text);
// Reads "install.txt" from the working folder and looks up the four settings.
void ReadSettingsScript(Installer& installer);
