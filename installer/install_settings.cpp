// The settings reader shared by "install.txt" and the file lists, and the
// lookup of the four settings of "install.txt".
#include "installer/install_settings.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/settings_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char kNotAString[] = "文字列が来るべきところに文字列が来ませんでした。";
const char kUnterminated[] = "文字列が２行に渡るか途中で終わっています。";

} // namespace

// Does not return. The readers below rely on this and index the text right after a failed check
// would have thrown.
void ThrowInstallerError(std::string message) { throw FatalInstallerError{std::move(message)}; }

// On true the cursor stands on a character that is neither blank nor the start of a comment, so
// the caller may read it without a bounds check. On false the text is used up.
bool SkipBlanks(SettingsCursor& c) {
  while (c.at < c.text.size()) {
    const char ch = c.text[c.at];
    if (IsBlank(ch)) {
      ++c.at;
    } else if (ch == ';') {
      while (c.at < c.text.size() && c.text[c.at] != '\n')
        ++c.at;
    } else {
      return true;
    }
  }
  return false;
}

// There are no escapes: the value ends at the next quote, and a ';' inside it is ordinary text. A
// pair of quotes with nothing between them gives an empty string, not an error.
std::string ReadQuotedValue(SettingsCursor& c) {
  if (!SkipBlanks(c) || c.text[c.at] != '"') ThrowInstallerError(kNotAString);
  const size_t start = ++c.at;
  while (c.at < c.text.size() && c.text[c.at] != '"') {
    if (c.text[c.at] == '\n' || c.text[c.at] == '\r') ThrowInstallerError(kUnterminated);
    ++c.at;
  }
  if (c.at >= c.text.size()) ThrowInstallerError(kUnterminated);
  std::string value(c.text.substr(start, c.at - start));
  ++c.at;
  return value;
}

// Gives an empty word, without moving past the character, when a comma or quote comes next or the
// text has ended. Callers have to check for that.
std::string ReadWord(SettingsCursor& c) {
  SkipBlanks(c);
  const size_t start = c.at;
  while (c.at < c.text.size()) {
    const char ch = c.text[c.at];
    if (IsBlank(ch) || ch == ',' || ch == '"' || ch == ';') break;
    ++c.at;
  }
  return std::string(c.text.substr(start, c.at - start));
}

void ExpectComma(SettingsCursor& c) {
  if (!SkipBlanks(c) || c.text[c.at] != ',')
    ThrowInstallerError("コンマが来るべきところにコンマがありません");
  ++c.at;
}

void ExpectArrow(SettingsCursor& c) {
  if (!SkipBlanks(c) || c.text.substr(c.at, 2) != "->")
    ThrowInstallerError("->が来るべきところに->がありません");
  c.at += 2;
}

// The first match wins. In 'caption "A", maker "B"' a search for maker passes over caption, "A"
// and the comma, then returns B. A key without a quoted value after it throws; nullopt means that
// the key was not found.
std::optional<std::string> FindSetting(std::string_view text, std::string_view key) {
  SettingsCursor c{text, 0};
  while (SkipBlanks(c)) {
    if (text[c.at] == ',') {
      ++c.at;
      continue;
    }
    // A word ends at a blank, a comma or the end; quotes are part of it here,
    // so a key that stands as a word inside an earlier value is found there.
    const size_t start = c.at;
    while (c.at < text.size() && !IsBlank(text[c.at]) && text[c.at] != ',')
      ++c.at;
    if (text.substr(start, c.at - start) == key) return ReadQuotedValue(c);
  }
  return std::nullopt;
}

std::string SettingsBytesAsUtf8(std::string bytes, size_t maxBytes) {
  // The byte order mark would otherwise stick to the first word and hide its key. It does not
  // count towards maxBytes.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  // The encoding is told from the whole file, then the text is cut at a character.
  if (IsUtf8(bytes)) {
    size_t keep = std::min(bytes.size(), maxBytes);
    // Steps back while the first byte cut off is a continuation byte. With two three-byte
    // characters and a limit of 4, keep goes from 4 to 3 and the second character is dropped
    // whole.
    while (keep > 0 && keep < bytes.size() && (static_cast<unsigned char>(bytes[keep]) & 0xC0) == 0x80)
      --keep;
    bytes.resize(keep);
    return bytes;
  }
  // The limit applies to the bytes before conversion, so the UTF-8 result can be longer than
  // maxBytes.
  return Cp932ToUtf8(CutAtCharacter(bytes, maxBytes));
}

bool ReadSettingsFile(const std::string& path, size_t maxBytes, std::string& text) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  text = SettingsBytesAsUtf8(std::move(bytes), maxBytes);
  return true;
}

// Each lookup starts at the top of the text, so the four settings may stand in any order. The
// settings that are missing end the installer, but an empty value is accepted.
void ReadSettingsScript(Installer& installer) {
  std::string text;
  if (!ReadSettingsFile(installer.paths.workingFolder + "install.txt", 65536, text))
    ThrowInstallerError("install.txtが開けませんでした。");
  InstallerSettings& s = installer.settings;
  std::optional<std::string> value = FindSetting(text, "caption");
  if (!value) ThrowInstallerError("caption文が見つかりません。");
  s.caption = *value;
  value = FindSetting(text, "maker");
  if (!value) ThrowInstallerError("maker文が見つかりません。");
  s.maker = *value;
  std::optional<std::string> title = FindSetting(text, "title");
  std::optional<std::string> bland = FindSetting(text, "bland");
  if (!title || !bland) ThrowInstallerError("title文もしくはbland文が見つかりません。");
  s.title = *title;
  s.bland = *bland;
  // The game's key lies below the parent key: bland "X" and title "Y" give "software\X" and
  // "software\X\Y".
  installer.parentKey = "software\\" + s.bland;
  installer.gameKey = installer.parentKey + "\\" + s.title;
}
