#include "graphics/bmp.h"

#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Sequential readers over a file and over a block of memory.
struct FileReader {
  std::FILE* file;
  size_t size;
  size_t at = 0;
  bool read(uint8_t* to, size_t n) {
    if (n > size - at || (n && std::fread(to, 1, n, file) != n)) return false;
    at += n;
    return true;
  }
  size_t remaining() const { return size - at; }
};
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool read(uint8_t* to, size_t n) {
    if (n > size - at) return false;
    if (n) std::memcpy(to, data + at, n);
    at += n;
    return true;
  }
  size_t remaining() const { return size - at; }
};

// The file header, the info header, the palette straight after it (as many
// entries as the colours-used field says, or the full count when that is 0),
// then, for uncompressed pictures, the pixels straight after the palette. The
// data offset of the file header is not used.
template <typename Reader>
bool ReadBmp(DibBitmap& b, Reader& in) {
  uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
  if (!in.read(head, sizeof head)) return false;
  BitmapFileHeader& f = b.fileHeader;
  f.type = Le16(head);
  f.size = Le32(head + 2);
  f.reserved1 = Le16(head + 6);
  f.reserved2 = Le16(head + 8);
  f.offBits = Le32(head + 10);
  const uint8_t* h = head + kFileHeaderBytes;
  BitmapInfoHeader& i = b.infoHeader;
  i.size = Le32(h);
  i.width = static_cast<int32_t>(Le32(h + 4));
  i.height = static_cast<int32_t>(Le32(h + 8));
  i.planes = Le16(h + 12);
  i.bitCount = Le16(h + 14);
  i.compression = Le32(h + 16);
  i.sizeImage = Le32(h + 20);
  i.xPelsPerMeter = static_cast<int32_t>(Le32(h + 24));
  i.yPelsPerMeter = static_cast<int32_t>(Le32(h + 28));
  i.clrUsed = Le32(h + 32);
  i.clrImportant = Le32(h + 36);

  const int32_t paletteCount = PaletteCountFor(i.bitCount);
  if (paletteCount < 0) return false;
  // More entries than the bit count can address would not fit the palette.
  if (paletteCount > 0 && i.clrUsed > static_cast<uint32_t>(paletteCount)) return false;
  const size_t entries = paletteCount == 0 ? 0 : i.clrUsed ? i.clrUsed : static_cast<size_t>(paletteCount);
  // Refuse a picture whose data cannot all be there before allocating it.
  if (i.width > 0 && i.height > 0) {
    const uint64_t stride = ((uint64_t(i.width) * i.bitCount + 31) / 32) * 4;
    const uint64_t needed = 4 * entries + (i.compression == 0 ? stride * uint64_t(i.height) : 0);
    if (needed > in.remaining()) return false;
  }
  if (!AllocateDibBitmap(b)) return false;
  if (entries && !in.read(PaletteOf(b), 4 * entries)) return false;
  if (i.compression == 0 && !in.read(b.pixels.data(), b.pixels.size())) return false;
  return true;
}

}  // namespace

bool LoadBmpFile(DibBitmap& bitmap, const std::string& path) {
  FreeDibBitmap(bitmap);
  // Only a regular file is opened, and without waiting on a FIFO.
  std::FILE* file = OpenRegularFileStream(path);
  if (!file) return false;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  FileReader reader{file, static_cast<size_t>(size)};
  const bool ok = ReadBmp(bitmap, reader);
  std::fclose(file);
  if (!ok) FreeDibBitmap(bitmap);
  return ok;
}

bool LoadBmpMemory(DibBitmap& bitmap, const uint8_t* data, size_t size) {
  FreeDibBitmap(bitmap);
  if (!data) return false;
  MemoryReader reader{data, size};
  const bool ok = ReadBmp(bitmap, reader);
  if (!ok) FreeDibBitmap(bitmap);
  return ok;
}

namespace {

// The file header, info header and palette of the file SaveBmpFile writes.
// Palette pictures carry the entries their header counts (all of them when
// that is 0); offset and size count the palette actually written.
bool BmpHeader(const DibBitmap& b, std::vector<uint8_t>& out) {
  out.clear();
  if (!HasPicture(b) || b.pixels.size() != static_cast<size_t>(b.imageBytes)) return false;
  const uint32_t count = static_cast<uint32_t>(b.paletteCount > 0 ? b.paletteCount : 0);
  const uint32_t used = b.infoHeader.clrUsed;
  const bool usedFits = count > 0 && used > 0 && used <= count;
  const uint32_t entries = usedFits ? used : count;
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + 4 * entries;
  out.assign(offset, 0);
  uint8_t* head = out.data();
  head[0] = 'B';
  head[1] = 'M';
  PutLe32(head + 2, offset + static_cast<uint32_t>(b.imageBytes));
  PutLe32(head + 10, offset);
  uint8_t* h = head + kFileHeaderBytes;
  PutLe32(h, 40);
  PutLe32(h + 4, static_cast<uint32_t>(b.width));
  PutLe32(h + 8, static_cast<uint32_t>(b.height));
  PutLe16(h + 12, 1);
  PutLe16(h + 14, static_cast<uint32_t>(b.bitCount));
  PutLe32(h + 24, static_cast<uint32_t>(b.infoHeader.xPelsPerMeter));
  PutLe32(h + 28, static_cast<uint32_t>(b.infoHeader.yPelsPerMeter));
  PutLe32(h + 32, usedFits ? used : 0);
  if (entries) std::memcpy(head + kFileHeaderBytes + kInfoHeaderBytes, PaletteOf(b), 4 * entries);
  return true;
}

}  // namespace

bool SaveBmpMemory(const DibBitmap& bitmap, std::vector<uint8_t>& out) {
  if (!BmpHeader(bitmap, out)) return false;
  out.insert(out.end(), bitmap.pixels.begin(), bitmap.pixels.end());
  return true;
}

bool SaveBmpFile(const DibBitmap& b, const std::string& path, const AtomicWriteOptions& options) {
  std::vector<uint8_t> head;
  if (!BmpHeader(b, head)) return false;
  AtomicFile file;
  if (!OpenAtomicFile(file, path, options)) return false;
  AppendToAtomicFile(file, head.data(), head.size());
  AppendToAtomicFile(file, b.pixels.data(), b.pixels.size());
  return CommitAtomicFile(file).ok();
}
