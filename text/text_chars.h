#pragma once
// Characters of a text line, walked one at a time with their width class:
// a half-width character takes half a cell, a full-width one a whole cell.
// Shift-JIS lines: a lead byte and its trail are one full-width character,
// every other byte (ASCII, half-width katakana) a half-width one.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct TextChar {
  uint32_t length = 0; // bytes; 0 at the end of the line
  bool wide = false;   // takes a whole cell
  // What the glyph path draws: for Shift-JIS the bytes (lead << 8 | trail,
  // or the one byte); for UTF-8 the code point with kUnicodeGlyph set.
  uint32_t code = 0;
};

inline constexpr uint32_t kUnicodeGlyph = 1u << 24;

// The character at pos (length 0 at the end: a NUL or a lead byte without
// its trail).
TextChar ReadTextChar(std::string_view line, size_t pos);

// The half-width space and the characters that join into words.
inline bool IsHalfWidthSpace(const TextChar& c) { return !c.wide && c.length == 1 && c.code == ' '; }
inline bool IsWordCharacter(const TextChar& c) { return c.length > 0 && !c.wide && !IsHalfWidthSpace(c); }
