/*
 * Builds a JPEG in memory, one scanline at a time, so that tests need no picture files; the caller
 * gets its own copy of the bytes and nothing of libjpeg's stays allocated.
 */
#pragma once
// JPEG files made with libjpeg for the tests.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

// Encodes a picture of two colour halves (left, right) with libjpeg at full quality.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, bool grey, uint32_t left, uint32_t right) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the output itself, and the caller must free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = x < width / 2 ? left : right;
      if (grey) {
        row[x] = c & 0xFF;
      } else {
        row[3 * x] = (c >> 16) & 0xFF;
        row[3 * x + 1] = (c >> 8) & 0xFF;
        row[3 * x + 2] = c & 0xFF;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // jpeg_finish_compress has stored the final pointer and length, so the copy must come after it
  // and before the free.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

