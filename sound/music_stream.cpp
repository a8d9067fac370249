// Streaming decode of music files with a linear resampler that keeps its
// place between reads.
#include "sound/music_stream.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/regular_file.h"
#include "sound/ogg_headers.h"
#include "sound/wave_file.h"

namespace {

constexpr size_t kBlockFrames = 1024;
constexpr uint64_t kOne = uint64_t{1} << 32;

// The next source frame as a stereo pair; false at the end of the file.
bool NextSourceFrame(MusicStream& s, int16_t frame[2]) {
  if (s.blockPos == s.blockFrames) {
    const sf_count_t got =
        sf_readf_short(static_cast<SNDFILE*>(s.file), s.block.data(), static_cast<sf_count_t>(kBlockFrames));
    s.blockFrames = got > 0 ? static_cast<size_t>(got) : 0;
    s.blockPos = 0;
    if (s.blockFrames == 0) return false;
  }
  const int16_t* f = s.block.data() + s.blockPos * static_cast<size_t>(s.channels);
  frame[0] = f[0];
  frame[1] = s.channels > 1 ? f[1] : f[0];
  ++s.blockPos;
  return true;
}

// The file has no more frames: the last one is played out at its own level.
void HoldLastFrame(MusicStream& s) {
  s.to[0] = s.from[0];
  s.to[1] = s.from[1];
  s.drained = true;
}

} // namespace

MusicStream::~MusicStream() {
  if (file) sf_close(static_cast<SNDFILE*>(file));
}

bool OpenMusicStream(MusicStream& stream, const std::string& path) {
  SF_INFO info{};
  // Opened by the safe reader (a FIFO is not waited on); the library closes
  // the descriptor, also when it fails to open the file.
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  if (!VorbisHeadersReadable(fd)) {
    close(fd);
    return false;
  }
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) return false;
  if (info.channels <= 0 || !IsSoundRate(info.samplerate)) {
    sf_close(file);
    return false;
  }
  stream.file = file;
  stream.channels = info.channels;
  stream.rate = static_cast<uint32_t>(info.samplerate);
  stream.block.assign(kBlockFrames * static_cast<size_t>(info.channels), 0);
  stream.step = (uint64_t{stream.rate} << 32) / kAudioRate;
  return true;
}

size_t ReadMusicFrames(MusicStream& s, int16_t* out, size_t frameCount) {
  if (!s.file || s.finished) return 0;
  if (!s.primed) {
    if (!NextSourceFrame(s, s.from)) {
      s.finished = true;
      return 0;
    }
    if (!NextSourceFrame(s, s.to)) HoldLastFrame(s);
    s.primed = true;
  }
  size_t done = 0;
  while (done < frameCount) {
    while (s.phase >= kOne) {
      s.phase -= kOne;
      if (s.drained) {
        s.finished = true;
        return done;
      }
      s.from[0] = s.to[0];
      s.from[1] = s.to[1];
      if (!NextSourceFrame(s, s.to)) HoldLastFrame(s);
    }
    const int64_t frac = static_cast<int64_t>(s.phase >> 16);
    for (int side = 0; side < 2; ++side)
      out[done * 2 + side] =
          static_cast<int16_t>(s.from[side] + (((s.to[side] - s.from[side]) * frac) >> 16));
    s.phase += s.step;
    ++done;
  }
  return done;
}

size_t RenderMusicStream(void* source, int16_t* out, size_t frameCount) {
  return ReadMusicFrames(*static_cast<MusicStream*>(source), out, frameCount);
}

bool RewindMusicStream(void* source) {
  MusicStream& s = *static_cast<MusicStream*>(source);
  if (!s.file || sf_seek(static_cast<SNDFILE*>(s.file), 0, SEEK_SET) != 0) return false;
  s.blockFrames = s.blockPos = 0;
  s.phase = 0;
  s.from[0] = s.from[1] = s.to[0] = s.to[1] = 0;
  s.primed = s.drained = s.finished = false;
  return true;
}
