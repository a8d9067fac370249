#pragma once
// The script text in memory, where each source file ends, and the labels.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.h"
#include "core/compiled_statements.h"
#include "core/string_hash.h"

struct Engine;
struct NameLog;

constexpr int32_t kScriptBufferSize = 0x500000;
constexpr int32_t kFileEndMissing = 9999999;
constexpr int kScriptFileCount = 100;
constexpr size_t kMaxLabels = 5000;

// The two scramble values shared with the script tool.
constexpr unsigned char kScrambleByte = 0x84;
constexpr std::array<unsigned char, 5> kSecretScriptKey = {0x79, 0x57, 0x0D, 0x80, 0x04};

enum class ScriptSource { NumberedFiles, SecretFile, ScrambledFile };

struct Label {
  int32_t position = 0;
  std::string name;  // lower case, without '*'
  // Where this label's entry stands in the label log, so that a jump need not search the log
  // again; -1 until known. It is compared with the entry before it is trusted, so a log that
  // was cleared or loaded from disk meanwhile only costs one search.
  int32_t logEntry = -1;
};

struct ScriptState {
  std::vector<char> buffer;  // kScriptBufferSize bytes while loaded, NUL-terminated text
  int32_t length = 0;        // bytes before the NUL
  std::array<int32_t, kScriptFileCount> fileEnds{};
  ScriptSource source = ScriptSource::NumberedFiles;
  int32_t cursor = 0;  // ScriptCursor
  std::vector<Label> labels;
  StringMap<int32_t> labelIndex;  // name -> index into labels
  CommandCache commandCache;      // valid for this text only: rebuilt by ScanLabels
  StatementCache statements;      // the compiled statements of this text: dropped with the labels
};

// Fills the script buffer from the game folder's script source.
void LoadScript(Engine& engine);
// Fills the label table from the loaded text, and starts an empty command cache for it.
void ScanLabels(Engine& engine);
// ScanLabels that, when duplicates is given, lists where each label defined again begins (its
// '*') instead of failing, and keeps the first definition (the checker).
void ScanLabelsListingDuplicates(Engine& engine, std::vector<int32_t>* duplicates);
// Forgets the labels, the command cache and the compiled statements: the text they were made
// for is going away.
void ClearLabels(ScriptState& script);
// Moves the cursor to a label (case-insensitive) and records it in the label log.
void JumpToLabel(Engine& engine, std::string_view name);
// Records a label passed in the log, once: what AddToList does with its name, without searching
// the log when the label's remembered entry still holds it.
void LogLabel(NameLog& log, Label& label);
// The file number and 1-based line of a script position.
void LocateScriptPosition(const ScriptState& script, int32_t position, int& file, int& line);

// Puts text in place of a loaded script, as one file (tests, tools).
void SetScriptText(ScriptState& script, std::string_view text);
