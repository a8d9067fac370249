// PNG files of screen pictures: screenshots written through the atomic
// writer, and pictures read back for comparisons.
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>

#include "platform/atomic_file.h"

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  if (!AppendToAtomicFile(*static_cast<AtomicFile*>(png_get_io_ptr(png)), data, size))
    png_error(png, "cannot write the file");
}
void NoFlush(png_structp) {}

// Encodes the picture into the file. libpng reports errors by a long jump
// back here, so this frame holds nothing that needs a destructor.
bool EncodePng(png_structp png, png_infop info, const FrameView& picture, uint8_t* row, AtomicFile& file) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &file, AppendPngBytes, NoFlush);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* src = picture.pixels + static_cast<size_t>(picture.height - 1 - y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      row[3 * x] = src[3 * x + 2];
      row[3 * x + 1] = src[3 * x + 1];
      row[3 * x + 2] = src[3 * x];
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

} // namespace

bool WritePng(const std::string& path, const FrameView& picture) {
  if (picture.width <= 0 || picture.height <= 0 || !picture.pixels) return false;
  AtomicFile file;
  if (!OpenAtomicFile(file, path)) return false;
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool encoded = info && EncodePng(png, info, picture, row.data(), file);
  png_destroy_write_struct(&png, &info);
  // A picture not encoded whole leaves the old file: the record removes its temporary.
  return encoded && CommitAtomicFile(file).ok();
}

bool ReadPng(const std::string& path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}
