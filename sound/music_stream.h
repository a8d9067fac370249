#pragma once
// A music file decoded as it plays (libsndfile: WAV, OGG, FLAC, MP3 and the
// rest it reads), converted on the fly to 16-bit stereo at the output rate.
#include <cstdint>
#include <string>
#include <vector>

struct MusicStream {
  void* file = nullptr; // the open SNDFILE
  int channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> block; // decoded source frames
  size_t blockFrames = 0;
  size_t blockPos = 0;
  uint64_t step = 0;  // source frames per output frame, 32.32 fixed point
  uint64_t phase = 0; // position between the two frames below
  int16_t from[2] = {0, 0};
  int16_t to[2] = {0, 0};
  bool primed = false;
  bool drained = false;  // no source frame after `to`
  bool finished = false; // every frame was played

  MusicStream() = default;
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;
  ~MusicStream();
};

// False when the file cannot be read as sound.
bool OpenMusicStream(MusicStream& stream, const std::string& path);
// Fills up to frameCount stereo frames; fewer (and finished set) at the end.
// Allocation-free.
size_t ReadMusicFrames(MusicStream& stream, int16_t* out, size_t frameCount);
// ReadMusicFrames for the mixer (source is the MusicStream).
size_t RenderMusicStream(void* source, int16_t* out, size_t frameCount);
// Puts the stream back at the start of its file, so that the next reads give
// the same frames as the first ones (source is the MusicStream); false when
// the file cannot seek.
bool RewindMusicStream(void* source);
