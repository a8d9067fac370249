#pragma once
// The engine's three volumes as attenuations: 0 is full volume, 100 silence.
// They live for the whole run; the settings file keeps them between runs.
#include <cstdint>

struct Volumes {
  int32_t voice = 0;  // sound channel 0
  int32_t se = 0;     // sound channels 1-49
  int32_t bgm = 0;    // streamed music
};
