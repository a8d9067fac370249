// The picture tools game authors run from a script: alpha pictures from two
// renderings (bw2a, bw2a2), joining pictures (chainbmp), cutting a picture
// into pieces (bmpcut), a difference statistic (grptest) and copying a
// picture into the background (convgif). They write into the game folder.
#include "graphics/picture_tools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "graphics/bmp.h"
#include "graphics/picture_loader.h"
#include "graphics/system_picture.h"
#include "platform/atomic_file.h"
#include "platform/confined_write.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotOpen = "ファイル%sを開けません。";

// Loads a BMP file named by the script, or ends with the load error.
void LoadToolBmp(Engine& engine, const std::string& name, DibBitmap& bitmap) {
  const std::string path = StaysInGameFolder(name) ? ResolveGameFile(engine.life.gameFolder, name) : "";
  if (path.empty() || !LoadBmpFile(bitmap, path)) ScriptFailWith(engine, "ロードエラー", kCannotOpen, name);
}

// Writes a BMP file named by the script inside the game folder, making the
// folders it names when asked to. A name that leads out of the folder writes nothing.
bool WriteToolBmp(Engine& engine, const std::string& name, const DibBitmap& bitmap,
                  bool makeFolders = false) {
  const std::string path = ConfinedGameFileForWriting(engine.life.gameFolder, name, makeFolders);
  return !path.empty() && SaveBmpFile(bitmap, path, kConfinedWrite);
}

// Writes a text file of the game folder, replacing it.
bool WriteToolText(Engine& engine, const std::string& name, const std::string& text) {
  const std::string path = ConfinedGameFileForWriting(engine.life.gameFolder, name);
  return !path.empty() && WriteFileAtomically(path, text, kConfinedWrite).ok();
}

bool LoadedAsTrueColour(Engine& engine, const std::string& name, Surface& out) {
  DibBitmap bitmap;
  LoadToolBmp(engine, name, bitmap);
  return ToTrueColour(bitmap, out);
}

void MakeAlphaPicture(Engine& engine, bool withWhiteFile) {
  StringParam param = ReadStringParam(engine);
  const std::string name(param.view());
  Surface black, white;
  if (!LoadedAsTrueColour(engine, name + "_b.bmp", black)) return;
  if (withWhiteFile && !LoadedAsTrueColour(engine, name + "_w.bmp", white)) return;
  Surface picture;
  if (!BuildAlphaPicture(black, withWhiteFile ? &white : nullptr, picture)) return;
  // The picture goes to the folder "out", in the folders the name gives.
  WriteToolBmp(engine, "out/" + name + ".bmp", picture.bitmap, true);
}

void CmdBw2a(Engine& engine) { MakeAlphaPicture(engine, true); }
void CmdBw2a2(Engine& engine) { MakeAlphaPicture(engine, false); }

// chainbmp file: the picture joins "out.bmp" on its right (or becomes it).
void CmdChainBmp(Engine& engine) {
  StringParam param = ReadStringParam(engine);
  const std::string name(param.view());
  DibBitmap added;
  LoadToolBmp(engine, name, added);
  if (ResolveGameFile(engine.life.gameFolder, "out.bmp").empty()) {
    WriteToolBmp(engine, "out.bmp", added);
    return;
  }
  Surface left, right, joined;
  if (!LoadedAsTrueColour(engine, "out.bmp", left) || !ToTrueColour(added, right)) return;
  if (!JoinPictures(left, right, joined)) return;
  WriteToolBmp(engine, "out.bmp", joined.bitmap);
}

// bmpcut tag, columns, rows: the picture cut into columns x rows pieces, each
// written as "_" tag column row ".bmp".
void CmdBmpCut(Engine& engine) {
  StringParam tag = ReadStringParam(engine);
  ExpectComma(engine);
  const int32_t columns = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t rows = ReadNumberParam(engine);
  Surface picture;
  LoadPictureJpegRetry(engine, picture, tag.view());
  if (!HasPicture(picture) || columns < 1 || rows < 1) return;
  const int32_t width = DisplayWidth(picture) / columns, height = DisplayHeight(picture) / rows;
  if (width < 1 || height < 1) return;
  Surface piece;
  if (!CreateSurface(piece, width, height)) return;
  char suffix[32];
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      FillSurface(piece, 0);
      CopyRect(picture, c * width, r * height, piece, 0, 0, width, height);
      std::snprintf(suffix, sizeof suffix, "%d%d.bmp", c, r);
      std::string name = "_";
      name.append(tag.view()).append(suffix);
      WriteToolBmp(engine, name, piece.bitmap);
    }
}

// grptest tag: the picture's top-left 640 x 480 pixels shown on the window,
// and the statistic of their differences written to "out.txt".
void CmdGrpTest(Engine& engine) {
  StringParam tag = ReadStringParam(engine);
  Surface picture;
  LoadPictureJpegRetry(engine, picture, tag.view());
  if (!HasPicture(picture)) return;
  Surface region;
  if (!CreateSurface(region, std::min(picture.bitmap.width, 640), std::min(picture.bitmap.height, 480)))
    return;
  CopyRect(picture, 0, 0, region, 0, 0, region.bitmap.width, region.bitmap.height);
  Surface& frame = engine.screen.effect;
  if (HasPicture(frame) && engine.window.created && !engine.window.destroyed) {
    CopyRect(region, 0, 0, frame, 0, 0, region.bitmap.width, region.bitmap.height);
    engine.platform.present(ViewOf(frame), PixelRect{0, 0, std::min(region.bitmap.width, frame.bitmap.width),
                                                     std::min(region.bitmap.height, frame.bitmap.height)});
  }
  DifferenceCounts counts;
  CountDifferences(region, counts);
  WriteToolText(engine, "out.txt", DifferenceReport(tag.view(), counts));
}

// convgif file: the picture decoded into the background surface at (0, 0).
void CmdConvGif(Engine& engine) {
  StringParam name = ReadStringParam(engine);
  const std::string path =
      StaysInGameFolder(name.view()) ? ResolveGameFile(engine.life.gameFolder, name.view()) : "";
  DibBitmap bitmap;
  if (path.empty() || !LoadSystemPicture(path, bitmap)) return;
  Surface picture;
  picture.bitmap = std::move(bitmap);
  CopyRect(picture, 0, 0, engine.screen.background, 0, 0, picture.bitmap.width, picture.bitmap.height);
}

} // namespace

bool ToTrueColour(const DibBitmap& bitmap, Surface& out) {
  if (!HasPicture(bitmap) || !CreateSurface(out, bitmap.width, bitmap.height)) return false;
  if (bitmap.bitCount == 24 || bitmap.bitCount == 8) {
    Surface source;
    source.bitmap = bitmap;
    CopyRect(source, 0, 0, out, 0, 0, bitmap.width, bitmap.height);
    return true;
  }
  Surface source;
  source.bitmap = bitmap;
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x)
      SetPixel(out, x, y, PixelAt(source, x, y));
  return true;
}

bool BuildAlphaPicture(const Surface& black, const Surface* white, Surface& out) {
  const DibBitmap& b = black.bitmap;
  const int32_t width = white ? std::min(b.width, white->bitmap.width) : b.width;
  const int32_t height = white ? std::min(b.height, white->bitmap.height) : b.height;
  if (width < 1 || height < 1) return false;
  // The mask: 0 where both renderings agree, else the mean brightness the white
  // background adds (0 when the white rendering is the darker one).
  std::vector<uint8_t> mask(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pb = RowOf(b, y);
    const uint8_t* pw = white ? RowOf(white->bitmap, y) : nullptr;
    uint8_t* m = mask.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x, pb += 3) {
      const int wb = pw ? pw[0] : 255, wg = pw ? pw[1] : 255, wr = pw ? pw[2] : 255;
      if (pw) pw += 3;
      if (pb[0] == wb && pb[1] == wg && pb[2] == wr) {
        m[x] = 0;
        continue;
      }
      const int value = ((wb + wg + wr) - (pb[0] + pb[1] + pb[2])) / 3;
      m[x] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
  }
  const auto maskAt = [&](int32_t x, int32_t y) { return mask[static_cast<size_t>(y) * width + x]; };
  const auto columnClear = [&](int32_t x) {
    for (int32_t y = 0; y < height; ++y)
      if (maskAt(x, y) != 255) return false;
    return true;
  };
  const auto rowClear = [&](int32_t y) {
    for (int32_t x = 0; x < width; ++x)
      if (maskAt(x, y) != 255) return false;
    return true;
  };
  // Fully transparent column pairs from both sides and rows from the top are
  // cut away; at least one column and one row stay.
  int32_t pairs = 0;
  while (pairs < (width - 1) / 2 && columnClear(pairs) && columnClear(width - 1 - pairs))
    ++pairs;
  int32_t top = 0;
  while (top < height - 1 && rowClear(top))
    ++top;
  const int32_t w = width - 2 * pairs, h = height - top;
  if (!CreateSurface(out, 2 * w, h)) return false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* from = RowOf(b, top + y) + 3 * pairs;
    uint8_t* to = RowOf(out.bitmap, y);
    std::copy(from, from + 3 * w, to);
    const uint8_t* m = mask.data() + static_cast<size_t>(top + y) * width + pairs;
    for (int32_t x = 0; x < w; ++x)
      std::fill_n(to + 3 * (w + x), 3, m[x]);
  }
  return true;
}

bool JoinPictures(const Surface& left, const Surface& right, Surface& out) {
  const int64_t width = int64_t(left.bitmap.width) + right.bitmap.width;
  if (width > INT32_MAX || !CreateSurface(out, static_cast<int32_t>(width), right.bitmap.height))
    return false;
  CopyRect(left, 0, 0, out, 0, 0, left.bitmap.width, left.bitmap.height);
  CopyRect(right, 0, 0, out, left.bitmap.width, 0, right.bitmap.width, right.bitmap.height);
  return true;
}

void CountDifferences(const Surface& picture, DifferenceCounts& counts) {
  counts.fill(0);
  const DibBitmap& b = picture.bitmap;
  if (!HasPicture(b) || b.bitCount != 24) return;
  for (int plane = 0; plane < 3; ++plane) {
    int previous = 0;
    for (int32_t row = 0; row < b.height; ++row) {
      const uint8_t* p = b.pixels.data() + static_cast<size_t>(row) * b.stride + plane;
      for (int32_t x = 0; x < b.width; ++x, p += 3) {
        ++counts[*p - previous + 255];
        previous = *p;
      }
    }
  }
}

std::string DifferenceReport(std::string_view tag, const DifferenceCounts& counts) {
  std::string report = "\"";
  report.append(tag).append("\" ").append(Utf8ToCp932("解析結果")).append("\n");
  char line[48];
  for (int i = 0; i < 511; ++i) {
    if (counts[i] == 0) continue;
    std::snprintf(line, sizeof line, "%d = %lld\n", i - 255, static_cast<long long>(counts[i]));
    report += line;
  }
  return report;
}

namespace {

constexpr CommandEntry kPictureToolCommands[] = {
    {"bw2a", CommandClass::Common, "s", CmdBw2a},
    {"bw2a2", CommandClass::Common, "s", CmdBw2a2},
    {"chainbmp", CommandClass::Common, "s", CmdChainBmp},
    {"bmpcut", CommandClass::Common, "s,n,n", CmdBmpCut},
    {"grptest", CommandClass::Common, "s", CmdGrpTest},
    {"convgif", CommandClass::Common, "s", CmdConvGif},
};

} // namespace

CommandTable PictureToolCommands() { return kPictureToolCommands; }
