// Reading and writing the little-endian integers and C strings of the
// persistent files.
#include "persist/persist_bytes.h"

#include "platform/regular_file.h"

int32_t ReadInt32(ByteReader& reader) {
  if (reader.bytes.size() - reader.at < 4) {
    reader.at = reader.bytes.size();
    return 0;
  }
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(reader.bytes[reader.at + i]);
  reader.at += 4;
  return static_cast<int32_t>(value);
}

std::string_view ReadCString(ByteReader& reader) {
  const std::string_view rest = reader.bytes.substr(reader.at);
  const size_t end = rest.find('\0');
  if (end == std::string_view::npos) {
    reader.at = reader.bytes.size();
    return rest;
  }
  reader.at += end + 1;
  return rest.substr(0, end);
}

void AppendInt32(std::string& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void AppendCString(std::string& out, std::string_view text) {
  out.append(text.substr(0, text.find('\0')));
  out.push_back('\0');
}

bool ReadFileHead(const std::string& path, size_t maxBytes, std::string& bytes) {
  // The safe reader: a FIFO, a device or a folder under the file's name is
  // not read (and never waited on) but taken as a file that cannot be opened.
  return ReadRegularFilePrefix(path, maxBytes, bytes) == FileRead::Ok;
}
