#pragma once
// The archive tool's work: choosing each entry's coding, writing archives,
// listing and extracting them.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/archive_format.h"

struct PackOptions {
  bool plain = false;      // the plain archive format (no coding)
  bool storeOnly = false;  // no coding even where it would be smaller (not for ".bmp" names)
  // Code a 24-bit BMP as SPB when its pixels survive, even if its header is
  // not the one written on extraction (the bytes then change).
  bool rewriteBmpHeaders = false;
};

// One entry's coded form.
struct PackedEntry {
  uint8_t kind = kArchiveStored;
  std::vector<uint8_t> payload;
};

// Codes the bytes of a file for an entry of that (archive) name: names ending
// in "jpg" are stored (the engine reads them uncompressed), names ending in
// "bmp" take SPB or LZSS, whichever is smaller, other files LZSS or stored.
// Every coding is decoded again and compared before it is chosen.
PackedEntry PackEntry(const std::string& name, const std::vector<uint8_t>& data, const PackOptions& options);

// The bytes an entry of the archive expands to (SPB entries as a BMP file).
// False, with error set, when the entry is damaged or of an unknown kind.
bool UnpackEntry(const ArchiveIndexEntry& entry, const std::vector<uint8_t>& stored,
                 std::vector<uint8_t>& data, std::string& error);

// The archive name of a file path relative to the folder being packed
// (UTF-8, '/' separators): CP932, '\' separators, ASCII letters lower-cased.
// False when a character has no CP932 form or the name is too long.
bool ArchiveNameOf(const std::string& relativeUtf8, std::string& name, std::string& error);
// The relative path (UTF-8, '/' separators) an entry name is extracted to;
// false when the name would leave the target folder.
bool ExtractPathOf(const std::string& name, std::string& relativeUtf8);

struct ToolResult {
  bool ok = true;
  std::string message;  // what went wrong, for the user
};

// Packs every file below folder into the archive.
ToolResult CreateArchive(const std::string& archivePath, const std::string& folder,
                         const PackOptions& options, std::string* report = nullptr);
// One line per entry: kind, stored length, expanded length, offset, name.
ToolResult ListArchive(const std::string& archivePath, bool plain, std::string& listing);
// Writes every entry below folder.
ToolResult ExtractArchive(const std::string& archivePath, bool plain, const std::string& folder);
