// The clocked audio sink: pulls the mix by elapsed time and captures it.
#include "platform/clocked_audio_sink.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kPullFrames = 1024;

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutLe16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

} // namespace

std::string WavHeader(uint64_t frames) {
  constexpr uint32_t kBlock = 2 * kAudioChannels;
  // A WAV file holds at most 4 GiB; a longer capture keeps the largest size that fits.
  const uint64_t bytes = std::min<uint64_t>(frames * kBlock, 0xFFFFFFFFull - 36);
  std::string h;
  h += "RIFF";
  PutLe32(h, static_cast<uint32_t>(36 + bytes));
  h += "WAVEfmt ";
  PutLe32(h, 16);
  PutLe16(h, 1);
  PutLe16(h, kAudioChannels);
  PutLe32(h, kAudioRate);
  PutLe32(h, kAudioRate * kBlock);
  PutLe16(h, kBlock);
  PutLe16(h, 16);
  h += "data";
  PutLe32(h, static_cast<uint32_t>(bytes));
  return h;
}

void AdvanceAudioSink(ClockedAudioSink& sink, uint64_t elapsedNs, uint64_t minFrames) {
  // Frames due: elapsed time × rate, rounded down, computed without overflow for long runs.
  const uint64_t seconds = elapsedNs / 1000000000ull;
  const uint64_t rest = elapsedNs % 1000000000ull;
  const uint64_t due = seconds * kAudioRate + rest * kAudioRate / 1000000000ull;
  if (due <= sink.framesDone || due - sink.framesDone < minFrames) return;
  std::array<int16_t, kPullFrames * kAudioChannels> buffer;
  while (sink.framesDone < due) {
    const bool capturing = sink.capture && !sink.captureStopped;
    // Nothing to mix and nothing to capture: the frames pass at once, however
    // many a long wait on the virtual clock makes due.
    if (!sink.pull && !capturing) {
      sink.framesDone = due;
      return;
    }
    uint64_t n = std::min<uint64_t>(kPullFrames, due - sink.framesDone);
    if (capturing) n = std::min(n, sink.captureLimitFrames - sink.capturedFrames);
    if (sink.pull)
      sink.pull(sink.context, buffer.data(), size_t(n));
    else
      std::memset(buffer.data(), 0, size_t(n) * kAudioChannels * sizeof(int16_t));
    if (capturing) {
      // WAV samples are little-endian, as this machine's.
      AppendToAtomicFile(*sink.capture, buffer.data(), size_t(n) * kAudioChannels * sizeof(int16_t));
      sink.capturedFrames += n;
      if (sink.capturedFrames >= sink.captureLimitFrames) {
        sink.captureStopped = true;
        std::fprintf(stderr, "orvn: %s: the capture stops at %llu s of sound (--audio-out-max)\n",
                     sink.capturePath.c_str(), static_cast<unsigned long long>(sink.capturedFrames / kAudioRate));
      }
    }
    sink.framesDone += n;
  }
}

bool StartAudioCapture(ClockedAudioSink& sink, const std::string& path, uint32_t maxSeconds) {
  auto file = std::make_unique<AtomicFile>();
  if (!OpenAtomicFile(*file, path)) return false;
  const std::string header = WavHeader(0);
  AppendToAtomicFile(*file, header.data(), header.size());
  sink.capture = std::move(file);
  sink.capturePath = path;
  sink.capturedFrames = 0;
  sink.captureLimitFrames = uint64_t(std::clamp<uint32_t>(maxSeconds, 1, kLongestCaptureSeconds)) * kAudioRate;
  sink.captureStopped = false;
  return true;
}

bool FinishAudioCapture(ClockedAudioSink& sink, std::string& error) {
  if (!sink.capture) return true;
  std::unique_ptr<AtomicFile> file = std::move(sink.capture);
  const std::string header = WavHeader(sink.capturedFrames);
  WriteAtomicFileAt(*file, 0, header.data(), header.size());
  const AtomicWriteResult result = CommitAtomicFile(*file);
  if (!result) error = DescribeAtomicWriteFailure(result);
  return result.ok();
}
