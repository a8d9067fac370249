#pragma once
// The kinsoku lists of the text layout (CP932 two-byte characters) and the
// look-ahead of the characters that follow a cell.
#include <cstdint>
#include <string_view>

#include "platform/encoding.h"

// May not end a row: （［｛「『
inline constexpr std::string_view kNotAtRowEnd = "\x81\x69\x81\x6D\x81\x6F\x81\x75\x81\x77";
// May not start a row: 、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』
inline constexpr std::string_view kNotAtRowStart =
    "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x48\x81\x49\x81\x4A\x81\x4B\x81\x52"
    "\x81\x53\x81\x54\x81\x55\x81\x58\x81\x5B\x81\x6A\x81\x6E\x81\x70\x81\x76\x81\x78";
inline constexpr int kLookAheadSteps = 128;

inline bool InKinsokuList(std::string_view list, uint16_t character) {
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    if (((uint8_t(list[i]) << 8) | uint8_t(list[i + 1])) == character) return true;
  return false;
}

// The two-byte characters of the next 128 steps of text from pos (a NUL or
// the end stops it); one-byte characters take a step and are not collected.
inline int LookAheadCharacters(std::string_view text, size_t pos, uint16_t (&out)[kLookAheadSteps]) {
  auto at = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : uint8_t(0); };
  int count = 0;
  for (int step = 0; step < kLookAheadSteps; ++step) {
    const uint8_t b = at(pos);
    if (b == 0) break;
    if (IsSjisLead(b) && at(pos + 1) != 0) {
      out[count++] = uint16_t((b << 8) | at(pos + 1));
      pos += 2;
    } else {
      ++pos;
    }
  }
  return count;
}
