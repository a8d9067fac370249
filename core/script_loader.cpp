// Loads the script from the game folder into the script buffer.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/engine.h"
#include "core/script_encoding.h"
#include "core/script_error.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"
#include "platform/regular_file.h"

namespace {

// Reading stops here so that the appended newline and the NUL still fit.
constexpr int32_t kReadLimit = kScriptBufferSize - 1;

// Reads no more of a script file than can reach the buffer from offset: in
// text mode a CR-LF pair is one byte, so twice the room (and one more to end
// on a pair) is enough to fill it. Only a regular file is read: a folder, a
// FIFO or a device is a missing file.
bool ReadScriptFile(const std::string& path, int32_t offset, bool textMode, std::string& out) {
  const size_t room = size_t(kReadLimit - offset);
  return ReadRegularFilePrefix(path, textMode ? 2 * room + 1 : room, out) == FileRead::Ok;
}

// The script file of that name in the game folder, when it is a regular file.
std::string ScriptFileIn(const std::string& folder, const char* name) {
  std::string path = ResolveGameFile(folder, name);
  return IsRegularFile(path) ? path : std::string();
}

// Copies file bytes to the buffer at offset, as many as fit below the read limit.
// Text mode drops a CR before an LF and ends the file at Ctrl-Z.
int32_t CopyFileBytes(std::vector<char>& buffer, int32_t offset, const std::string& bytes, bool textMode,
                      const unsigned char* key, size_t keyLength) {
  const size_t n = bytes.size();
  for (size_t i = 0; i < n && offset < kReadLimit; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (textMode) {
      if (c == 0x1A) break;
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') continue;
    } else if (keyLength) {
      c ^= key[i % keyLength];
    }
    buffer[offset++] = static_cast<char>(c);
  }
  return offset;
}

// Puts the newline after a file; reaching the buffer size is the length error.
int32_t EndFile(Engine& engine, int32_t offset) {
  engine.script.buffer[offset] = '\n';
  if (offset + 1 >= kScriptBufferSize) {
    engine.script.length = offset;
    engine.script.buffer[offset] = 0;
    ScriptFail(engine, "エラー", "シナリオが長すぎます。");
  }
  return offset + 1;
}

// A script file saved as UTF-8 would play as garbage and end in an unrelated
// error (usually text overflowing the window): the start says so instead. A
// stray byte that no Shift-JIS reading accepts is only reported; the file plays.
void CheckScriptFileEncoding(const char* name, const std::string& bytes) {
  const EncodingVerdict verdict = ClassifyScriptBytes(bytes);
  if (verdict.encoding == ScriptEncoding::Utf8) {
    const std::string text = std::string(name) + " looks like UTF-8: save it as Shift-JIS (CP932)";
    throw ScriptError{"orvn", Utf8ToCp932(text + "\n\niconv -f UTF-8 -t CP932 " + name + " > sjis-" + name), text};
  }
  if (verdict.encoding == ScriptEncoding::NotShiftJis) {
    const int line = 1 + int(std::count(bytes.begin(), bytes.begin() + verdict.badOffset, '\n'));
    std::fprintf(stderr, "orvn: %s:%d: byte 0x%02X is not Shift-JIS (CP932) text\n", name, line,
                 static_cast<unsigned char>(bytes[size_t(verdict.badOffset)]));
  }
}

int32_t LoadNumberedFiles(Engine& engine) {
  int32_t offset = 0;
  std::string bytes;
  for (int n = 0; n < kScriptFileCount; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%d.txt", n);
    const std::string path = ScriptFileIn(engine.life.gameFolder, name);
    if (path.empty() || !ReadScriptFile(path, offset, true, bytes)) {
      engine.script.fileEnds[n] = kFileEndMissing;
      continue;
    }
    CheckScriptFileEncoding(name, bytes);
    offset = CopyFileBytes(engine.script.buffer, offset, bytes, true, nullptr, 0);
    engine.script.fileEnds[n] = offset;
    offset = EndFile(engine, offset);
  }
  return offset;
}

int32_t LoadScrambledFile(Engine& engine, const std::string& path, const unsigned char* key, size_t keyLength) {
  std::string bytes;
  ReadScriptFile(path, 0, false, bytes);
  int32_t offset = CopyFileBytes(engine.script.buffer, 0, bytes, false, key, keyLength);
  engine.script.fileEnds[0] = offset;
  return EndFile(engine, offset);
}

}  // namespace

void LoadScript(Engine& engine) {
  ScriptState& script = engine.script;
  ClearLabels(script);
  script.buffer.assign(kScriptBufferSize, 0);
  script.fileEnds.fill(kFileEndMissing);
  script.length = 0;
  script.cursor = 0;

  const std::string& folder = engine.life.gameFolder;
  int32_t length = 0;
  std::string secret, scrambled;
  if (!ScriptFileIn(folder, "0.txt").empty()) {
    script.source = ScriptSource::NumberedFiles;
    length = LoadNumberedFiles(engine);
  } else if (!(secret = ScriptFileIn(folder, "orvn_sec.dat")).empty()) {
    script.source = ScriptSource::SecretFile;
    length = LoadScrambledFile(engine, secret, kSecretScriptKey.data(), kSecretScriptKey.size());
  } else if (!(scrambled = ScriptFileIn(folder, "orvtext.dat")).empty()) {
    script.source = ScriptSource::ScrambledFile;
    length = LoadScrambledFile(engine, scrambled, &kScrambleByte, 1);
  } else {
    script.source = ScriptSource::NumberedFiles;
    length = LoadNumberedFiles(engine);
  }
  script.buffer[length] = 0;
  script.length = length;

  if (length >= 8 && std::string_view(script.buffer.data(), 8) == ";mode800") {
    engine.window.screenWidth = 800;
    engine.window.screenHeight = 600;
    if (engine.window.created) engine.platform.resizeWindow(800, 600);
  }
}

void SetScriptText(ScriptState& script, std::string_view text) {
  script.buffer.assign(text.size() + 2, 0);
  std::copy(text.begin(), text.end(), script.buffer.begin());
  script.length = static_cast<int32_t>(text.size());
  script.fileEnds.fill(kFileEndMissing);
  script.fileEnds[0] = text.empty() ? 0 : script.length - 1;
  script.cursor = 0;
  ClearLabels(script);
}

void LocateScriptPosition(const ScriptState& script, int32_t position, int& file, int& line) {
  file = 0;
  int32_t start = 0;
  int32_t fileStart = 0;
  for (int n = 0; n < kScriptFileCount; ++n) {
    const int32_t end = script.fileEnds[n];
    if (end == kFileEndMissing) continue;
    file = n;
    fileStart = start;
    if (position <= end) break;
    start = end + 1;
  }
  line = 1;
  const char* text = script.buffer.data();
  for (int32_t i = fileStart; i < position && i < int32_t(script.buffer.size()); ++i)
    if (text[i] == '\n') ++line;
}
