#pragma once
// Settings of picture (and media) loading. jpegmode and noloaderror, once on,
// stay on until the program ends; the picture plug-ins and the default
// transparency mode are set again by every define run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kMaxPicturePlugins = 50;

struct PictureLoadSettings {
  bool jpegMode = false;     // `jpegmode`: a picture that does not load is tried again as ".jpg"
  bool noLoadError = false;  // `noloaderror`: missing picture, sound and video files are not reported
  std::vector<std::string> plugins;  // `spi` entries "dll|extension", lower-cased, in order
  int32_t defaultMode = 0;           // `transmode`: the mode of tags without an option (0: leftup)
  // Set while pictures load that may be missing (click cursors, lookback
  // buttons): a missing file gives a 2 x 2 black picture instead of an error.
  bool optionalPicture = false;
};

// A full restart: the plug-in list is emptied and the default mode is leftup again.
void ResetPictureLoadRestartDefaults(PictureLoadSettings& settings);
