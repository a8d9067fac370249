// The label table: scanned once per restart, looked up on every jump.
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

void ScanLabels(Engine& engine) {
  ScriptState& script = engine.script;
  script.labels.clear();
  script.labelIndex.clear();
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
    StringParam name = ReadLabelParam(engine);
    std::string key(name.view());
    if (script.labelIndex.count(key)) ScriptFailWith(engine, "エラー", "ラベル*%sの多重定義です。", key);
    if (script.labels.size() >= kMaxLabels) ScriptFail(engine, "エラー", "ラベルが5000を超えました。");
    while (text[at] == ' ' || text[at] == '\t') ++at;
    if (text[at] == '\n') ++at;
    script.labelIndex.emplace(key, static_cast<int32_t>(script.labels.size()));
    script.labels.push_back(Label{at, std::move(key)});
  }
}

void JumpToLabel(Engine& engine, std::string_view name) {
  NameToken lower;
  for (char c : name) lower.push((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  // Names longer than a token cannot be labels; keep them whole for the message.
  const auto found =
      name.size() <= 254 ? engine.script.labelIndex.find(lower.view()) : engine.script.labelIndex.end();
  if (found == engine.script.labelIndex.end()) ScriptFailWith(engine, "ラベルエラー", "ラベル*%sは存在しません", name);
  engine.script.cursor = engine.script.labels[found->second].position;
  AddToList(engine.logs.labelLog, lower.view());
}
