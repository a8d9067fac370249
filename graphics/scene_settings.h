#pragma once
// Define-block settings of the screen composition; kept across full restarts.
#include <cstdint>

// `bgalia`: the background is shown shifted to (x, y) and cut to width x height.
struct BackgroundWindow {
  int32_t x = -1;  // -1: not set, the background fills the screen
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool isSet() const { return x != -1; }
};

struct SceneSettings {
  BackgroundWindow backgroundWindow;
  int32_t humanZ = 127;  // `humanz`: sprites above this number are drawn behind the standing pictures
  bool modeSaya =
      false;  // `mode_saya`: sprites 0-9, bars and numbers leave the screen while the window is erased
};
