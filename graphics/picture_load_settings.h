#pragma once
// Switches of picture (and media) loading set in the define block. Once on,
// they stay on until the program ends.
struct PictureLoadSettings {
  bool jpegMode = false;     // `jpegmode`: a picture that does not load is tried again as ".jpg"
  bool noLoadError = false;  // `noloaderror`: missing picture, sound and video files are not reported
};
