// Fuzz target: the headless input file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<InputEvent> events;
  std::string error;
  const bool ok = ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), events, error);
  if (!ok && error.empty()) __builtin_trap(); // a refused file always says why
  return 0;
}
