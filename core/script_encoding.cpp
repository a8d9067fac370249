// Tells a Shift-JIS script from a UTF-8 one by whether each reading accepts
// every byte, so that the engine and the checker can say so plainly.
#include "core/script_encoding.h"

bool IsNonAsciiUtf8(std::string_view bytes) {
  bool nonAscii = false;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t value = 0;
    // Lead bytes 0x80 to 0xC1 and 0xF5 up match no branch. 0xC0 and 0xC1 could begin only overlong
    // two-byte forms, which is why the check after the loop covers lengths 3 and 4 alone.
    if (c >= 0xC2 && c <= 0xDF)
      length = 2, value = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
      length = 3, value = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
      length = 4, value = c & 0x07;
    else
      return false;
    // A character cut off by the end fails the whole text; this also keeps bytes[i + k] in range.
    if (i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      value = (value << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    nonAscii = true;
    i += length;
  }
  return nonAscii;
}

int32_t FirstNonShiftJisByte(std::string_view bytes) {
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
      ++i;
      continue;
    }
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 >= n) return static_cast<int32_t>(i);
    const unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
    // The offset given is the lead byte's, not the trail's: 0x81 0x20 at offset 5 returns 5.
    if (t < 0x40 || t == 0x7F || t > 0xFC) return static_cast<int32_t>(i);
    i += 2;
  }
  return -1;
}

EncodingVerdict ClassifyScriptBytes(std::string_view bytes) {
  const int32_t bad = FirstNonShiftJisByte(bytes);
  // UTF-8 is asked first because a clean CP932 reading proves little: E3 81 82 E3 81 84 splits
  // into the pairs E3 81, 82 E3 and 81 84, so bad is -1, yet the verdict is Utf8.
  if (IsNonAsciiUtf8(bytes)) return {ScriptEncoding::Utf8, bad};
  return {bad >= 0 ? ScriptEncoding::NotShiftJis : ScriptEncoding::ShiftJis, bad};
}
