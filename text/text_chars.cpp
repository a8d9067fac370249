// Reading one character of a Shift-JIS text line with its width class.
#include "text/text_chars.h"

#include "platform/encoding.h"

TextChar ReadTextChar(std::string_view line, size_t pos) {
  if (pos >= line.size() || line[pos] == 0) return {};
  const uint8_t b = uint8_t(line[pos]);
  if (IsSjisLead(b)) {
    if (pos + 1 >= line.size() || line[pos + 1] == 0) return {};
    return {2, true, uint32_t(b) << 8 | uint8_t(line[pos + 1])};
  }
  return {1, false, b};
}
