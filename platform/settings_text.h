#pragma once
// Settings files written by people or by other programs: the registry file and
// profile (INI) files. They come in CP932 (from Windows) or UTF-8 (from Linux
// editors and tools); the engine compares and keeps their text as CP932.
#include <cstddef>
#include <string>
#include <string_view>

// A settings file is a few kilobytes; a larger one is not a settings file and
// is treated as missing rather than read into memory.
constexpr size_t kSettingsFileLimit = size_t(4) << 20;

// True when text is well-formed UTF-8.
bool IsUtf8(std::string_view text);
// Text of a settings file as CP932: a UTF-8 text (with or without a byte-order
// mark) is converted, anything else is taken as CP932 already.
std::string SettingsTextAsCp932(std::string_view bytes);
// Reads a whole regular file of at most limit bytes without blocking; false
// when it cannot be opened, is not a regular file (a FIFO, a device, a
// folder) or is larger.
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit = kSettingsFileLimit);
// The longest prefix of text of at most maxBytes that does not end inside a
// two-byte character.
std::string_view CutAtCharacter(std::string_view cp932, size_t maxBytes);
