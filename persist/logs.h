#pragma once
// The label log and the file log: names the player has passed or seen,
// stored upper-cased with '/' turned into '\'.
#include <string>
#include <string_view>

#include "core/string_hash.h"
#include <vector>

struct Engine;

constexpr size_t kMaxLabelLogEntries = 4000;

struct NameLog {
  std::vector<std::string> entries;
  StringSet lookup;    // the same entries, for IsInList
  size_t capacity = 0; // 0: no limit
};

struct Logs {
  NameLog labelLog{{}, {}, kMaxLabelLogEntries};
  NameLog fileLog;
  bool labelLogOn = false; // `labellog`
  bool fileLogOn = false;  // `filelog`
};

// The form in which log entries are stored: upper case, '/' turned into '\'.
std::string LogForm(std::string_view name);
bool IsInList(const NameLog& list, std::string_view name);
// Appends name in log form unless it is already there or the log is full.
void AddToList(NameLog& list, std::string_view name);
