#pragma once
// The index of the engine's archives and of the plain archives: a big-endian
// header (2-byte entry count, 4-byte data base) and the entries back to back.
// An archive entry is a NUL-terminated name (at most 255 bytes), a 1-byte
// compression kind and three 4-byte numbers: offset from the data base, stored
// length, expanded length. A plain entry has no kind and one length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ArchiveKind : uint8_t { kArchiveStored = 0, kArchiveSpb = 1, kArchiveLzss = 2 };

constexpr size_t kArchiveHeaderBytes = 6;
constexpr size_t kArchiveMaxNameBytes = 255;

struct ArchiveIndexEntry {
  std::string name;               // as stored: lower-case ASCII, '\' separators
  uint8_t kind = kArchiveStored;  // always stored in a plain archive
  uint32_t offset = 0;            // relative to the data base
  uint32_t storedLength = 0;
  uint32_t expandedLength = 0;  // equal to the stored length in a plain archive
};

struct ArchiveIndex {
  bool headerRead = false;  // false: not even the header could be read
  bool complete = false;    // false: an entry could not be read; entries holds those before it
  uint16_t count = 0;       // entry count in the header
  uint32_t dataBase = 0;
  std::vector<ArchiveIndexEntry> entries;
};

// The bytes an index of count entries can take at most, header included.
size_t ArchiveIndexMaxBytes(uint32_t count, bool plain);
// Parses an index from the first size bytes of an archive.
void ParseArchiveIndex(const uint8_t* bytes, size_t size, bool plain, ArchiveIndex& index);
// Reads and parses the index of the archive file at path.
void ReadArchiveIndexFile(const std::string& path, bool plain, ArchiveIndex& index);
// Serialises an index; entries must have names of 1-255 bytes without NUL.
std::vector<uint8_t> WriteArchiveIndex(uint32_t dataBase, const std::vector<ArchiveIndexEntry>& entries,
                                       bool plain);

// A name as archives store it: '/' becomes '\', ASCII capitals become small
// letters (every byte, also the second bytes of two-byte characters).
std::string NormaliseArchiveName(std::string_view name);

// The part of a Shift-JIS name after its last '\' or '/' (a 0x5C that is the
// second byte of a two-byte character is not a separator).
std::string_view LastNameComponent(std::string_view name);
// True for a name component that may be a file name in a folder: not empty,
// not "." or "..".
bool IsPlainFileName(std::string_view component);
