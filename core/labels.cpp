// The label table: scanned once per restart, looked up on every jump, and the
// record of the labels passed in the label log.
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

namespace {

// True when entry is the log form of a label name: upper case, '/' turned into '\'.
bool IsLogFormOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
    if (entry[i] != c) return false;
  }
  return true;
}

} // namespace

void ClearLabels(ScriptState& script) {
  script.labels.clear();
  script.labelIndex.clear();
  script.commandCache.slots.clear();
  ClearStatementCache(script.statements);
}

void ScanLabels(Engine& engine) { ScanLabelsListingDuplicates(engine, nullptr); }

void ScanLabelsListingDuplicates(Engine& engine, std::vector<int32_t>* duplicates) {
  ScriptState& script = engine.script;
  ClearLabels(script);
  ResetCommandCache(script.commandCache, script.length);
  const char* text = script.buffer.data();
  int32_t& at = script.cursor;
  at = 0;
  while (text[at] != 0) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\n') {
      ++at;
      continue;
    }
    if (c != '*') {
      while (text[at] != 0 && text[at] != '\n') ++at;
      continue;
    }
    const int32_t labelStart = at;
    StringParam name = ReadLabelParam(engine);
    std::string key(name.view());
    if (script.labelIndex.count(key)) {
      if (!duplicates) ScriptFailWith(engine, "エラー", "ラベル*%sの多重定義です。", key);
      duplicates->push_back(labelStart);
      continue;
    }
    if (script.labels.size() >= kMaxLabels) ScriptFail(engine, "エラー", "ラベルが5000を超えました。");
    while (text[at] == ' ' || text[at] == '\t') ++at;
    if (text[at] == '\n') ++at;
    script.labelIndex.emplace(key, static_cast<int32_t>(script.labels.size()));
    script.labels.push_back(Label{at, std::move(key), -1});
  }
}

void LogLabel(NameLog& log, Label& label) {
  const int32_t known = label.logEntry;
  if (known >= 0 && static_cast<size_t>(known) < log.entries.size() &&
      IsLogFormOf(log.entries[static_cast<size_t>(known)], label.name))
    return;
  label.logEntry = -1;
  const size_t before = log.entries.size();
  AddToList(log, label.name);
  if (log.entries.size() > before) {
    label.logEntry = static_cast<int32_t>(before);
    return;
  }
  // Already there under an entry added before this label knew it (a log read from disk), or the
  // log is full and the label stays out of it, as the log's own rule says.
  if (!IsInList(log, label.name)) return;
  for (size_t i = 0; i < log.entries.size(); ++i)
    if (IsLogFormOf(log.entries[i], label.name)) {
      label.logEntry = static_cast<int32_t>(i);
      return;
    }
}

void JumpToLabel(Engine& engine, std::string_view name) {
  NameToken lower;
  for (char c : name) lower.push((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  // Names longer than a token cannot be labels; keep them whole for the message.
  const auto found =
      name.size() <= 254 ? engine.script.labelIndex.find(lower.view()) : engine.script.labelIndex.end();
  if (found == engine.script.labelIndex.end()) ScriptFailWith(engine, "ラベルエラー", "ラベル*%sは存在しません", name);
  Label& label = engine.script.labels[static_cast<size_t>(found->second)];
  engine.script.cursor = label.position;
  LogLabel(engine.logs.labelLog, label);
}
