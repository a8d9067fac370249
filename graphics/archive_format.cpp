/*
 * Converts archive indexes between their file bytes and ArchiveIndex, and prepares names for
 * lookup. ReadArchiveIndexFile loads no more of a file than its entry count can need and passes
 * that to ParseArchiveIndex, which reports damage through headerRead and complete instead of a
 * return value. WriteArchiveIndex produces the layout the parser reads, so a change to one needs
 * the same change in the other.
 */
#include "graphics/archive_format.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/encoding.h"
#include "platform/regular_file.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// An upper bound that takes each name as 255 bytes plus its NUL. Two plain entries give 6 + 2 *
// (255 + 1 + 8) = 534 bytes.
size_t ArchiveIndexMaxBytes(uint32_t count, bool plain) {
  const size_t fields = plain ? 8 : 13;
  return kArchiveHeaderBytes + size_t(count) * (kArchiveMaxNameBytes + 1 + fields);
}

void ParseArchiveIndex(const uint8_t* bytes, size_t size, bool plain, ArchiveIndex& index) {
  index = ArchiveIndex{};
  if (size < kArchiveHeaderBytes) return;
  index.headerRead = true;
  index.count = uint16_t((bytes[0] << 8) | bytes[1]);
  index.dataBase = BigEndian32(bytes + 2);
  index.entries.reserve(index.count);
  size_t at = kArchiveHeaderBytes;
  const size_t fields = plain ? 8 : 13;
  for (uint32_t i = 0; i < index.count; ++i) {
    // at never passes size, so size - at cannot wrap. The limit of 256 bytes leaves room for the
    // NUL after a name of 255.
    const size_t limit = size - at < kArchiveMaxNameBytes + 1 ? size - at : kArchiveMaxNameBytes + 1;
    const void* nul = std::memchr(bytes + at, 0, limit);
    if (!nul) return;  // the name runs past the file or past 255 bytes
    const size_t nameLength = size_t(static_cast<const uint8_t*>(nul) - (bytes + at));
    // The NUL was found inside the remaining bytes, so this subtraction cannot wrap either.
    // Returning here keeps the entries already parsed and leaves complete false.
    if (size - at - nameLength - 1 < fields) return;
    ArchiveIndexEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(bytes + at), nameLength);
    const uint8_t* p = bytes + at + nameLength + 1;
    if (plain) {
      entry.offset = BigEndian32(p);
      entry.storedLength = entry.expandedLength = BigEndian32(p + 4);
    } else {
      entry.kind = p[0];
      entry.offset = BigEndian32(p + 1);
      entry.storedLength = BigEndian32(p + 5);
      entry.expandedLength = BigEndian32(p + 9);
    }
    index.entries.push_back(std::move(entry));
    at += nameLength + 1 + fields;
  }
  // Reached only when all the counted entries were read; a header with count 0 is complete too.
  index.complete = true;
}

void ReadArchiveIndexFile(const std::string& path, bool plain, ArchiveIndex& index) {
  index = ArchiveIndex{};
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileStream(path.c_str()));
  if (!file) return;
  uint8_t header[kArchiveHeaderBytes];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return;
  const uint32_t count = (uint32_t(header[0]) << 8) | header[1];
  size_t want = ArchiveIndexMaxBytes(count, plain);
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long fileSize = std::ftell(file.get());
    if (fileSize >= 0 && size_t(fileSize) < want) want = size_t(fileSize);
    if (std::fseek(file.get(), long(kArchiveHeaderBytes), SEEK_SET) != 0) return;
  }
  // Keeps the buffer large enough for the header copy below, even if the size found is smaller
  // than the header just read.
  if (want < kArchiveHeaderBytes) want = kArchiveHeaderBytes;
  std::vector<uint8_t> bytes(want);
  std::memcpy(bytes.data(), header, sizeof header);
  size_t got = kArchiveHeaderBytes;
  while (got < bytes.size()) {
    const size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file.get());
    if (n == 0) break;
    got += n;
  }
  // Passes got rather than the buffer size, so that the zero bytes left after a short read are not
  // parsed as entries.
  ParseArchiveIndex(bytes.data(), got, plain, index);
}

std::vector<uint8_t> WriteArchiveIndex(uint32_t dataBase, const std::vector<ArchiveIndexEntry>& entries,
                                       bool plain) {
  std::vector<uint8_t> out;
  // The count field has 16 bits, so entries may hold at most 65535 elements.
  out.push_back(uint8_t(entries.size() >> 8));
  out.push_back(uint8_t(entries.size()));
  PutBigEndian32(out, dataBase);
  for (const ArchiveIndexEntry& entry : entries) {
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.push_back(0);
    if (!plain) out.push_back(entry.kind);
    PutBigEndian32(out, entry.offset);
    PutBigEndian32(out, entry.storedLength);
    if (!plain) PutBigEndian32(out, entry.expandedLength);
  }
  return out;
}

std::string NormaliseArchiveName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '/')
      c = '\\';
    else if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  }
  return out;
}

std::string_view LastNameComponent(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Skips both bytes of a two-byte character, so that a second byte of 0x5C does not start a new
    // component. A lead byte at the very end has no partner and is handled as a single byte.
    if (IsSjisLead(c) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') start = i + 1;
  }
  return name.substr(start);
}

bool IsPlainFileName(std::string_view component) {
  return !component.empty() && component != "." && component != "..";
}
