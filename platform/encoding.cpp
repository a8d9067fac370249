#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// One iconv conversion of a whole text. Converted text goes through onText; on
// an invalid or unconvertible input sequence, onBad appends a substitute and
// returns how many input bytes it stands for (at least 1).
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
      // EILSEQ or EINVAL (cut at the end): substitute and go on.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const size_t skip = std::min(std::max<size_t>(onBad(out, std::string_view(src, srcLeft)), 1), srcLeft);
      src += skip;
      srcLeft -= skip;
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

size_t AppendHexByte(std::string& out, std::string_view bad) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(bad[0]));
  out += hex;
  return 1;
}

}  // namespace

std::string Cp932ToLogText(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, AppendEscapedControl, AppendHexByte);
}

std::string Cp932ToUtf8(std::string_view cp932, BadBytes bad) {
  auto append = [](std::string& out, std::string_view text) { out += text; };
  return Convert("UTF-8", "CP932", cp932, append, [bad](std::string& out, std::string_view rest) -> size_t {
    if (bad == BadBytes::Escape) return AppendHexByte(out, rest);
    out += "\xEF\xBF\xBD";
    return 1;
  });
}

std::string Utf8ToCp932(std::string_view utf8) {
  auto append = [](std::string& out, std::string_view text) { out += text; };
  // One '?' for the whole UTF-8 sequence of a character CP932 lacks.
  return Convert("CP932", "UTF-8", utf8, append, [](std::string& out, std::string_view rest) -> size_t {
    out += '?';
    size_t n = 1;
    while (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) ++n;
    return n;
  });
}

std::string EscapeControl(std::string_view utf8) {
  std::string out;
  AppendEscapedControl(out, utf8);
  return out;
}
