#pragma once
// Conversions between the engine's CP932 text and UTF-8 at the edges
// (window title, boxes, logs, file names, fonts).
#include <string>
#include <string_view>

enum class BadBytes {
  Replace,  // an unconvertible byte becomes U+FFFD (for display)
  Escape,   // an unconvertible byte becomes the text \xNN (for logs)
};

std::string Cp932ToUtf8(std::string_view cp932, BadBytes bad = BadBytes::Replace);
// Characters without a CP932 form become '?'.
std::string Utf8ToCp932(std::string_view utf8);
// UTF-8 for log lines (box lines, dump files): backslash, newline and tab are
// written \\, \n and \t, unconvertible bytes \xNN.
std::string Cp932ToLogText(std::string_view cp932);
// Escapes backslash, newline and tab as \\, \n and \t (box lines, dump files).
std::string EscapeControl(std::string_view utf8);
// True when the byte starts a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// True when the byte can be the second byte of a two-byte Shift-JIS character.
inline bool IsSjisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
