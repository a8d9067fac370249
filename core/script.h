#pragma once
// The script text in memory, where each source file ends, and the labels.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/string_hash.h"
#include <vector>

struct Engine;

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
};

struct ScriptState {
  std::vector<char> buffer;  // kScriptBufferSize bytes while loaded, NUL-terminated text
  int32_t length = 0;        // bytes before the NUL
  std::array<int32_t, kScriptFileCount> fileEnds{};
  ScriptSource source = ScriptSource::NumberedFiles;
  int32_t cursor = 0;  // ScriptCursor
  std::vector<Label> labels;
  StringMap<int32_t> labelIndex;  // name -> index into labels
};

// Fills the script buffer from the game folder's script source.
void LoadScript(Engine& engine);
// Fills the label table from the loaded text.
void ScanLabels(Engine& engine);
// Moves the cursor to a label (case-insensitive) and records it in the label log.
void JumpToLabel(Engine& engine, std::string_view name);
// The file number and 1-based line of a script position.
void LocateScriptPosition(const ScriptState& script, int32_t position, int& file, int& line);

// Puts text in place of a loaded script, as one file (tests, tools).
void SetScriptText(ScriptState& script, std::string_view text);
