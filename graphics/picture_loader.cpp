/*
 * Turns an image tag into a ready surface: the tag is parsed, its options are set on the surface,
 * the file is found and decoded, and any transparency is joined on as a mask. A loose file wins
 * over an archive entry, and a resource extracted to a temporary file comes last. The decoders
 * report failure by leaving the bitmap without a picture, so LoadPicture judges the outcome by the
 * surface and not by their return values. LoadPictureJpegRetry wraps it with a second attempt and
 * is also used for mask files, so a load can nest inside another. The flags in
 * engine.pictureLoadSettings decide whether a missing file is an error, a placeholder or silently
 * nothing.
 */
#include "graphics/picture_loader.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/archive_picture.h"
#include "graphics/archives.h"
#include "graphics/bmp.h"
#include "graphics/image_tag.h"
#include "graphics/jpeg_decode.h"
#include "graphics/picture_plugin_abi.h"
#include "graphics/plugin_libraries.h"
#include "graphics/png_decode.h"
#include "graphics/text_picture.h"
#include "persist/logs.h"
#include "platform/ascii.h"
#include "platform/file_resolver.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = Lower(c);
  return out;
}

// The extension after the last '.', lower-cased; empty without a '.'.
std::string ExtensionOf(std::string_view name) {
  // Only the last '.' counts: "a.b.PNG" gives "png".
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : LowerAscii(name.substr(dot + 1));
}

// The first argument must be lower-cased already. The length test comes first because the unsigned
// subtraction would wrap for a name shorter than the tail.
bool EndsWith(std::string_view lowered, std::string_view tail) {
  return lowered.size() >= tail.size() && lowered.substr(lowered.size() - tail.size()) == tail;
}

// The file on disk that the name stands for, or "".
std::string DiskFile(Engine& engine, std::string_view name) {
  if (name.empty()) return {};
  std::string path = ResolveGameFile(engine.life.gameFolder, name);
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return {};
  return path;
}

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& out) {
  return ReadRegularFile(path, kPictureFileLimit, out) == FileRead::Ok;
}

// A file extracted into the temporary folder, deleted when the load ends
// (also when it ends with an error).
struct TemporaryFile {
  // Empty means there is nothing to delete. Copying is ruled out because two owners would delete
  // the same file.
  std::string path;
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ec;
    // The error_code form is used so that a failed removal cannot throw out of the destructor.
    if (!path.empty()) fs::remove(path, ec);
  }
};

void MakePlaceholder(Surface& surface) { CreateDibBitmap(surface.bitmap, 2, 2, 24); }

[[noreturn]] void CannotOpen(Engine& engine, std::string_view name) {
  ScriptFailWith(engine, "ロードエラー", "ファイル%sを開けません。", name);
}

// Decodes the file by the extension; false when no decoder takes it. A PNG
// with transparency leaves its alpha plane in alpha.
bool DecodeByExtension(Engine& engine, const std::string& extension, const std::string& path, DibBitmap& bitmap,
                       std::vector<uint8_t>& alpha) {
  // True means that a decoder was chosen, not that it succeeded: the loaders' results are dropped
  // here, and a failed decode shows as a bitmap without a picture.
  if (extension == "png") {
    LoadPngFile(path, bitmap, alpha);
    return true;
  }
  if (extension == "jpg" || extension == "jpeg") {
    LoadJpegFile(path, bitmap);
    return true;
  }
  if (extension == "spb") {
    DecodeSpbFile(path, bitmap);
    return true;
  }
  if (extension == "bmp") {
    LoadBmpFile(bitmap, path);
    return true;
  }
  // The first matching entry wins, and the extensions handled above never reach the plug-ins. For
  // "x.dll|gif" the bar is at 5, so "gif" is compared with the extension and "x.dll" names the
  // library.
  for (const std::string& entry : engine.pictureLoadSettings.plugins) {
    const size_t bar = entry.find('|');
    if (bar == std::string::npos || std::string_view(entry).substr(bar + 1) != extension) continue;
    LoadPluginPicture(engine, std::string_view(entry).substr(0, bar), path, bitmap);
    return true;
  }
  return false;
}

// The mask file of ':m' joined to the picture: twice its width, the mask's
// top-left part in the right half, one alpha cell.
void JoinMask(Engine& engine, Surface& surface, std::string_view maskName) {
  if (surface.cellCount > 1)
    ScriptFail(engine, "エラー", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  // The mask name is loaded as a tag of its own, before the picture is checked, so a missing mask
  // is reported even when the picture itself did not load.
  Surface mask;
  LoadPictureJpegRetry(engine, mask, maskName);
  if (!HasPicture(surface)) return;
  const int32_t width = DisplayWidth(surface), height = DisplayHeight(surface);
  Surface joined;
  // The width is doubled in 64 bits for the test, since 2 * width could overflow int32_t. A
  // picture 400 wide gives a bitmap 800 wide with the mask starting at x = 400.
  if (int64_t(width) * 2 > INT32_MAX || !CreateDibBitmap(joined.bitmap, 2 * width, height, 24)) {
    FreeDibBitmap(surface.bitmap);  // too large to join: no picture
    return;
  }
  CopyRect(surface, 0, 0, joined, 0, 0, width, height);
  CopyRect(mask, 0, 0, joined, width, 0, width, height);
  surface.bitmap = std::move(joined.bitmap);
  surface.cellCount = 1;
  // Replaces whatever mode the tag or the default gave, as the bitmap now has the
  // colours-beside-mask layout.
  surface.mode = kModeAlpha;
}

// A PNG's own alpha turned into the engine's alpha picture: each cell
// becomes the cell's colours beside its mask (255 - alpha in all three
// bytes), so that it is drawn exactly as a BMP with that mask would be. The
// tag's copy mode draws the colours opaque, and a mask file (':m') brings
// its own mask; both leave the alpha unused.
void ApplyOwnAlpha(Surface& surface, const ImageTag& tag, const std::vector<uint8_t>& alpha) {
  if (alpha.empty() || !HasPicture(surface) || tag.hasMask || (tag.modeGiven && tag.mode == kModeCopy)) return;
  const DibBitmap& colours = surface.bitmap;
  const int32_t cells = std::max(surface.cellCount, 1), width = colours.width, height = colours.height;
  // The loops below index alpha by the bitmap's width and height, so a plane of any other size is
  // ignored and the colours stay as they are.
  if (alpha.size() != size_t(width) * size_t(height)) return;
  // Rounded down, so columns left over after the last whole cell are dropped. A picture 200 wide
  // with 2 cells has cells of 100 and becomes 400 wide: colours at 0 and 200, their masks at 100
  // and 300.
  const int32_t cellWidth = width / cells;
  DibBitmap joined;
  if (int64_t(cellWidth) * cells * 2 > INT32_MAX || !CreateDibBitmap(joined, 2 * cellWidth * cells, height, 24)) {
    FreeDibBitmap(surface.bitmap);  // too large to join: no picture
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = RowOf(colours, y);
    const uint8_t* a = alpha.data() + size_t(y) * width;
    uint8_t* dst = RowOf(joined, y);
    for (int32_t c = 0; c < cells; ++c) {
      uint8_t* left = dst + size_t(3) * 2 * cellWidth * c;
      uint8_t* right = left + size_t(3) * cellWidth;
      std::memcpy(left, src + size_t(3) * cellWidth * c, size_t(3) * cellWidth);
      for (int32_t x = 0; x < cellWidth; ++x) {
        // The mask runs opposite to alpha: opaque 255 becomes 0, and fully transparent 0 becomes
        // 255.
        const uint8_t mask = uint8_t(255 - a[cellWidth * c + x]);
        right[3 * x] = right[3 * x + 1] = right[3 * x + 2] = mask;
      }
    }
  }
  surface.bitmap = std::move(joined);
  surface.mode = kModeAlpha;
}

// Frees the picture and restores the attributes a new load starts from.
void ResetForLoad(Surface& surface) {
  FreeSurface(surface);
  surface.stepTime = 0;
  surface.stepDirection = 1;
  surface.cellCount = 1;
  surface.opacity = -1;
  surface.mode = kModeCopy;
  surface.cell = 0;
  surface.stepInterval = 0;
  surface.loopMode = kLoopWrap;
  surface.cellDurations.clear();
}

// Overrides only what the tag names, so it has to run after ResetForLoad and after the default
// mode is set. The cell durations are moved out of the tag, which must not be used for them
// afterwards.
void ApplyTag(Engine& engine, Surface& surface, ImageTag& tag) {
  if (tag.modeGiven) surface.mode = tag.mode;
  if (tag.keyColourGiven) {
    surface.keyRed = tag.keyRed;
    surface.keyGreen = tag.keyGreen;
    surface.keyBlue = tag.keyBlue;
  }
  if (tag.keyIndexGiven) surface.keyIndex = tag.keyIndex;
  if (tag.stepTimeSet) surface.stepTime = engine.platform.now();
  if (tag.hasCells) {
    surface.cellCount = tag.cellCount;
    surface.stepInterval = tag.stepInterval;
    surface.loopMode = tag.loopMode;
    surface.cellDurations = std::move(tag.cellDurations);
  }
}

// A placeholder that could not be created still counts as None.
PictureLoad ResultOf(const Surface& surface, bool placeholder) {
  if (!HasPicture(surface)) return PictureLoad::None;
  return placeholder ? PictureLoad::Placeholder : PictureLoad::Loaded;
}

}  // namespace

// The old flag is read before it is set, so nested scopes each put back the value they found and
// the outer one stays in force.
OptionalPictures::OptionalPictures(Engine& e) : engine(e), previous(e.pictureLoadSettings.optionalPicture) {
  e.pictureLoadSettings.optionalPicture = true;
}

OptionalPictures::~OptionalPictures() { engine.pictureLoadSettings.optionalPicture = previous; }

void ResetPictureLoadRestartDefaults(PictureLoadSettings& settings) {
  settings.plugins.clear();
  settings.defaultMode = kModeLeftUp;
}

// The bitmap is freed first so that an early return cannot leave the previous picture in it.
// Depths other than 24 and 8 bits are refused.
bool DecodeJpegPicture(const uint8_t* data, size_t size, DibBitmap& bitmap) {
  FreeDibBitmap(bitmap);
  JpegPicture jpeg;
  if (!data || !DecodeJpeg(data, size, jpeg)) return false;
  if (jpeg.bitsPerPixel != 24 && jpeg.bitsPerPixel != 8) return false;
  if (!CreateDibBitmap(bitmap, jpeg.width, jpeg.height, jpeg.bitsPerPixel)) return false;
  // The pixel buffer is taken over whole rather than copied row by row, so its stride and size
  // must match the bitmap exactly, or later row accesses would miss the data.
  if (bitmap.stride != jpeg.stride || bitmap.pixels.size() != jpeg.pixels.size()) {
    FreeDibBitmap(bitmap);
    return false;
  }
  bitmap.pixels = std::move(jpeg.pixels);
  // Only the 8-bit case has a palette to fill. Entry i is the grey of level i, so 128 becomes the
  // bytes 128, 128, 128, 0.
  if (uint8_t* palette = PaletteOf(bitmap))
    for (int i = 0; i < bitmap.paletteCount; ++i) {
      palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = uint8_t(i);
      palette[4 * i + 3] = 0;
    }
  return true;
}

bool DecodePngPicture(const uint8_t* data, size_t size, DibBitmap& bitmap, std::vector<uint8_t>& alpha) {
  FreeDibBitmap(bitmap);
  alpha.clear();
  PngPicture png;
  if (!DecodePng(data, size, png)) return false;
  if (!CreateDibBitmap(bitmap, png.width, png.height, 24)) return false;
  if (bitmap.stride != png.stride || bitmap.pixels.size() != png.pixels.size()) {
    FreeDibBitmap(bitmap);
    return false;
  }
  // Colours and alpha are handed over only after every check has passed, so a failed decode leaves
  // both outputs empty.
  bitmap.pixels = std::move(png.pixels);
  alpha = std::move(png.alpha);
  return true;
}

// Both outputs are cleared before reading, so an unreadable file does not leave an earlier picture
// or alpha plane behind.
bool LoadPngFile(const std::string& path, DibBitmap& bitmap, std::vector<uint8_t>& alpha) {
  FreeDibBitmap(bitmap);
  alpha.clear();
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(path, bytes)) return false;
  return DecodePngPicture(bytes.data(), bytes.size(), bitmap, alpha);
}

bool LoadJpegFile(const std::string& path, DibBitmap& bitmap) {
  FreeDibBitmap(bitmap);
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(path, bytes)) return false;
  return DecodeJpegPicture(bytes.data(), bytes.size(), bitmap);
}

bool LoadPluginPicture(Engine& engine, std::string_view library, const std::string& path, DibBitmap& bitmap) {
  FreeDibBitmap(bitmap);
  const SharedLibrary* loaded = PluginLibrary(engine, library);
  if (!loaded) return false;
  auto getPicture = reinterpret_cast<OrvnGetPicture>(SharedLibrarySymbol(*loaded, "GetPicture"));
  if (!getPicture) return false;
  void* info = nullptr;
  void* bits = nullptr;
  const int result = getPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
  // Both blocks are owned before the result is looked at, so each return below frees them,
  // including when the plug-in fails but still returned a block.
  const std::unique_ptr<void, decltype(&std::free)> ownInfo(info, &std::free), ownBits(bits, &std::free);
  if (result != 0 || !info || !bits) return false;
  // The blocks' sizes bound what is read from them: a plug-in that says more
  // than it gave yields no picture.
  const size_t infoSize = malloc_usable_size(info), bitsSize = malloc_usable_size(bits);
  if (infoSize < size_t(kInfoHeaderBytes)) return false;
  const uint8_t* h = static_cast<const uint8_t*>(info);
  // The fields are put together byte by byte, which needs neither alignment nor a little-endian
  // host: the bytes 24, 0 read as 24.
  auto le16 = [&](int at) { return uint16_t(h[at] | (h[at + 1] << 8)); };
  auto le32 = [&](int at) {
    return uint32_t(h[at]) | (uint32_t(h[at + 1]) << 8) | (uint32_t(h[at + 2]) << 16) | (uint32_t(h[at + 3]) << 24);
  };
  // The header is filled in before allocation because AllocateDibBitmap gets its dimensions from
  // the bitmap itself. From here on a failure must free the bitmap to reset it.
  BitmapInfoHeader& header = bitmap.infoHeader;
  header.size = le32(0);
  header.width = int32_t(le32(4));
  header.height = int32_t(le32(8));
  header.planes = le16(12);
  header.bitCount = le16(14);
  header.compression = le32(16);
  header.sizeImage = le32(20);
  header.xPelsPerMeter = int32_t(le32(24));
  header.yPelsPerMeter = int32_t(le32(28));
  header.clrUsed = le32(32);
  header.clrImportant = le32(36);
  // A negative count marks a bit depth that is not accepted. More used colours than the depth
  // allows, such as 300 in an 8-bit picture, would overrun the palette when copied.
  const int32_t paletteCount = PaletteCountFor(header.bitCount);
  if (paletteCount < 0 || (paletteCount > 0 && header.clrUsed > uint32_t(paletteCount))) {
    FreeDibBitmap(bitmap);
    return false;
  }
  // Without a palette the used-colours field is ignored. An 8-bit picture with 16 used colours
  // needs 40 + 64 = 104 bytes of info; with 0 it needs all 256 entries, 40 + 1024 = 1064.
  const size_t entries = paletteCount == 0 ? 0 : header.clrUsed ? header.clrUsed : size_t(paletteCount);
  // The order matters: imageBytes is only meaningful after AllocateDibBitmap has succeeded, so the
  // size of the pixel block is tested last.
  if (infoSize < size_t(kInfoHeaderBytes) + 4 * entries || !AllocateDibBitmap(bitmap) ||
      bitsSize < size_t(bitmap.imageBytes)) {
    FreeDibBitmap(bitmap);
    return false;
  }
  if (entries) std::memcpy(PaletteOf(bitmap), h + kInfoHeaderBytes, 4 * entries);
  std::memcpy(bitmap.pixels.data(), bits, size_t(bitmap.imageBytes));
  return true;
}

// Each swap moves on only when its letter matched, so ".bmp" becomes ".jpg" one letter at a time
// and the text after it is kept. A tag without a '.' comes back unchanged.
std::string JpegRetryTag(std::string_view tag) {
  std::string out(tag);
  const size_t dot = out.rfind('.');
  if (dot == std::string::npos) return out;
  size_t at = dot + 1;
  const auto swap = [&](char from, char to) {
    if (at < out.size() && Lower(out[at]) == from) {
      // Upper case is kept: 'B' gives 'j' - 'a' + 'A', which is 'J'.
      out[at] = out[at] == from ? to : char(to - 'a' + 'A');
      ++at;
    }
  };
  swap('b', 'j');
  swap('m', 'p');
  swap('p', 'g');
  return out;
}

PictureLoad LoadPicture(Engine& engine, Surface& surface, std::string_view tagView) {
  // The tag is stored even when a load ends without a picture, so asking for the same tag again
  // gives None without another attempt.
  if (surface.tag.size > 0 && surface.tag.view() == tagView) {
    surface.cell = 0;
    return ResultOf(surface, false);
  }
  const std::string tagText(tagView);  // the view may point into the surface
  const PictureLoadSettings& settings = engine.pictureLoadSettings;
  ResetForLoad(surface);
  surface.tag.assign(tagText);
  // Set before ApplyTag, so that a mode given in the tag wins over the default.
  surface.mode = settings.defaultMode;

  ImageTag tag;
  // The error cases have no break because ScriptFail does not return.
  switch (ParseImageTag(tagText, tag)) {
    case ImageTagError::None:
      break;
    case ImageTagError::Malformed:
      ScriptFail(engine, "タグエラー", "タグの指定がおかしいです。");
    case ImageTagError::NoTextColour:
      ScriptFail(engine, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
  }
  ApplyTag(engine, surface, tag);
  if (tag.isText) {
    BuildTextPicture(engine, surface, tag);
    return ResultOf(surface, false);
  }

  const std::string name(tag.fileName);
  // The name is logged before the search, so missing files are listed too; text pictures have
  // already returned.
  if (engine.logs.fileLogOn) AddToList(engine.logs.fileLog, name);
  const bool quiet = settings.jpegMode || settings.noLoadError;
  bool placeholder = false;
  // Declared at function level so that the extracted file outlives the decoding and is deleted on
  // every way out.
  TemporaryFile extracted;
  std::string path = DiskFile(engine, name);
  const std::string lowered = LowerAscii(name);
  // Only these two endings are decoded straight from an archive. Other names, such as a PNG, go
  // through ReadResource below.
  const bool archiveJpeg = EndsWith(lowered, "jpg"), archiveBmp = EndsWith(lowered, "bmp");

  if (path.empty() && engine.archives.mode && (archiveJpeg || archiveBmp)) {
    // Pictures of the archives are decoded from the archive itself.
    ArchiveEntry entry;
    if (FindArchiveEntry(engine, name, entry)) {
      if (archiveJpeg) {
        std::vector<uint8_t> bytes;
        // JPEG entries are stored as they are; the kind is not looked at.
        if (entry.storedLength <= kPictureFileLimit &&
            ReadFileBytes(entry.archivePath, entry.offset, entry.storedLength, bytes))
          DecodeJpegPicture(bytes.data(), bytes.size(), surface.bitmap);
      } else {
        DecodeArchivePicture(engine, entry, surface.bitmap);
      }
    } else if (settings.optionalPicture && !(archiveJpeg && quiet)) {
      // A missing optional BMP gets the placeholder even when quiet, whereas a missing JPEG then
      // returns None below. As the placeholder counts as a picture, it also keeps the JPEG retry
      // from running.
      MakePlaceholder(surface);
      placeholder = true;
    } else if (quiet) {
      // Returning here skips the mask and the final check, which would otherwise report the
      // missing picture when only noLoadError is on.
      return PictureLoad::None;  // missing and not to be reported
    } else {
      ScriptFailWith(engine, "エラー", "ORVアーカイブからファイル%sがみつかりません", name);
    }
  } else {
    if (path.empty()) {
      std::string resource = name;
      // On success ReadResource has replaced the name with the path of the extracted file, hence
      // the copy: the original name is still needed for the extension and the messages.
      if (ReadResource(engine, resource)) {
        extracted.path = resource;
        path = resource;
      } else if (settings.optionalPicture) {
        MakePlaceholder(surface);
        placeholder = true;
      } else if (quiet) {
        return PictureLoad::None;
      } else {
        CannotOpen(engine, name);
      }
    }
    std::vector<uint8_t> alpha;
    // The extension comes from the name in the tag, not from the path, which may be that of a
    // temporary file. An empty path means a placeholder was made and there is nothing to decode.
    if (!path.empty() && !DecodeByExtension(engine, ExtensionOf(name), path, surface.bitmap, alpha) && !quiet)
      CannotOpen(engine, name);
    // Runs after ApplyTag because it splits the picture by the surface's cell count.
    ApplyOwnAlpha(surface, tag, alpha);
  }

  if (tag.hasMask) JoinMask(engine, surface, tag.maskName);
  // A file that was found but gave no picture is an error even with noLoadError. Only jpegMode
  // holds it back, leaving the report to LoadPictureJpegRetry.
  if (!settings.jpegMode && !HasPicture(surface)) ScriptFail(engine, "エラー", "ロード失敗!");
  return ResultOf(surface, placeholder);
}

PictureLoad LoadPictureJpegRetry(Engine& engine, Surface& surface, std::string_view tagView) {
  const std::string tag(tagView);  // the view may point into the surface
  const PictureLoad first = LoadPicture(engine, surface, tag);
  // Outside JPEG mode LoadPicture has already reported what had to be reported, so its result
  // stands.
  if (!engine.pictureLoadSettings.jpegMode || HasPicture(surface)) return first;
  const std::string retry = JpegRetryTag(tag);
  // After this the surface holds the retry tag, so a later load of the original ".bmp" tag starts
  // over. When the retry tag equals the first one, LoadPicture returns at once without reading
  // again.
  const PictureLoad second = LoadPicture(engine, surface, retry);
  // Raised even when noLoadError is on: in JPEG mode a picture that fails both attempts is not
  // passed over.
  if (!HasPicture(surface)) ScriptFailWith(engine, "ロードエラー(JPEGMODE)", "%s", retry);
  return second;
}
