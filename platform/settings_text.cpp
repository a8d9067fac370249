/*
 * Brings settings text to the engine's one encoding and keeps later cuts from splitting a
 * character. Loading and conversion are separate steps: ReadWholeFile hands back raw bytes, and
 * SettingsTextAsCp932 converts them when a byte-order mark or IsUtf8 marks them as UTF-8. No state
 * is kept between calls.
 */
#include "platform/settings_text.h"

#include <cstdint>

#include "platform/encoding.h"
#include "platform/regular_file.h"

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t minimum = 0, cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, minimum = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, minimum = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, minimum = 0x10000, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: C0 AF decodes to 0x2F, below
    // its minimum of 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string SettingsTextAsCp932(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToCp932(bytes.substr(3));
  if (IsUtf8(bytes)) return Utf8ToCp932(bytes);
  return std::string(bytes);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit) {
  return ReadRegularFile(path, limit, bytes) == FileRead::Ok;
}

std::string_view CutAtCharacter(std::string_view cp932, size_t maxBytes) {
  if (cp932.size() <= maxBytes) return cp932;
  size_t at = 0;
  while (at < cp932.size()) {
    const size_t width = IsSjisLead(static_cast<unsigned char>(cp932[at])) ? 2 : 1;
    // For a one-byte character followed by two two-byte ones, a maxBytes of 4 keeps 3 bytes.
    if (at + width > maxBytes) break;
    at += width;
  }
  return cp932.substr(0, at);
}
