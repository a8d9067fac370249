#include "platform/registry_file.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/encoding.h"
#include "platform/settings_text.h"

namespace {

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters outside two-byte characters, so that trail bytes stay as they are.
std::string FoldCase(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) {
      out += cp932[i];
      out += cp932[++i];
    } else {
      out += Lower(cp932[i]);
    }
  }
  return out;
}

// A key path in a comparable form: case folded, without leading and trailing '\'.
std::string NormalKey(std::string_view path) {
  std::string folded = FoldCase(path);
  size_t start = 0;
  while (start < folded.size() && folded[start] == '\\') ++start;
  folded.erase(0, start);
  // Trailing separators: walk by characters so that a trail byte 0x5C is kept.
  size_t lastKept = 0, i = 0;
  while (i < folded.size()) {
    const bool two = IsSjisLead(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size();
    if (two || folded[i] != '\\') lastKept = i + (two ? 2 : 1);
    i += two ? 2 : 1;
  }
  folded.resize(lastKept);
  return folded;
}

// The section's path below the user's root, or nothing for another root.
std::optional<std::string> UserKey(std::string_view section) {
  std::string key = NormalKey(section);
  for (std::string_view root : {"hkey_current_user", "hkcu"}) {
    if (key == root) return std::string();
    if (key.size() > root.size() && key.compare(0, root.size(), root) == 0 && key[root.size()] == '\\')
      return key.substr(root.size() + 1);
  }
  if (key.compare(0, 5, "hkey_") == 0 || key == "hklm" || key.compare(0, 5, "hklm\\") == 0 ||
      key == "hkcr" || key.compare(0, 5, "hkcr\\") == 0 || key == "hku" || key.compare(0, 4, "hku\\") == 0 ||
      key == "hkcc" || key.compare(0, 5, "hkcc\\") == 0)
    return std::nullopt;
  return key;
}

// Reads a quoted text at position (just after the opening quote) with the
// escapes \\ and \"; position ends after the closing quote.
bool ReadQuoted(std::string_view line, size_t& at, std::string& out) {
  out.clear();
  while (at < line.size()) {
    const char c = line[at];
    if (IsSjisLead(static_cast<unsigned char>(c)) && at + 1 < line.size()) {
      out += c;
      out += line[at + 1];
      at += 2;
      continue;
    }
    if (c == '"') {
      ++at;
      return true;
    }
    if (c == '\\' && at + 1 < line.size()) {
      out += line[at + 1];
      at += 2;
      continue;
    }
    out += c;
    ++at;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value a data field stands for; nothing when the field is malformed.
// A deletion ("-") yields the marker deleted.
std::optional<std::string> ParseData(std::string_view data, bool& deleted) {
  deleted = false;
  if (data == "-") {
    deleted = true;
    return std::string();
  }
  if (!data.empty() && data[0] == '"') {
    size_t at = 1;
    std::string text;
    if (!ReadQuoted(data, at, text)) return std::nullopt;
    return text;
  }
  const std::string lower = FoldCase(data);
  if (lower.compare(0, 6, "dword:") == 0) {
    uint32_t value = 0;
    std::string_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<uint32_t>(d);
    }
    return std::to_string(value);
  }
  if (lower.compare(0, 3, "hex") == 0) {
    // hex:, hex(N): bytes; kinds 1 (text), 2 (expandable text) and 7 (list of
    // texts, the first is taken) are text, everything else is not.
    size_t colon = lower.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string kind = lower.substr(3, colon - 3);
    const bool text = kind == "(1)" || kind == "(2)" || kind == "(7)";
    if (!text) return std::string();
    std::string bytes;
    int pending = -1;
    for (size_t i = colon + 1; i < data.size(); ++i) {
      const char c = data[i];
      if (c == ',' || c == ' ' || c == '\t' || c == '\\') {
        if (pending >= 0) bytes += static_cast<char>(pending);
        pending = -1;
        continue;
      }
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      pending = pending < 0 ? d : pending * 16 + d;
      if (pending > 0xFF) return std::nullopt;
    }
    if (pending >= 0) bytes += static_cast<char>(pending);
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    return bytes;
  }
  return std::nullopt;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string RegistryFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/orvn/registry.reg";
}

bool FindRegistryValue(std::string_view fileText, std::string_view keyPath, std::string_view valueName,
                       std::string& value) {
  const std::string wantedKey = NormalKey(keyPath);
  const std::string wantedName = FoldCase(valueName);
  std::optional<std::string> found;
  std::optional<std::string> currentKey;  // nothing: outside a key of the user's root

  size_t at = 0;
  while (at < fileText.size()) {
    size_t end = fileText.find('\n', at);
    if (end == std::string_view::npos) end = fileText.size();
    std::string line(TrimBlanks(fileText.substr(at, end - at)));
    at = end + 1;
    // Hexadecimal data may continue on the next lines after a trailing '\'.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           line[0] != '[' && at < fileText.size()) {
      line.pop_back();
      end = fileText.find('\n', at);
      if (end == std::string_view::npos) end = fileText.size();
      line += TrimBlanks(fileText.substr(at, end - at));
      at = end + 1;
    }
    if (line.empty() || line[0] == ';') continue;

    if (line[0] == '[') {
      const size_t close = line.rfind(']');
      std::string_view section = std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1);
      const bool deletion = !section.empty() && section[0] == '-';
      if (deletion) section.remove_prefix(1);
      currentKey = UserKey(section);
      if (deletion) {
        if (currentKey && (wantedKey == *currentKey || currentKey->empty() ||
                           (wantedKey.size() > currentKey->size() &&
                            wantedKey.compare(0, currentKey->size(), *currentKey) == 0 &&
                            wantedKey[currentKey->size()] == '\\')))
          found.reset();
        currentKey.reset();
      }
      continue;
    }
    if (!currentKey || *currentKey != wantedKey) continue;

    std::string name;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (line[0] == '"') {
      pos = 1;
      if (!ReadQuoted(line, pos, name)) continue;
    } else {
      continue;
    }
    std::string_view rest = TrimBlanks(std::string_view(line).substr(pos));
    if (rest.empty() || rest[0] != '=') continue;
    if (FoldCase(name) != wantedName) continue;
    bool deleted = false;
    std::optional<std::string> data = ParseData(TrimBlanks(rest.substr(1)), deleted);
    if (!data) continue;
    if (deleted)
      found.reset();
    else
      found = std::move(data);
  }
  if (!found) {
    value.clear();
    return false;
  }
  value = *found;
  return true;
}

bool ReadRegistryValue(std::string_view keyPath, std::string_view valueName, std::string& value) {
  value.clear();
  std::string bytes;
  if (!ReadWholeFile(RegistryFilePath(), bytes)) return false;
  return FindRegistryValue(SettingsTextAsCp932(bytes), keyPath, valueName, value);
}
