// Fuzz target: sound files. The bytes are a file in a private folder, decoded
// whole by the wave reader (the chunk scan, the PCM conversion, the other
// codecs through libsndfile, the rate conversion) and played for a bounded
// number of frames by the streamed-music reader. Inputs beyond 1 MiB are
// skipped: the library's own work grows with the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/music_stream.h"
#include "sound/wave_file.h"
#include "tests/fuzz/fuzz_engine_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (size_t{1} << 20)) return 0;
  fuzz_engine::ClearGameFolder();
  fuzz_engine::WriteGameFile("sound.wav", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string path = fuzz_engine::GameFolderPath() + "sound.wav";
  std::vector<int16_t> samples;
  DecodeWaveFile(path, samples);
  MusicStream stream;
  if (OpenMusicStream(stream, path)) {
    static int16_t frames[2 * 4096];
    for (int block = 0; block < 64 && !stream.finished; ++block)
      ReadMusicFrames(stream, frames, 4096);
  }
  return 0;
}
