#pragma once
// How effects run, as the define block sets it; kept across full restarts.
#include <cstdint>

struct EffectSettings {
  int32_t pauseMs = 30;  // `effectblank`: wait after every effect other than the cut
  bool cutWhenSkipping =
      false;  // `effectcut`: while skipping an effect becomes a cut instead of 8 times faster
};
