#pragma once
// The choice items and buttons a wait offers, handed to the platform while the
// wait runs, so that a game controller can move the pointer between them.
#include <span>

#include "platform/platform.h"

struct Engine;

// Offers the targets for the scope's life and takes them back at its end.
struct PointerTargetsScope {
  Platform& platform;
  PointerTargetsScope(Platform& p, std::span<const PixelRect> targets) : platform(p) {
    platform.setPointerTargets(targets.data(), targets.size());
  }
  ~PointerTargetsScope() { platform.setPointerTargets(nullptr, 0); }
  PointerTargetsScope(const PointerTargetsScope&) = delete;
  PointerTargetsScope& operator=(const PointerTargetsScope&) = delete;
};
