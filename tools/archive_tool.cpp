/*
 * Turns files into archive entries and back, and does the work of creating, listing and
 * extracting. On creation each file gets an archive name, PackEntry picks its coding, and the
 * payloads are appended behind space kept for the index, which is filled in once the offsets are
 * known. Extraction reads the index first, then takes entries through UnpackEntry to an atomic
 * write. Names are CP932 in the archive and UTF-8 in paths and messages, so ArchiveNameOf converts
 * one way and ExtractPathOf the other. Creation stops at the first failure, while extraction notes
 * a bad entry and goes on.
 */
#include "tools/archive_tool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "graphics/archive_picture.h"
#include "graphics/bmp.h"
#include "graphics/lzss.h"
#include "graphics/spb.h"
#include "platform/atomic_file.h"
#include "platform/encoding.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace fs = std::filesystem;

namespace {

// Only the name is lowered, so tail must be given in lower case. The callers pass it without a
// dot, so "A.JPG" and "xjpg" both match "jpg".
bool EndsWithLower(const std::string& name, const char* tail) {
  const size_t n = std::strlen(tail);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// An empty file is a success with empty data, since the read is skipped at size 0. After a failed
// read data can hold zeros or part of the file, so it counts only on true.
bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& data) {
  data.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  data.resize(size_t(size));
  if (size && !in.read(reinterpret_cast<char*>(data.data()), size)) return false;
  return true;
}

const char* KindName(uint8_t kind) {
  switch (kind) {
    case kArchiveStored:
      return "stored";
    case kArchiveSpb:
      return "spb";
    case kArchiveLzss:
      return "lzss";
    default:
      return nullptr;
  }
}

// The SPB form of a BMP file, when the picture decodes back to the same file
// (or, when headers may be rewritten, to the same pixels).
bool SpbCandidate(const std::vector<uint8_t>& data, const PackOptions& options, std::vector<uint8_t>& spb) {
  DibBitmap picture;
  if (!LoadBmpMemory(picture, data.data(), data.size()) || picture.bitCount != 24) return false;
  if (picture.infoHeader.compression != 0) return false;
  spb = EncodeSpb(picture);
  if (spb.empty()) return false;
  DibBitmap back;
  if (!DecodeSpb(spb.data(), spb.size(), back)) return false;
  // Rows compare with their padding: SPB pictures come back with zero padding.
  if (back.width != picture.width || back.height != picture.height || back.pixels != picture.pixels)
    return false;
  // Extraction writes the decoded picture as a BMP file; unless headers may be
  // rewritten, that must be the file that was packed.
  std::vector<uint8_t> extracted;
  return options.rewriteBmpHeaders || (SaveBmpMemory(back, extracted) && extracted == data);
}

// Codes the data and expands it into a buffer of the original size. Both the number of bytes
// produced and the bytes themselves must agree, so a coding that does not read back is not chosen.
bool LzssCandidate(const std::vector<uint8_t>& data, std::vector<uint8_t>& lzss) {
  lzss = CompressLzss(data.data(), data.size());
  std::vector<uint8_t> back(data.size());
  return ExpandLzssToMemory(lzss.data(), lzss.size(), back.data(), back.size()) == data.size() &&
         back == data;
}

}  // namespace

PackedEntry PackEntry(const std::string& name, const std::vector<uint8_t>& data, const PackOptions& options) {
  PackedEntry packed;
  packed.payload = data;
  if (options.plain || EndsWithLower(name, "jpg")) return packed;
  const bool picture = EndsWithLower(name, "bmp");
  if (!picture && options.storeOnly) return packed;

  std::vector<uint8_t> lzss, spb;
  const bool haveLzss = LzssCandidate(data, lzss);
  const bool haveSpb = picture && SpbCandidate(data, options, spb);
  // Equal sizes go to SPB: with 500 bytes each, SPB is taken. Without a usable SPB form, LZSS is
  // taken for a picture even when it is longer than the file, whereas another file of 500 bytes
  // needs an LZSS form of 499 or fewer.
  if (haveSpb && (!haveLzss || spb.size() <= lzss.size())) {
    packed.kind = kArchiveSpb;
    packed.payload = std::move(spb);
  } else if (haveLzss && (picture || lzss.size() < data.size())) {
    // A picture entry must be coded: the engine refuses stored BMP entries.
    packed.kind = kArchiveLzss;
    packed.payload = std::move(lzss);
  }
  return packed;
}

bool UnpackEntry(const ArchiveIndexEntry& entry, const std::vector<uint8_t>& stored,
                 std::vector<uint8_t>& data, std::string& error) {
  data.clear();
  switch (entry.kind) {
    case kArchiveStored:
      // Bytes beyond expandedLength are dropped; fewer are an error, because the copy below would
      // run past the end of stored.
      if (entry.expandedLength > stored.size()) {
        error = "stored entry is shorter than its length";
        return false;
      }
      data.assign(stored.begin(), stored.begin() + entry.expandedLength);
      return true;
    case kArchiveLzss: {
      // Checked before the resize, so a damaged length cannot ask for gigabytes that the stream
      // could never fill.
      if (entry.expandedLength > LzssMaxExpandedLength(stored.size())) {
        error = "expanded length is larger than the stream can give";
        return false;
      }
      data.resize(entry.expandedLength);
      const size_t produced = ExpandLzssToMemory(stored.data(), stored.size(), data.data(), data.size());
      if (produced != data.size()) {
        error = "LZSS stream ends after " + std::to_string(produced) + " of " + std::to_string(data.size()) +
                " bytes";
        data.clear();
        return false;
      }
      return true;
    }
    case kArchiveSpb: {
      DibBitmap picture;
      if (!DecodeSpb(stored.data(), stored.size(), picture)) {
        error = "SPB picture is damaged or truncated";
        return false;
      }
      // The size comes from the picture, not from expandedLength: CreateArchive records the length
      // of the packed file there, which can differ from the BMP written here when headers were
      // rewritten.
      SaveBmpMemory(picture, data);
      return true;
    }
    default:
      error = "unknown compression kind " + std::to_string(entry.kind);
      return false;
  }
}

// Converts one path part at a time, skipping empty ones as in "a//b", and joins the parts with a
// backslash.
bool ArchiveNameOf(const std::string& relativeUtf8, std::string& name, std::string& error) {
  name.clear();
  size_t start = 0;
  while (start <= relativeUtf8.size()) {
    size_t end = relativeUtf8.find('/', start);
    if (end == std::string::npos) end = relativeUtf8.size();
    const std::string part = relativeUtf8.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const std::string cp932 = Utf8ToCp932(part);
    // Converting back and comparing finds characters CP932 cannot hold, as a replaced or dropped
    // one would not return as the same text.
    if (Cp932ToUtf8(cp932) != part) {
      error = "the name " + relativeUtf8 + " has characters without a Shift-JIS form";
      return false;
    }
    if (!name.empty()) name += '\\';
    name += cp932;
  }
  name = NormaliseArchiveName(name);
  if (name.empty() || name.size() > kArchiveMaxNameBytes) {
    error = "the name " + relativeUtf8 + " is empty or longer than 255 bytes in Shift-JIS";
    return false;
  }
  return true;
}

// Splits at separators and hands each part to flush, which checks it before adding it to the path;
// one refused part refuses the whole name. relativeUtf8 may then hold the parts before it, so it
// counts only on true.
bool ExtractPathOf(const std::string& name, std::string& relativeUtf8) {
  relativeUtf8.clear();
  std::string part;
  auto flush = [&]() {
    if (!IsPlainFileName(part)) return false;
    if (!relativeUtf8.empty()) relativeUtf8 += '/';
    relativeUtf8 += Cp932ToUtf8(part);
    part.clear();
    return true;
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // The second byte of a Shift-JIS pair can be 0x5C, the backslash code, as in 0x83 0x5C. Taking
    // both bytes together keeps such a character from being split as a separator. A lead byte at
    // the very end stands alone.
    if (IsSjisLead(c) && i + 1 < name.size()) {
      part += name[i];
      part += name[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
      continue;
    }
    part += char(c);
  }
  return flush();
}

ToolResult CreateArchive(const std::string& archivePath, const std::string& folder,
                         const PackOptions& options, std::string* report) {
  ToolResult result;
  auto fail = [&](std::string message) {
    result.ok = false;
    result.message = std::move(message);
    return result;
  };
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail("not a folder: " + folder);
  // Made absolute and canonical like each path in the loop below, so that different spellings of
  // one path still match. weakly_canonical also accepts a target that does not exist yet.
  const fs::path target = fs::weakly_canonical(fs::absolute(archivePath, ec), ec);

  struct Source {
    std::string name;
    fs::path path;
  };
  std::vector<Source> sources;
  std::set<std::string> seen;
  for (fs::recursive_directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path path = it->path();
    std::error_code same;
    if (fs::weakly_canonical(fs::absolute(path), same) == target) continue;  // the archive being written
    const std::string relative = fs::relative(path, folder, ec).generic_string();
    std::string name, error;
    if (!ArchiveNameOf(relative, name, error)) return fail(error);
    // Lower-casing can merge names: on a case-sensitive disk "A.bmp" and "a.bmp" both become
    // "a.bmp", and extraction would give back only the first.
    if (!seen.insert(name).second) return fail("two files have the archive name " + Cp932ToUtf8(name));
    sources.push_back({name, path});
  }
  // An iterator error ends the loop early; without this check a partly read folder would be packed
  // as if complete.
  if (ec) return fail("cannot read the folder " + folder + ": " + ec.message());
  if (sources.size() > 65535) return fail("more than 65535 files");
  // Directory order is unspecified, so sorting by name makes the entry order depend on the names
  // alone.
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.name < b.name; });

  std::vector<ArchiveIndexEntry> entries(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) entries[i].name = sources[i].name;
  // Only the size is used here, before offsets and lengths are known. It must equal the size of
  // the real index written at the end, which would otherwise overrun the first payload or leave a
  // gap.
  const uint64_t dataBase = WriteArchiveIndex(0, entries, options.plain).size();

  // The index is written last, over zeros that keep its place.
  AtomicFile out;
  auto abandon = [&](std::string message) {
    AbandonAtomicFile(out);
    return fail(std::move(message));
  };
  auto cannotWrite = [&]() {
    // The message is built before abandon runs, so out.result is read before AbandonAtomicFile
    // gets hold of out.
    return abandon("cannot write " + archivePath + ": " + DescribeAtomicWriteFailure(out.result));
  };
  if (!OpenAtomicFile(out, archivePath)) return cannotWrite();
  const std::vector<uint8_t> zeros(size_t(dataBase), 0);
  if (!AppendToAtomicFile(out, zeros.data(), zeros.size())) return cannotWrite();

  uint64_t offset = 0;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!ReadWholeFile(sources[i].path, data)) return abandon("cannot read " + sources[i].path.string());
    if (data.size() > UINT32_MAX) return abandon("larger than 4 GiB: " + sources[i].path.string());
    PackedEntry packed = PackEntry(sources[i].name, data, options);
    // Both sums are done in 64 bits, so they cannot wrap before the comparison. The first also
    // keeps the next entry's offset within 32 bits.
    if (offset + packed.payload.size() > UINT32_MAX || dataBase + offset > UINT32_MAX)
      return abandon("the archive would pass 4 GiB");
    ArchiveIndexEntry& entry = entries[i];
    entry.kind = packed.kind;
    // Offsets count from dataBase, not from the start of the file: with dataBase 1000 and a first
    // payload of 300 bytes, the second entry gets offset 300 and lies at 1300.
    entry.offset = uint32_t(offset);
    entry.storedLength = uint32_t(packed.payload.size());
    entry.expandedLength = uint32_t(data.size());
    if (!AppendToAtomicFile(out, packed.payload.data(), packed.payload.size())) return cannotWrite();
    offset += packed.payload.size();
    if (report) {
      char line[64];
      std::snprintf(line, sizeof line, "%-6s %10u %10u  ", KindName(entry.kind), entry.storedLength,
                    entry.expandedLength);
      *report += line + Cp932ToUtf8(entry.name) + "\n";
    }
  }
  const std::vector<uint8_t> index = WriteArchiveIndex(uint32_t(dataBase), entries, options.plain);
  if (!WriteAtomicFileAt(out, 0, index.data(), index.size())) return cannotWrite();
  if (!CommitAtomicFile(out)) return cannotWrite();
  return result;
}

ToolResult ListArchive(const std::string& archivePath, bool plain, std::string& listing) {
  ToolResult result;
  ArchiveIndex index;
  ReadArchiveIndexFile(archivePath, plain, index);
  if (!index.headerRead) return {false, "cannot read the archive " + archivePath};
  std::error_code ec;
  const uint64_t fileSize = fs::file_size(archivePath, ec);
  for (const ArchiveIndexEntry& entry : index.entries) {
    const uint64_t at = uint64_t(index.dataBase) + entry.offset;
    const char* kind = KindName(entry.kind);
    char line[96];
    std::snprintf(line, sizeof line, "%-6s %10u %10u %10llu  ", kind ? kind : "?", entry.storedLength,
                  entry.expandedLength, static_cast<unsigned long long>(at));
    listing += line + Cp932ToUtf8(entry.name);
    if (at + entry.storedLength > fileSize) listing += "  (data past the end of the file)";
    listing += '\n';
  }
  // The entries that were read stay in listing, so the caller can show them beside the error.
  if (!index.complete) {
    result.ok = false;
    result.message = "the index ends after " + std::to_string(index.entries.size()) + " of " +
                     std::to_string(index.count) + " entries";
  }
  return result;
}

ToolResult ExtractArchive(const std::string& archivePath, bool plain, const std::string& folder) {
  ToolResult result;
  ArchiveIndex index;
  ReadArchiveIndexFile(archivePath, plain, index);
  if (!index.headerRead) return {false, "cannot read the archive " + archivePath};
  auto problem = [&](const std::string& message) {
    result.ok = false;
    if (!result.message.empty()) result.message += '\n';
    result.message += message;
  };
  if (!index.complete)
    problem("the index ends after " + std::to_string(index.entries.size()) + " of " +
            std::to_string(index.count) + " entries");
  std::set<std::string> done;
  std::vector<uint8_t> stored, data;
  bool wroteAny = false;
  for (const ArchiveIndexEntry& entry : index.entries) {
    const std::string shown = Cp932ToUtf8(entry.name);
    // The name is recorded before extraction is tried, so when the first entry is damaged a later
    // one of the same name is not used in its place.
    if (!done.insert(entry.name).second) continue;  // the engine only ever finds the first
    std::string relative, error;
    if (!ExtractPathOf(entry.name, relative)) {
      problem(shown + ": the name would leave the target folder; skipped");
      continue;
    }
    const uint64_t at = uint64_t(index.dataBase) + entry.offset;
    // A stored entry is read by expandedLength, the length UnpackEntry copies, so its storedLength
    // plays no part here.
    const uint64_t length = entry.kind == kArchiveStored ? entry.expandedLength : entry.storedLength;
    if (!ReadFileBytes(archivePath, at, length, stored)) {
      problem(shown + ": the data lies past the end of the archive");
      continue;
    }
    if (!UnpackEntry(entry, stored, data, error)) {
      problem(shown + ": " + error);
      continue;
    }
    const fs::path path = fs::path(folder) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // One sync at the end stands for a sync of every file.
    const AtomicWriteResult written =
        WriteFileAtomically(path.string(), data.data(), data.size(), kWithoutSync);
    if (!written) problem("cannot write " + path.string() + ": " + DescribeAtomicWriteFailure(written));
    wroteAny = true;
  }
  // If no entry got as far as the write, the folder may not even exist, so the sync is left out.
  if (wroteAny && !SyncFileSystemOf(folder)) problem("cannot sync the files below " + folder + " to disk");
  return result;
}
