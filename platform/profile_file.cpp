#include "platform/profile_file.h"

#include <ini.h>

#include "platform/ascii.h"
#include "platform/encoding.h"
#include "platform/settings_text.h"

namespace {

// inih keeps lines up to this many bytes, terminator included.
constexpr size_t kParserLine = 200;

struct Lookup {
  std::string_view section;
  std::string_view key;
  std::string value;
  bool found = false;
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int OnEntry(void* user, const char* section, const char* name, const char* value) {
  Lookup& lookup = *static_cast<Lookup*>(user);
  // The parser keeps blanks inside the brackets of a section name.
  if (lookup.found || !SameName(Trimmed(section), lookup.section) || !SameName(name, lookup.key)) return 1;
  std::string_view v = value;
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  lookup.value = v;
  lookup.found = true;
  return 1;
}

// Profile files have no continuation lines: leading blanks are dropped so that
// the parser does not take an indented line as the continuation of the one
// before; lines are shortened to what the parser keeps.
std::string PrepareText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += CutAtCharacter(line, kParserLine - 2);
    out += '\n';
  }
  return out;
}

}  // namespace

bool FindProfileString(std::string_view fileText, std::string_view section, std::string_view key, std::string& value) {
  Lookup lookup{section, key, {}, false};
  const std::string text = PrepareText(fileText);
  ini_parse_string(text.c_str(), OnEntry, &lookup);
  value = lookup.found ? lookup.value : std::string();
  return lookup.found;
}

bool ReadProfileString(const std::string& path, std::string_view section, std::string_view key, std::string& value) {
  value.clear();
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes)) return false;
  return FindProfileString(SettingsTextAsCp932(bytes), section, key, value);
}
