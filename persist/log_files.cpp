// Reading and writing the scrambled files of the label and file logs.
#include "persist/log_files.h"

#include <cstdint>

#include "core/engine.h"
#include "core/script.h"
#include "persist/persist_bytes.h"
#include "platform/ascii.h"
#include "platform/confined_write.h"
#include "platform/file_resolver.h"
#include "persist/player_folder.h"

namespace {

constexpr const char* kLabelLogFile = "Orvnllog.dat";
constexpr const char* kFileLogFile = "Orvnflog.dat";
// Thousands of the longest entries fit; a larger file is read only so far.
constexpr size_t kMaxLogFileBytes = size_t{16} << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The count in decimal at the start of the file; 0 when there is none or it is negative.
size_t ReadCount(std::string_view image, size_t& at) {
  while (at < image.size() && IsSpace(image[at]))
    ++at;
  bool negative = false;
  if (at < image.size() && (image[at] == '-' || image[at] == '+')) negative = image[at++] == '-';
  uint64_t count = 0;
  while (at < image.size() && IsDigit(image[at])) {
    // No file holds more entries than bytes: larger counts need not be exact.
    if (count < image.size()) count = count * 10 + static_cast<uint64_t>(image[at] - '0');
    ++at;
  }
  while (at < image.size() && IsSpace(image[at]))
    ++at;
  return negative ? 0 : static_cast<size_t>(count);
}

void AddEntry(NameLog& list, std::string_view scrambled) {
  if (scrambled.empty() || scrambled.size() > kMaxLogEntryBytes) return;
  char plain[kMaxLogEntryBytes];
  size_t length = 0;
  for (char c : scrambled) {
    const char b = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte);
    if (b == '\0') break; // a C string ends here
    plain[length++] = b;
  }
  if (length > 0) AddToList(list, std::string_view(plain, length));
}

void LoadLog(Engine& engine, NameLog& list, const char* name) {
  const std::string path = ResolveGameFile(PlayerFolder(engine), name);
  std::string image;
  if (path.empty() || !ReadFileHead(path, kMaxLogFileBytes, image)) return;
  ReadLogFileImage(image, list);
}

void WriteLog(Engine& engine, const NameLog& list, const char* name) {
  WriteGameFile(PlayerFolder(engine), name, LogFileImage(list));
}

} // namespace

std::string LogFileImage(const NameLog& list) {
  std::string image = std::to_string(list.entries.size());
  image.push_back('\n');
  for (const std::string& entry : list.entries) {
    image.push_back('"');
    for (char c : entry)
      image.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte));
    image.push_back('"');
  }
  return image;
}

void ReadLogFileImage(std::string_view image, NameLog& list) {
  size_t at = 0;
  const size_t count = ReadCount(image, at);
  for (size_t entry = 0; entry < count && at < image.size(); ++entry) {
    if (image[at] != '"') return;
    const size_t start = at + 1;
    size_t close = image.find('"', start);
    // A quote followed by neither the next entry nor the end of the file, with
    // a quote still to come, lies inside the entry.
    while (close != std::string_view::npos && close + 1 < image.size() && image[close + 1] != '"') {
      const size_t next = image.find('"', close + 1);
      if (next == std::string_view::npos) break;
      close = next;
    }
    if (close == std::string_view::npos) return;
    AddEntry(list, image.substr(start, close - start));
    at = close + 1;
  }
}

void LoadLogs(Engine& engine) {
  if (engine.logs.fileLogOn) LoadLog(engine, engine.logs.fileLog, kFileLogFile);
  if (engine.logs.labelLogOn) LoadLog(engine, engine.logs.labelLog, kLabelLogFile);
}

void WriteLogs(Engine& engine) {
  if (engine.logs.fileLogOn) WriteLog(engine, engine.logs.fileLog, kFileLogFile);
  if (engine.logs.labelLogOn) WriteLog(engine, engine.logs.labelLog, kLabelLogFile);
}
