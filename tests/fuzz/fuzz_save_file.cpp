// Fuzz target: loading a save slot. The bytes are "save1.dat" of a small game
// that loads slot 1 at once (games/save_file/0.txt: run without the file it
// fills variables, arrays, the text window, a picture and the call stack and
// saves slot 1 inside a subroutine, which is how the seeds were made), so
// the whole load runs: the state walk, the lookback text, the save point, the
// pictures and music it names, the stack. The engine runs headless with a
// statement limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_engine_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string game = fuzz_engine::FuzzGameScript("save_file");
  fuzz_engine::ClearGameFolder();
  fuzz_engine::WriteGameFile("0.txt", game);
  fuzz_engine::WriteGameFile("save1.dat", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_engine::RunGame(2000);
  return 0;
}
