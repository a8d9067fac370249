// Fuzz target: arbitrary bytes as a video file, through the player's open and
// its first two seconds of pictures and sound.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "sound/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The player opens files by name: the bytes go to a file of this process.
  static const std::string path = "/tmp/orvn-video-fuzz-" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  VideoOpenResult opened = OpenVideoDecoder(path, 64, 48);
  if (opened.decoder) {
    VideoDecoder& decoder = *opened.decoder;
    int16_t sound[2 * 512];
    for (uint32_t ms = 0; ms <= 2000 && !VideoFinished(decoder, ms); ms += 40) {
      AdvanceVideo(decoder, ms);
      const FrameView picture = VideoPicture(decoder);
      if (picture.width != 64 || picture.height != 48 || picture.stride < 64 * 3) __builtin_trap();
      FillVideoSound(decoder, 4096);
      RenderVideoSound(&decoder, sound, 512);
    }
  } else if (opened.error == VideoOpenError::None) {
    __builtin_trap(); // no decoder must come with a reason
  }
  std::remove(path.c_str());
  return 0;
}
