/*
 * Keeps a per-user registry in a .reg text file: looks values up in it and edits it. A lookup
 * reads the file, brings its text to one encoding and walks the lines once, with later entries
 * overriding earlier ones. An edit reads the file as UTF-8, splits it into lines that know their
 * key, changes those lines, joins them again and writes the whole text back. Both halves share the
 * same folding of key paths and value names, so they match names by the same rules. Nothing is
 * cached between calls.
 */
#include "platform/registry_file.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/encoding.h"
#include "platform/settings_text.h"

namespace {

// Folds ASCII letters outside two-byte characters, so that trail bytes stay as they are.
std::string FoldCase(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size(); ++i) {
    // A CP932 trail byte can equal an ASCII letter or 0x5C, so the pair is copied unfolded. A lead
    // byte at the very end has no partner and is treated as a single byte. The result is as long
    // as the input, and ParseData relies on that when it applies offsets found in the folded copy
    // to the original.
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
  // For example "\Software\Foo\" becomes "software\foo". A path of separators alone becomes empty,
  // which stands for the root itself. Doubled separators inside the path are not merged.
  std::string folded = FoldCase(path);
  size_t start = 0;
  while (start < folded.size() && folded[start] == '\\') ++start;
  folded.erase(0, start);
  // Trailing separators: walk by characters so that a trail byte 0x5C is kept.
  size_t lastKept = 0, i = 0;
  while (i < folded.size()) {
    const bool two = IsSjisLead(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size();
    // lastKept is the end of the last character that is not a separator. For the bytes 83 5C 5C
    // the first two form one character, so lastKept is 2 and only the final 5C is cut.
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
    // The separator must follow the root directly: "hkcu\software" gives "software", but "hkcux"
    // is not under hkcu.
    if (key.size() > root.size() && key.compare(0, root.size(), root) == 0 && key[root.size()] == '\\')
      return key.substr(root.size() + 1);
  }
  // Tested after the user's root, because hkey_current_user also begins with "hkey_". A path that
  // names no root at all is taken as already lying below the user's root.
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
    // The pair is copied whole, so that a trail byte 0x5C does not start an escape.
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
  // The line ended before a closing quote; callers treat the field as malformed.
  return false;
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
    // Text after the closing quote is ignored.
    if (!ReadQuoted(data, at, text)) return std::nullopt;
    return text;
  }
  const std::string lower = FoldCase(data);
  if (lower.compare(0, 6, "dword:") == 0) {
    uint32_t value = 0;
    std::string_view digits = data.substr(6);
    // Eight hexadecimal digits at most, so the sum below cannot overflow 32 bits. The result is
    // unsigned decimal text: dword:0000000a gives "10", dword:ffffffff gives "4294967295".
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (char c : digits) {
      const int d = HexDigitValue(c);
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
    // Binary kinds yield an empty text, not nothing, so the value still counts as present and
    // replaces an earlier one.
    if (!text) return std::string();
    std::string bytes;
    // The byte being put together, or -1 between bytes. In hex(1):41,42,00 the digits 4 and 1 give
    // 4 * 16 + 1 = 65, stored at the comma; the whole field gives "AB" once it is cut at the zero
    // byte.
    int pending = -1;
    for (size_t i = colon + 1; i < data.size(); ++i) {
      const char c = data[i];
      // Repeated separators add no bytes, since pending is already -1 at the second one.
      if (c == ',' || c == ' ' || c == '\t' || c == '\\') {
        if (pending >= 0) bytes += static_cast<char>(pending);
        pending = -1;
        continue;
      }
      const int d = HexDigitValue(c);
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

// A carriage return is dropped only at the end, which makes CRLF files read like LF files.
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

// keyPath is given without a root, because sections are compared by their path below the user's
// root. An empty valueName asks for the key's default value, the "@" line. The text must be in the
// same encoding as the key and the name.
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
      // The last ']' closes the header, so a key name may itself contain one. Without any ']' the
      // rest of the line is the name.
      std::string_view section = std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1);
      const bool deletion = !section.empty() && section[0] == '-';
      if (deletion) section.remove_prefix(1);
      currentKey = UserKey(section);
      if (deletion) {
        // Deleting a key also deletes what lies below it: [-HKEY_CURRENT_USER\Software\A] forgets
        // a value found in software\a or software\a\b, but not one in software\ab. A later section
        // can set the value again.
        if (currentKey && (wantedKey == *currentKey || currentKey->empty() ||
                           (wantedKey.size() > currentKey->size() &&
                            wantedKey.compare(0, currentKey->size(), *currentKey) == 0 &&
                            wantedKey[currentKey->size()] == '\\')))
          found.reset();
        // Lines below a deletion header belong to no key and are skipped.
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
    // Malformed data leaves the value found so far in place, whereas a deletion clears it.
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

// keyPath and valueName are CP932 here, like the converted text they are compared with. The value
// is left empty on failure.
bool ReadRegistryValue(std::string_view keyPath, std::string_view valueName, std::string& value) {
  value.clear();
  std::string bytes;
  if (!ReadWholeFile(RegistryFilePath(), bytes)) return false;
  return FindRegistryValue(SettingsTextAsCp932(bytes), keyPath, valueName, value);
}

// Editing: the file is taken apart into lines, each knowing the key it belongs
// to, and put together again with only the edited lines changed.
namespace {

// The text is kept as it stood in the file, without its line end, so that lines nobody edits go
// back unchanged.
struct RegistryLine {
  std::string text;
  bool section = false;
  bool continued = false;         // a continuation of the value line above it
  std::optional<std::string> key; // the key the line is in (or names), below the user's root
};

std::vector<RegistryLine> SplitRegistry(std::string_view fileText) {
  std::vector<RegistryLine> lines;
  std::optional<std::string> currentKey;
  bool continuing = false;
  size_t at = 0;
  while (at < fileText.size()) {
    size_t end = fileText.find('\n', at);
    if (end == std::string_view::npos) end = fileText.size();
    RegistryLine line;
    line.text = std::string(fileText.substr(at, end - at));
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    at = end + 1;
    const std::string_view trimmed = TrimBlanks(line.text);
    line.continued = continuing;
    // A continuation line that ends in a backslash carries on in turn. Only the first line of such
    // a value has to show "=hex".
    continuing = !trimmed.empty() && trimmed.back() == '\\' &&
                 (line.continued || (trimmed[0] != '[' && trimmed.find("=hex") != std::string_view::npos));
    if (!line.continued && !trimmed.empty() && trimmed[0] == '[') {
      const size_t close = trimmed.rfind(']');
      std::string_view section =
          trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      line.section = true;
      if (!section.empty() && section[0] == '-') {
        // A deletion header and the lines below it get no key, so edits of that key pass them by.
        currentKey.reset();
      } else {
        currentKey = UserKey(section);
      }
    }
    // Set after the header is parsed, so that a header line already carries its own key.
    line.key = currentKey;
    lines.push_back(std::move(line));
  }
  return lines;
}

// Line ends are always LF, and a last line that had none gains one. A CRLF file therefore compares
// as different even when no value changed.
std::string JoinRegistry(const std::vector<RegistryLine>& lines) {
  std::string out;
  for (const RegistryLine& line : lines) {
    out += line.text;
    out += '\n';
  }
  return out;
}

// The folded name of a value line ("@" stands for the default value), or nothing.
std::optional<std::string> ValueName(const RegistryLine& line) {
  if (line.section || line.continued) return std::nullopt;
  const std::string_view trimmed = TrimBlanks(line.text);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed[0] == '@') return std::string("@");
  if (trimmed[0] != '"') return std::nullopt;
  size_t at = 1;
  std::string name;
  if (!ReadQuoted(trimmed, at, name)) return std::nullopt;
  return FoldCase(name);
}

std::string WantedName(std::string_view valueName) {
  return valueName.empty() ? std::string("@") : FoldCase(valueName);
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Removes the value lines of that name (with their continuations) in every section of the key.
void RemoveValueLines(std::vector<RegistryLine>& lines, const std::string& key, const std::string& name) {
  std::vector<RegistryLine> kept;
  bool dropping = false;
  for (RegistryLine& line : lines) {
    // Continuations have no name of their own; they go or stay with the value line above them.
    if (line.continued && dropping) continue;
    dropping = false;
    if (line.key && *line.key == key) {
      const std::optional<std::string> lineName = ValueName(line);
      if (lineName && *lineName == name) {
        dropping = true;
        continue;
      }
    }
    kept.push_back(std::move(line));
  }
  lines = std::move(kept);
}

// The byte order mark is removed because it would hide a '[' at the start of the first line. An
// edited file is thus saved as UTF-8 without a mark, even if it was CP932 before.
std::string FileTextForEditing(const std::string& bytes) {
  std::string text = bytes;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return IsUtf8(text) ? text : Cp932ToUtf8(text);
}

// Reads the file for an edit; a missing file is an empty registry.
bool ReadForEditing(std::string& text) {
  std::string bytes;
  const std::string path = RegistryFilePath();
  if (!ReadWholeFile(path, bytes)) {
    // A file that exists but cannot be read stops the edit; going on with an empty text would
    // replace its whole content.
    if (access(path.c_str(), F_OK) == 0) return false;
    bytes.clear();
  }
  text = FileTextForEditing(bytes);
  return true;
}

bool WriteEdited(const std::string& text, const AtomicWriteOptions& options) {
  const std::string path = RegistryFilePath();
  const std::string folder = path.substr(0, path.rfind('/'));
  // The folders of the file, made as needed.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string level = folder.substr(0, slash);
    // The result is not checked, since levels that already exist fail here as a matter of course.
    // The last round, with slash at npos, makes the full folder.
    mkdir(level.c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  return WriteFileAtomically(path, text, options).ok();
}

} // namespace

// Old entries of the name are removed from every section first, so that one line remains in place
// of any duplicates. The new line is always quoted text, even where the old one was a dword.
std::string WithRegistryValue(std::string_view fileText, std::string_view keyPath, std::string_view valueName,
                              std::string_view value) {
  const std::string key = NormalKey(keyPath);
  const std::string name = WantedName(valueName);
  std::vector<RegistryLine> lines = SplitRegistry(fileText);
  RemoveValueLines(lines, key, name);
  RegistryLine line;
  line.text = (valueName.empty() ? std::string("@") : Quote(valueName)) + "=" + Quote(value);
  line.key = key;
  // Into the last section of the key, after its last non-empty line.
  size_t insertAt = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].key && *lines[i].key == key && !TrimBlanks(lines[i].text).empty()) insertAt = i + 1;
  }
  // The key has no section yet, so one is added at the end. From an empty text the result is
  // REGEDIT4, a blank line, the header and the value. The header keeps the caller's upper and
  // lower case.
  if (insertAt == std::string::npos) {
    if (lines.empty()) lines.push_back(RegistryLine{"REGEDIT4", false, false, std::nullopt});
    if (!TrimBlanks(lines.back().text).empty()) lines.push_back(RegistryLine{});
    std::string keyName(keyPath);
    while (!keyName.empty() && keyName.front() == '\\')
      keyName.erase(0, 1);
    lines.push_back(RegistryLine{"[HKEY_CURRENT_USER\\" + keyName + "]", true, false, key});
    insertAt = lines.size();
  }
  // With a header at 0, a value at 1, a blank line at 2 and another header at 3, insertAt is 2,
  // and the blank line still separates the sections.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  return JoinRegistry(lines);
}

std::string WithoutRegistryValue(std::string_view fileText, std::string_view keyPath,
                                 std::string_view valueName) {
  std::vector<RegistryLine> lines = SplitRegistry(fileText);
  RemoveValueLines(lines, NormalKey(keyPath), WantedName(valueName));
  return JoinRegistry(lines);
}

// Sets removed to false and returns the text untouched when the key still has a value or a subkey
// section. A key without any section counts as removed.
std::string WithoutEmptyRegistryKey(std::string_view fileText, std::string_view keyPath, bool& removed) {
  const std::string key = NormalKey(keyPath);
  const std::string prefix = key + "\\";
  std::vector<RegistryLine> lines = SplitRegistry(fileText);
  for (const RegistryLine& line : lines) {
    if (!line.key) continue;
    const bool subkey = line.key->compare(0, prefix.size(), prefix) == 0;
    const bool own = *line.key == key && ValueName(line).has_value();
    if (subkey || own) {
      removed = false;
      return std::string(fileText);
    }
  }
  // Only its headers and blank lines are left: drop them.
  std::vector<RegistryLine> kept;
  for (RegistryLine& line : lines) {
    if (line.key && *line.key == key) {
      // The blank line that set the section apart goes with it.
      if (line.section && !kept.empty() && TrimBlanks(kept.back().text).empty()) kept.pop_back();
      // Comment lines did not count as values above, and they are kept.
      if (line.section || TrimBlanks(line.text).empty()) continue;
    }
    kept.push_back(std::move(line));
  }
  removed = true;
  return JoinRegistry(kept);
}

// Works like ReadRegistryValue, but on UTF-8 text: the key, the name and the returned value are
// all UTF-8.
bool ReadRegistryValueUtf8(std::string_view keyPath, std::string_view valueName, std::string& value) {
  value.clear();
  std::string bytes;
  if (!ReadWholeFile(RegistryFilePath(), bytes)) return false;
  return FindRegistryValue(FileTextForEditing(bytes), keyPath, valueName, value);
}

bool WriteRegistryValue(std::string_view keyPath, std::string_view valueName, std::string_view value,
                        const AtomicWriteOptions& options) {
  std::string text;
  return ReadForEditing(text) && WriteEdited(WithRegistryValue(text, keyPath, valueName, value), options);
}

// Nothing is written when the text stays the same, so deleting from a missing file succeeds
// without creating it.
bool DeleteRegistryValue(std::string_view keyPath, std::string_view valueName,
                         const AtomicWriteOptions& options) {
  std::string text;
  if (!ReadForEditing(text)) return false;
  const std::string edited = WithoutRegistryValue(text, keyPath, valueName);
  return edited == text || WriteEdited(edited, options);
}

// False means either that the file could not be read or written, or that the key is still in use.
bool DeleteRegistryKeyIfEmpty(std::string_view keyPath, const AtomicWriteOptions& options) {
  std::string text;
  if (!ReadForEditing(text)) return false;
  bool removed = false;
  const std::string edited = WithoutEmptyRegistryKey(text, keyPath, removed);
  if (!removed) return false;
  return edited == text || WriteEdited(edited, options);
}

// The edits are chained in memory and saved by one write. If a name is listed twice, the later
// value replaces the earlier one.
bool WriteRegistryValues(std::string_view keyPath,
                         const std::vector<std::pair<std::string, std::string>>& namesAndValues,
                         const AtomicWriteOptions& options) {
  std::string text;
  if (!ReadForEditing(text)) return false;
  for (const auto& [name, value] : namesAndValues)
    text = WithRegistryValue(text, keyPath, name, value);
  return WriteEdited(text, options);
}
