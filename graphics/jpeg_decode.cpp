/*
 * Decodes a JPEG held in memory into bottom-up rows padded to 4 bytes. libjpeg reports fatal
 * errors through a callback that must not return, so OnError jumps back into DecodeJpeg, which
 * frees the decoder, empties the result and returns false.
 */
#include "graphics/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Pictures larger than this many pixels are refused rather than allocated.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

// base must stay the first member: OnError casts libjpeg's pointer to it back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Keeps libjpeg from printing its messages to stderr.
void OnMessage(j_common_ptr) {}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, JpegPicture& out) {
  if (!data || size < 4) return false;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.output_message = OnMessage;
  // Everything that must survive a longjmp lives in out or before this point.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    out = JpegPicture{};
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  // Must be set after the header is read and before decompression starts.
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  const uint64_t pixels = uint64_t(info.output_width) * info.output_height;
  if (info.output_width == 0 || info.output_height == 0 || pixels > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.bitsPerPixel = grey ? 8 : 24;
  // Rounds up to whole 32-bit words: 5 colour pixels take 15 bytes, giving (120 + 31) / 32 * 4 =
  // 16.
  out.stride = ((out.width * out.bitsPerPixel + 31) / 32) * 4;
  out.pixels.assign(static_cast<size_t>(out.stride) * out.height, 0);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    // libjpeg delivers the top line first, so scanline 0 goes into the last row.
    uint8_t* row = out.pixels.data() + static_cast<size_t>(out.height - 1 - y) * out.stride;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    if (!grey)  // libjpeg gives red, green, blue; pictures hold blue, green, red
      for (int x = 0; x < out.width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}
