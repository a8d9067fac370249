// Fuzz target: the script loader and the interpreter on arbitrary script bytes.
// The bytes are the game's 0.txt; the engine runs headless on the virtual
// clock until the script ends, fails through the one error path, waits out
// the idle limit, or reaches the step limit. Any other ending aborts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzz_engine_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_engine::ClearGameFolder();
  fuzz_engine::WriteGameFile("0.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_engine::RunGame(3000);
  return 0;
}
