#pragma once
// The transition effects a game defines by number in its define block, and
// the effect of the text window.
#include <array>
#include <cstdint>
#include <string>

constexpr int kEffectCount = 256;
constexpr int32_t kEffectUndefined = -1;

struct EffectEntry {
  int32_t type = kEffectUndefined;
  int32_t duration = 0; // ms
  std::string mask;     // image tag of the mask picture (types 15 and 18), loaded when the effect runs
};

// Entry 0 does nothing, entry 1 is the cut; 2-255 are undefined until `effect` defines them.
// The text window is shown and hidden with the cut until `windoweffect` sets its effect.
// The whole table returns to this state at every full restart.
struct EffectTable {
  std::array<EffectEntry, kEffectCount> entries;
  EffectEntry window;
  EffectTable() {
    entries[0].type = 0;
    entries[1].type = 1;
    window.type = 1;
  }
};
