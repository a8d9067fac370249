// Conversions between CP932 and UTF-8 at the edges, and the escaped log text of box lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/box_log.h"
#include "platform/encoding.h"

namespace {

using namespace std::string_view_literals;

struct Conversion {
  std::string_view cp932;
  std::string_view display;  // Cp932ToUtf8 with U+FFFD for bad bytes
  std::string_view log;      // Cp932ToLogText
};

const Conversion kConversions[] = {
    {"plain ascii"sv, "plain ascii"sv, "plain ascii"sv},
    {"\x93\xFA\x96\x7B\x8C\xEA"sv, "日本語"sv, "日本語"sv},
    // 0x5C as the second byte of a character is not a backslash.
    {"\x83\x5C\x95\x5C"sv, "ソ表"sv, "ソ表"sv},
    {"a\\b"sv, "a\\b"sv, "a\\\\b"sv},
    {"line1\nline2\tend"sv, "line1\nline2\tend"sv, "line1\\nline2\\tend"sv},
    {"\xB1\xB2"sv, "ｱｲ"sv, "ｱｲ"sv},  // half-width katakana
    {"\x87\x40"sv, "①"sv, "①"sv},    // NEC special characters
    {"~"sv, "~"sv, "~"sv},
    {"x\x80y"sv, "x\xEF\xBF\xBDy"sv, "x\\x80y"sv},
    {"\xA0\xFD\xFE\xFF"sv, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv, "\\xA0\\xFD\\xFE\\xFF"sv},
    // A lead byte without its second byte: cut by a newline, or at the end.
    {"\x81\nz"sv, "\xEF\xBF\xBD\nz"sv, "\\x81\\nz"sv},
    {"ok\x82"sv, "ok\xEF\xBF\xBD"sv, "ok\\x82"sv},
    {"a\0b"sv, "a\0b"sv, "a\0b"sv},
    {""sv, ""sv, ""sv},
};

TEST(Encoding, Cp932ToUtf8AndToLogText) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(Cp932ToLogText(c.cp932));
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.display);
    EXPECT_EQ(Cp932ToLogText(c.cp932), c.log);
  }
}

TEST(Encoding, EscapeModeWritesBadBytesAsHexWithoutEscapingControls) {
  EXPECT_EQ(Cp932ToUtf8("\x93\xFA\x80\n\\", BadBytes::Escape), "日\\x80\n\\");
}

TEST(Encoding, Utf8ToCp932) {
  EXPECT_EQ(Utf8ToCp932("日本語"), "\x93\xFA\x96\x7B\x8C\xEA");
  EXPECT_EQ(Utf8ToCp932("ソ"), "\x83\x5C");
  EXPECT_EQ(Utf8ToCp932("ｱ"), "\xB1");
  EXPECT_EQ(Utf8ToCp932("a\\b~"), "a\\b~");
  EXPECT_EQ(Utf8ToCp932("エラー"), "\x83\x47\x83\x89\x81\x5B");
  // Characters without a CP932 form become one '?' each, whatever their length.
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToCp932("üé"), "??");
  // Broken UTF-8 also becomes '?'.
  EXPECT_EQ(Utf8ToCp932("x\xFFy"), "x?y");
  EXPECT_EQ(Utf8ToCp932("end\xE6\x97"), "end?");
}

TEST(Encoding, LongTextsRoundTrip) {
  // Longer than the converter's internal buffer.
  std::string utf8;
  for (int i = 0; i < 3000; ++i) utf8 += (i % 7 == 0) ? "\\" : "あ";
  const std::string cp932 = Utf8ToCp932(utf8);
  EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
  std::string escaped;
  for (char c : utf8) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(Cp932ToLogText(cp932), escaped);
}

TEST(Encoding, EscapeControl) {
  EXPECT_EQ(EscapeControl("a\\b\nc\td\re"), "a\\\\b\\nc\\td\re");
  EXPECT_EQ(EscapeControl("日本"), "日本");
}

TEST(Encoding, SjisLeadBytes) {
  for (int b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsSjisLead(static_cast<unsigned char>(b)), lead) << b;
  }
}

TEST(BoxLog, OneLineWithCaptionTabAndEscapedText) {
  const std::string caption = Utf8ToCp932("構文エラー");
  const std::string text = Utf8ToCp932("不正な命令\"foo\"です。\n\n0.txt line:4\n>foo\tbar\\") + "\x80";
  EXPECT_EQ(BoxLogLine(caption, text),
            "box: 構文エラー\t不正な命令\"foo\"です。\\n\\n0.txt line:4\\n>foo\\tbar\\\\\\x80\n");
  // A tab or newline in the caption cannot split the line either.
  EXPECT_EQ(BoxLogLine("a\tb\nc", ""), "box: a\\tb\\nc\t\n");
}

TEST(BoxLog, WritesAndFlushesTheLine) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  WriteBoxLogLine(file, Utf8ToCp932("起動エラー"), Utf8ToCp932("同時に二つ実行しないでください"));
  WriteBoxLogLine(nullptr, "ignored", "ignored");
  std::rewind(file);
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, n), "box: 起動エラー\t同時に二つ実行しないでください\n");
}

}  // namespace
