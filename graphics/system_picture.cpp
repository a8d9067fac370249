#include "graphics/system_picture.h"

#include <stb_image.h>

#include <cstring>

#include "graphics/picture_loader.h"
#include "platform/settings_text.h"

bool LoadSystemPicture(const std::string& path, DibBitmap& bitmap) {
  if (LoadJpegFile(path, bitmap)) return true;
  std::string bytes;
  // A picture file, not a settings file: the pictures' limit, not the settings'.
  if (!ReadWholeFile(path, bytes, kPictureFileLimit) || bytes.empty()) return false;
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgb = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                       static_cast<int>(bytes.size()), &width, &height, &channels, 3);
  if (!rgb) return false;
  const bool ok = CreateDibBitmap(bitmap, width, height, 24);
  if (ok) {
    // stb_image gives top-down rows of red, green, blue.
    for (int y = 0; y < height; ++y) {
      const stbi_uc* from = rgb + static_cast<size_t>(y) * width * 3;
      uint8_t* to = RowOf(bitmap, y);
      for (int x = 0; x < width; ++x, from += 3, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
  }
  stbi_image_free(rgb);
  return ok;
}
