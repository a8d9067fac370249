#pragma once
// The call stack shared by gosub, for loops and the engine-initiated calls.
#include <array>
#include <cstdint>
#include <string>

constexpr int kCallStackSize = 1000;

struct CallStack {
  std::array<int32_t, kCallStackSize> entries{};
  int depth = 0;
};

// Subroutine settings of the control-flow commands.
struct ControlFlow {
  std::string textGosubLabel;  // empty: textgosub off
  std::string rightGosubLabel;
};
