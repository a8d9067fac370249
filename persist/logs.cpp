#include "persist/logs.h"

#include "core/fixed_string.h"

namespace {
// The log form of short names is built in place, so that the check made on
// every jump does not allocate.
using LogName = FixedString<510>;

bool MakeLogForm(std::string_view name, LogName& out) {
  if (name.size() > 510) return false;
  out.clear();
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
    out.push(c);
  }
  return true;
}
} // namespace

std::string LogForm(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  return s;
}

bool IsInList(const NameLog& list, std::string_view name) {
  LogName form;
  if (MakeLogForm(name, form)) return list.lookup.find(form.view()) != list.lookup.end();
  return list.lookup.find(LogForm(name)) != list.lookup.end();
}

void AddToList(NameLog& list, std::string_view name) {
  if (IsInList(list, name)) return;
  if (list.capacity != 0 && list.entries.size() >= list.capacity) return;
  std::string entry = LogForm(name);
  list.lookup.insert(entry);
  list.entries.push_back(std::move(entry));
}
