#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

// One iconv conversion of a whole text. Converted text goes through onText; on
// an invalid or unconvertible input byte, onBad appends a substitute and the
// input steps on by one byte.
template <typename OnText, typename OnBad>
std::string Convert(const char* to, const char* from, std::string_view in, OnText onText, OnBad onBad) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  out.reserve(in.size() * 3 / 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    onText(out, std::string_view(buffer, dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (cut at the end): substitute one byte and go on.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      onBad(out, static_cast<unsigned char>(*src));
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  return out;
}

void AppendEscapedControl(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
}

void AppendHexByte(std::string& out, unsigned char b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

}  // namespace

std::string Cp932ToLogText(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, AppendEscapedControl, AppendHexByte);
}

std::string Cp932ToUtf8(std::string_view cp932, BadBytes bad) {
  auto append = [](std::string& out, std::string_view text) { out += text; };
  return Convert("UTF-8", "CP932", cp932, append, [bad](std::string& out, unsigned char b) {
    if (bad == BadBytes::Replace)
      out += "\xEF\xBF\xBD";
    else
      AppendHexByte(out, b);
  });
}

std::string Utf8ToCp932(std::string_view utf8) {
  // Skip the whole UTF-8 sequence of an unconvertible character, emit one '?'.
  std::string out;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  char* src = const_cast<char*>(utf8.data());
  size_t srcLeft = utf8.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += '?';
      do {
        ++src;
        --srcLeft;
      } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
    }
  }
  iconv_close(cd);
  return out;
}

std::string EscapeControl(std::string_view utf8) {
  std::string out;
  AppendEscapedControl(out, utf8);
  return out;
}
