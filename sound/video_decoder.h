#pragma once
// Decoding a video file as it plays: its pictures scaled to the screen size
// on the player's clock, and its sound converted to the mixer's format
// (16-bit stereo at the output rate) into a ring the audio stream reads.
// The codec library stays inside video_decoder.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

struct VideoDecoder;
struct VideoDecoderDeleter {
  void operator()(VideoDecoder* decoder) const;
};
using VideoDecoderPtr = std::unique_ptr<VideoDecoder, VideoDecoderDeleter>;

enum class VideoOpenError {
  None,
  CannotOpen,  // not a media file the library reads
  NoPicture,   // no picture stream that can be decoded
  CannotScale, // its pictures cannot be scaled to the screen
};

struct VideoOpenResult {
  VideoDecoderPtr decoder;
  VideoOpenError error = VideoOpenError::None;
  std::string reason; // the library's words for the failure (UTF-8, ASCII in practice)
};

// Opens path for pictures of width x height. The sound, when the file has
// one, is decoded by a second reader of the same file, so that neither waits
// for the other's packets. A file with sound and no picture is NoPicture,
// unless soundOnlyPlays: then it plays its sound and never shows a picture.
VideoOpenResult OpenVideoDecoder(const std::string& path, int width, int height, bool soundOnlyPlays = false);

// Decodes the pictures due at ms on the player's clock (the first picture is
// due at 0) and scales the latest of them; true when the shown picture changed.
bool AdvanceVideo(VideoDecoder& decoder, uint32_t ms);
// The picture shown now (bottom-up blue-green-red rows of the screen size);
// black before the first one.
FrameView VideoPicture(const VideoDecoder& decoder);
// Pictures shown so far.
uint32_t VideoPicturesShown(const VideoDecoder& decoder);
// Milliseconds until the next picture is due after ms (0 when it is due, a
// long time when no picture is left).
uint32_t VideoNextPictureIn(const VideoDecoder& decoder, uint32_t ms);
// Whether the pictures and the sound have all been played at ms.
bool VideoFinished(const VideoDecoder& decoder, uint32_t ms);

// Whether the file has sound.
bool VideoHasSound(const VideoDecoder& decoder);
// Decodes sound into the ring until it holds aheadFrames frames not yet
// played (or the sound ends). Main thread only.
void FillVideoSound(VideoDecoder& decoder, size_t aheadFrames);
// The mixer's source function: copies played frames from the ring (source is
// the VideoDecoder); silence while the ring runs dry before the end, fewer
// frames at the end. Allocation-free; runs on the audio thread.
size_t RenderVideoSound(void* source, int16_t* out, size_t frameCount);
