// Scrambles and unscrambles scripts with the keys the engine's loader uses;
// the plain side is read through the engine's own loader, so the scrambled
// file holds exactly the text a game of numbered files plays.
#include "tools/script_scramble.h"

#include <filesystem>

#include "core/engine.h"
#include "core/script_error.h"
#include "platform/atomic_file.h"
#include "platform/headless/headless_platform.h"
#include "platform/regular_file.h"

// Both directions share one XOR routine, since applying the same key twice restores the bytes.
// Scrambling a folder runs ReadNumberedScripts, then ScrambleBytes, then an atomic write;
// unscrambling reads the file raw and goes through the same last two steps. Failures come back as
// a ToolResult carrying the text to show, and a default ToolResult means success.
const char* ScrambledFileName(ScrambleKind kind) {
  return kind == ScrambleKind::Secret ? "orvn_sec.dat" : "orvtext.dat";
}

std::string ScrambleBytes(std::string_view bytes, ScrambleKind kind) {
  std::string out(bytes);
  for (size_t i = 0; i < out.size(); ++i) {
    // The secret key repeats along the data: with five key bytes, byte 5 uses key byte 0 again.
    // The index counts from the start of the data, so a piece from the middle can't be converted
    // alone.
    const unsigned char key =
        kind == ScrambleKind::Secret ? kSecretScriptKey[i % kSecretScriptKey.size()] : kScrambleByte;
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ key);
  }
  return out;
}

ToolResult ReadNumberedScripts(const std::string& folder, std::string& text) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return {false, folder + " is not a folder"};
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  auto engine = std::make_unique<Engine>(platform);
  // back() needs a non-empty string; an empty folder has already failed the is_directory test
  // above.
  engine->life.gameFolder = folder.back() == '/' ? folder : folder + "/";
  try {
    LoadScript(*engine);
  } catch (const ScriptError& error) {
    return {false, error.english};
  }
  // LoadScript can also succeed with a script from another source, so success alone doesn't prove
  // that numbered files were read.
  if (engine->script.source != ScriptSource::NumberedFiles || engine->script.fileEnds[0] == kFileEndMissing)
    return {false, "no 0.txt in " + folder};
  text.assign(engine->script.buffer.data(), size_t(engine->script.length));
  return {};
}

ToolResult ScrambleGameFolder(const std::string& folder, const std::string& outputPath, ScrambleKind kind) {
  std::string text;
  ToolResult read = ReadNumberedScripts(folder, text);
  if (!read.ok) return read;
  const AtomicWriteResult written = WriteFileAtomically(outputPath, ScrambleBytes(text, kind));
  if (!written.ok()) return {false, outputPath + ": " + DescribeAtomicWriteFailure(written)};
  return {};
}

ToolResult UnscrambleFile(const std::string& inputPath, const std::string& outputPath, ScrambleKind kind,
                          bool overwrite) {
  std::string bytes;
  // The engine's script buffer size is the limit passed for the read.
  if (ReadRegularFile(inputPath, size_t(kScriptBufferSize), bytes) != FileRead::Ok)
    return {false, "cannot read " + inputPath};
  std::error_code ec;
  if (!overwrite && std::filesystem::exists(outputPath, ec))
    return {false, outputPath + " exists (give --force to replace it)"};
  const AtomicWriteResult written = WriteFileAtomically(outputPath, ScrambleBytes(bytes, kind));
  if (!written.ok()) return {false, outputPath + ": " + DescribeAtomicWriteFailure(written)};
  return {};
}
