#pragma once
// Comparisons of millisecond clock readings that stay right when the 32-bit
// clock wraps around (every 49.7 days): differences are taken modulo 2^32.
#include <cstdint>

// True once now has reached due.
inline bool ClockReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }
// True while now lies before due.
inline bool ClockBefore(uint32_t now, uint32_t due) { return !ClockReached(now, due); }
