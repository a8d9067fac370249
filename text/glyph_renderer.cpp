// The glyph path shared by the text window, text pictures and numbers: fonts
// are opened through FreeType, a character is drawn in white on black at three
// times its cell size and reduced to coverage values.
#include "text/glyph_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "platform/encoding.h"
#include "platform/font_match.h"

struct GlyphFace {
  std::string file;
  FT_Face face = nullptr;
};

namespace {

// Unicode for every one- and two-byte CP932 code, built once with iconv.
void BuildCodeTable(std::vector<uint32_t>& table) {
  table.assign(65536, 0);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  auto convert = [&](const char* bytes, size_t length) -> uint32_t {
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    uint32_t out = 0;
    char* outPtr = reinterpret_cast<char*>(&out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
    return out;
  };
  for (int b = 0x20; b < 0x100; ++b) {
    if (IsSjisLead(static_cast<unsigned char>(b))) continue;
    const char one[1] = {static_cast<char>(b)};
    table[b] = convert(one, 1);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      table[(lead << 8) | trail] = convert(two, 2);
    }
  }
  iconv_close(cd);
}

GlyphFace* OpenFace(GlyphRenderer& renderer, const std::string& file) {
  for (GlyphFace* f : renderer.faces)
    if (f->file == file) return f;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(renderer.library), file.c_str(), 0, &face) != 0) return nullptr;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  renderer.faces.push_back(new GlyphFace{file, face});
  return renderer.faces.back();
}

// Draws one code point's monochrome bitmap into the scratch with its origin at
// (penX, baseline), a second time one pixel to the right when bold; returns
// the advance in scratch pixels.
int DrawCodePoint(GlyphRenderer& r, uint32_t code, int penX, int baseline) {
  FT_Face face = r.face->face;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return 0;
  const FT_GlyphSlot slot = face->glyph;
  // A bold font is a heavier weight: the installed faces have none, so the
  // outline is widened (by a 24th of the size, as synthesised bold faces are).
  if (r.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_EmboldenXY(&slot->outline, static_cast<FT_Pos>(face->size->metrics.x_ppem) * 64 / 24, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return 0;
  const FT_Bitmap& bitmap = slot->bitmap;
  const MonoBitmap mono{bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                        bitmap.pitch};
  StampMonoBitmap(r.scratch.data(), 3 * r.glyphWidth, 3 * r.glyphHeight, mono, penX + slot->bitmap_left,
                  baseline - slot->bitmap_top, r.bold);
  return static_cast<int>(slot->advance.x >> 6);
}

void DrawBytes(GlyphRenderer& r, uint8_t first, uint8_t second) {
  const int baseline = static_cast<int>(r.face->face->size->metrics.ascender >> 6);
  if (IsSjisLead(first)) {
    DrawCodePoint(r, r.cp932ToUnicode[(first << 8) | second], 0, baseline);
    return;
  }
  // Two one-byte characters side by side, each half a cell wide.
  const int advance = DrawCodePoint(r, r.cp932ToUnicode[first], 0, baseline);
  if (second) DrawCodePoint(r, r.cp932ToUnicode[second], std::max(advance, 3 * r.glyphWidth / 2), baseline);
}

} // namespace

void InitGlyphRenderer(GlyphRenderer& renderer) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) renderer.library = library;
  BuildCodeTable(renderer.cp932ToUnicode);
}

void FreeGlyphRenderer(GlyphRenderer& renderer) {
  for (GlyphFace* f : renderer.faces) {
    FT_Done_Face(f->face);
    delete f;
  }
  renderer.faces.clear();
  renderer.face = nullptr;
  renderer.faceIndex = -1;
  renderer.faceName.clear();
  renderer.faceFile.clear();
  if (renderer.library) FT_Done_FreeType(static_cast<FT_Library>(renderer.library));
  renderer.library = nullptr;
}

bool SelectGlyphFont(GlyphRenderer& renderer, std::string_view faceCp932, int glyphWidth, int glyphHeight,
                     bool bold) {
  if (!renderer.library || glyphWidth <= 0 || glyphHeight <= 0 || glyphWidth > kLargestGlyphCell ||
      glyphHeight > kLargestGlyphCell)
    return false;
  // fontconfig is asked once per face name, not at every line.
  if (renderer.faceFile.empty() || renderer.faceName != faceCp932) {
    renderer.faceName = faceCp932;
    renderer.faceFile = FindFontFile(faceCp932, true);
  }
  GlyphFace* face = renderer.faceFile.empty() ? nullptr : OpenFace(renderer, renderer.faceFile);
  if (!face) return false;
  renderer.face = face;
  renderer.faceIndex = static_cast<int>(std::find(renderer.faces.begin(), renderer.faces.end(), face) -
                                        renderer.faces.begin());
  renderer.glyphWidth = glyphWidth;
  renderer.glyphHeight = glyphHeight;
  renderer.bold = bold;
  // The font is 3 glyphHeight high and a half-width character 3 glyphWidth / 2 wide,
  // so a full-width character fills the 3 glyphWidth cell.
  FT_Set_Pixel_Sizes(face->face, static_cast<FT_UInt>(3 * glyphWidth), static_cast<FT_UInt>(3 * glyphHeight));
  renderer.scratch.resize(static_cast<size_t>(9) * glyphWidth * glyphHeight);
  return true;
}

void RenderGlyphCoverage(GlyphRenderer& r, uint8_t first, uint8_t second, uint8_t* coverage) {
  const int fw = r.glyphWidth, fh = r.glyphHeight;
  if (!r.face || fw <= 0 || fh <= 0) {
    std::memset(coverage, 0, static_cast<size_t>(std::max(fw, 0)) * std::max(fh, 0));
    return;
  }
  std::fill(r.scratch.begin(), r.scratch.end(), 0);
  DrawBytes(r, first, second);
  ReduceGlyphSource(r.scratch.data(), fw, fh, coverage);
}

void StampMonoBitmap(uint8_t* source, int width, int height, const MonoBitmap& bitmap, int left, int top,
                     bool bold) {
  if (!bitmap.bits) return;
  const int copies = bold ? 2 : 1;
  for (int row = 0; row < bitmap.rows; ++row) {
    const int y = top + row;
    if (y < 0 || y >= height) continue;
    const uint8_t* bits = bitmap.bits + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    uint8_t* dst = source + static_cast<size_t>(y) * width;
    for (int col = 0; col < bitmap.width; ++col) {
      if (!(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
      for (int copy = 0; copy < copies; ++copy) {
        const int x = left + col + copy;
        if (x >= 0 && x < width) dst[x] = 255;
      }
    }
  }
}

void ReduceGlyphSource(const uint8_t* source, int glyphWidth, int glyphHeight, uint8_t* coverage) {
  const size_t width = static_cast<size_t>(3) * glyphWidth;
  for (int j = 0; j < glyphHeight; ++j) {
    const uint8_t* row0 = source + static_cast<size_t>(3 * j) * width;
    const uint8_t* row1 = row0 + width;
    const uint8_t* row2 = row1 + width;
    uint8_t* out = coverage + static_cast<size_t>(j) * glyphWidth;
    for (int i = 0; i < glyphWidth; ++i) {
      const int x = 3 * i;
      const int sum = row0[x] + 2 * row0[x + 1] + row0[x + 2] + 2 * row1[x] + 4 * row1[x + 1] +
                      2 * row1[x + 2] + row2[x] + 2 * row2[x + 1] + row2[x + 2];
      out[i] = static_cast<uint8_t>(sum / 16);
    }
  }
}
