// Fuzz target: the player's files kept between runs. The first byte picks the
// file the rest of the input becomes: "gloval.sav", "kidoku.dat", "envdata",
// "Orvnllog.dat" or "Orvnflog.dat". A small game that switches all of them on
// (games/player_files/0.txt) is played headless over it (read at start, used, written back), and the
// parsers are checked for a property of their own: what they read, written
// and read again, reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/script.h"
#include "core/variables.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/log_files.h"
#include "tests/fuzz/fuzz_engine_run.h"

namespace {

constexpr const char* kFiles[] = {"gloval.sav", "kidoku.dat", "envdata", "Orvnllog.dat", "Orvnflog.dat"};

bool SameEnvData(const EnvData& a, const EnvData& b) {
  return a.fullScreen == b.fullScreen && a.soundOn == b.soundOn && a.menuSpeed == b.menuSpeed &&
         a.pageMode == b.pageMode && a.font == b.font && a.cdOn == b.cdOn && a.cdDrive == b.cdDrive &&
         a.voiceVolume == b.voiceVolume && a.seVolume == b.seVolume && a.bgmVolume == b.bgmVolume &&
         a.skipStopsAtUnread == b.skipStopsAtUnread;
}

void CheckGlobals(std::string_view bytes) {
  static Variables first, second; // large: kept between inputs
  ApplyGlobalVariablesImage(first, bytes);
  const std::string image = GlobalVariablesImage(first);
  ApplyGlobalVariablesImage(second, image);
  if (GlobalVariablesImage(second) != image) std::abort();
}

void CheckEnvData(std::string_view bytes) {
  const EnvData data = ParseEnvData(bytes);
  if (!SameEnvData(ParseEnvData(EnvDataImage(data)), data)) std::abort();
}

void CheckLog(std::string_view bytes) {
  NameLog read;
  ReadLogFileImage(bytes, read);
  // An entry holding the scrambled quote may end where the file's form cannot
  // tell it from the next entry's opening: only entries without one must
  // survive the round trip.
  const char quote = static_cast<char>('"' ^ kScrambleByte);
  for (const std::string& entry : read.entries)
    if (entry.find(quote) != std::string::npos || entry.size() > kMaxLogEntryBytes) return;
  NameLog again;
  ReadLogFileImage(LogFileImage(read), again);
  if (again.entries != read.entries) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t which = data[0] % (sizeof kFiles / sizeof kFiles[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (which) {
  case 0: CheckGlobals(bytes); break;
  case 2: CheckEnvData(bytes); break;
  case 3:
  case 4: CheckLog(bytes); break;
  default: break;
  }
  static const std::string game = fuzz_engine::FuzzGameScript("player_files");
  fuzz_engine::ClearGameFolder();
  fuzz_engine::WriteGameFile("0.txt", game);
  fuzz_engine::WriteGameFile(kFiles[which], bytes);
  fuzz_engine::RunGame(1000);
  return 0;
}
