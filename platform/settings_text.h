#pragma once
// Settings files written by people or by other programs: the registry file and
// profile (INI) files. They come in CP932 (from Windows) or UTF-8 (from Linux
// editors and tools); the engine compares and keeps their text as CP932.
#include <string>
#include <string_view>

// True when text is well-formed UTF-8.
bool IsUtf8(std::string_view text);
// Text of a settings file as CP932: a UTF-8 text (with or without a byte-order
// mark) is converted, anything else is taken as CP932 already.
std::string SettingsTextAsCp932(std::string_view bytes);
// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The longest prefix of text of at most maxBytes that does not end inside a
// two-byte character.
std::string_view CutAtCharacter(std::string_view cp932, size_t maxBytes);
