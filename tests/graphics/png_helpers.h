#pragma once
// PNG files made with libpng for the tests, in every colour type and depth.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// One pixel of a test picture: red, green, blue, alpha (8 bits each).
struct Rgba {
  uint8_t r, g, b, a;
};

struct PngSpec {
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  // With a type without alpha: the colour (RGB, grey in r) or palette index
  // written as the file's transparent colour; -1 for none.
  int transparent = -1;
};

namespace png_helpers {
inline void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}
inline void NoFlush(png_structp) {}
} // namespace png_helpers

// Encodes pixels (rows top first) as the PNG format lays them out. Grey types take r as the
// level; 16-bit samples are the 8-bit ones times 257; palette types take the
// palette index from r (the palette lists the distinct colours given).
inline std::string EncodePng(const std::vector<std::vector<Rgba>>& rows, const PngSpec& spec,
                             const std::vector<Rgba>& palette = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, png_helpers::Append, png_helpers::NoFlush);
  const int width = int(rows[0].size()), height = int(rows.size());
  png_set_IHDR(png, info, width, height, spec.bitDepth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  std::vector<png_byte> alphas;
  if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
    for (const Rgba& c : palette) {
      plte.push_back(png_color{c.r, c.g, c.b});
      alphas.push_back(c.a);
    }
    png_set_PLTE(png, info, plte.data(), int(plte.size()));
    bool anyAlpha = false;
    for (png_byte a : alphas)
      anyAlpha |= a != 255;
    if (anyAlpha) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
  } else if (spec.transparent >= 0) {
    png_color_16 key{};
    const int scale = spec.bitDepth == 16 ? 257 : 1;
    key.gray = png_uint_16(spec.transparent * scale);
    key.red = png_uint_16(((spec.transparent >> 16) & 255) * scale);
    key.green = png_uint_16(((spec.transparent >> 8) & 255) * scale);
    key.blue = png_uint_16((spec.transparent & 255) * scale);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  if (spec.bitDepth < 8) png_set_packing(png);
  const bool alpha = spec.colourType & PNG_COLOR_MASK_ALPHA;
  const bool colour = spec.colourType & PNG_COLOR_MASK_COLOR;
  const bool indexed = spec.colourType == PNG_COLOR_TYPE_PALETTE;
  const int channels = indexed ? 1 : (colour ? 3 : 1) + (alpha ? 1 : 0);
  const int bytesPerSample = spec.bitDepth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> data(height,
                                          std::vector<png_byte>(size_t(width) * channels * bytesPerSample));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba& p = rows[y][x];
      std::vector<int> samples;
      if (indexed || !colour)
        samples.push_back(p.r);
      else
        samples.insert(samples.end(), {p.r, p.g, p.b});
      if (alpha) samples.push_back(p.a);
      for (size_t i = 0; i < samples.size(); ++i) {
        png_byte* at = data[y].data() + (size_t(x) * channels + i) * bytesPerSample;
        if (bytesPerSample == 2) {
          at[0] = png_byte(samples[i]); // v * 257: the high and the low byte are both v
          at[1] = png_byte(samples[i]);
        } else {
          at[0] = png_byte(spec.bitDepth < 8 && !indexed ? samples[i] >> (8 - spec.bitDepth) : samples[i]);
        }
      }
    }
  std::vector<png_bytep> pointers;
  for (auto& row : data)
    pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
