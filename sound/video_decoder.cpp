// Video decoding with FFmpeg: one reader for the pictures, scaled with
// libswscale to the screen size, and one for the sound, resampled with
// libswresample into a single-producer single-consumer ring.
#include "sound/video_decoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Frames of sound the ring holds: about six seconds at the output rate.
constexpr size_t kRingFrames = size_t(1) << 18;
// A picture timestamp further than this past the previous one is taken as
// broken: the picture follows the previous one instead of stalling the game.
constexpr int64_t kLongestPictureGapMs = 10000;
constexpr int64_t kDefaultPictureMs = 40;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// One stream of a file with its own reader and decoder.
struct StreamReader {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  bool inputDone = false; // the reader reached the file's end; the decoder was told
  bool decoderDone = false;

  ~StreamReader() {
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// Opens the file for reading. Only local files are read: a playlist in a
// game's file cannot make the library fetch anything from the network.
int OpenInput(AVFormatContext** format, const std::string& path) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int r = avformat_open_input(format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  return r;
}

// Opens path and the best stream of the type; a negative library code on failure.
int OpenStreamReader(StreamReader& reader, const std::string& path, AVMediaType type) {
  int r = OpenInput(&reader.format, path);
  if (r < 0) return r;
  r = avformat_find_stream_info(reader.format, nullptr);
  if (r < 0) return r;
  const AVCodec* codec = nullptr;
  r = av_find_best_stream(reader.format, type, -1, -1, &codec, 0);
  if (r < 0) return r;
  reader.stream = r;
  reader.codec = avcodec_alloc_context3(codec);
  reader.packet = av_packet_alloc();
  if (!reader.codec || !reader.packet) return AVERROR(ENOMEM);
  r = avcodec_parameters_to_context(reader.codec, reader.format->streams[reader.stream]->codecpar);
  if (r < 0) return r;
  reader.codec->thread_count = 1; // decoding stays on the engine's thread
  return avcodec_open2(reader.codec, codec, nullptr);
}

// Receives the next decoded frame of the reader's stream; false at the end.
// Packets the decoder refuses are skipped, so a damaged file plays what it can.
bool ReceiveFrame(StreamReader& reader, AVFrame* frame) {
  while (!reader.decoderDone) {
    const int r = avcodec_receive_frame(reader.codec, frame);
    if (r == 0) return true;
    if (r != AVERROR(EAGAIN)) {
      reader.decoderDone = true;
      break;
    }
    if (reader.inputDone) {
      reader.decoderDone = true; // drained and still asking for input
      break;
    }
    for (;;) {
      if (av_read_frame(reader.format, reader.packet) < 0) {
        avcodec_send_packet(reader.codec, nullptr);
        reader.inputDone = true;
        break;
      }
      const bool ours = reader.packet->stream_index == reader.stream;
      if (ours) avcodec_send_packet(reader.codec, reader.packet);
      av_packet_unref(reader.packet);
      if (ours) break;
    }
  }
  return false;
}

} // namespace

struct VideoDecoder {
  // Pictures.
  StreamReader video;
  AVRational timeBase{1, 1000};
  int64_t originPts = AV_NOPTS_VALUE; // the first picture's timestamp: due at 0
  int64_t fallbackPictureMs = kDefaultPictureMs;
  AVFrame* pending = nullptr; // decoded, not due yet
  bool pendingValid = false;
  int64_t pendingMs = 0;
  int64_t pendingEndMs = 0;
  AVFrame* shown = nullptr; // the latest picture due
  int64_t shownEndMs = 0;   // when the latest picture's time is over
  uint32_t picturesShown = 0;
  SwsContext* scaler = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> picture;

  // Sound.
  StreamReader audio;
  bool hasSound = false;
  SwrContext* resampler = nullptr;
  int inFormat = -1; // what the resampler was made for
  int inRate = 0;
  AVChannelLayout inLayout{};
  AVFrame* audioFrame = nullptr;
  std::vector<int16_t> converted; // resampled, not yet in the ring
  size_t convertedFrames = 0;
  size_t convertedAt = 0;
  bool soundDecoded = false; // every frame of the sound is in the ring
  uint64_t soundFrames = 0;  // frames put into the ring so far
  std::vector<int16_t> ring = std::vector<int16_t>(kRingFrames * 2);
  std::atomic<uint64_t> written{0};
  std::atomic<uint64_t> played{0};
  std::atomic<bool> soundEnded{false}; // set with the last frame written

  ~VideoDecoder() {
    av_frame_free(&pending);
    av_frame_free(&shown);
    av_frame_free(&audioFrame);
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
  }
};

void VideoDecoderDeleter::operator()(VideoDecoder* decoder) const { delete decoder; }

namespace {

int64_t ToMs(int64_t ticks, AVRational base) { return av_rescale_q(ticks, base, AVRational{1, 1000}); }

// Decodes the next picture into pending with its due time; false at the end.
bool DecodePending(VideoDecoder& d) {
  if (!ReceiveFrame(d.video, d.pending)) return false;
  int64_t pts = d.pending->best_effort_timestamp;
  int64_t ms;
  if (pts == AV_NOPTS_VALUE) {
    ms = d.shownEndMs;
  } else {
    if (d.originPts == AV_NOPTS_VALUE) d.originPts = pts;
    ms = ToMs(pts - d.originPts, d.timeBase);
  }
  // Timestamps that go back or jump far ahead are taken as following the previous picture.
  const int64_t previous = d.pendingEndMs;
  if (ms < previous - d.fallbackPictureMs || ms > previous + kLongestPictureGapMs) ms = previous;
  const int64_t duration =
      d.pending->pkt_duration > 0 ? ToMs(d.pending->pkt_duration, d.timeBase) : d.fallbackPictureMs;
  d.pendingMs = std::max<int64_t>(ms, 0);
  d.pendingEndMs = d.pendingMs + std::clamp<int64_t>(duration, 1, kLongestPictureGapMs);
  d.pendingValid = true;
  return true;
}

bool ScaleShown(VideoDecoder& d) {
  AVFrame* f = d.shown;
  if (f->width <= 0 || f->height <= 0) return false;
  d.scaler =
      sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), d.width,
                           d.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scaler) return false;
  // Written from the last row up: the picture is bottom-up.
  uint8_t* rows[4] = {d.picture.data() + static_cast<size_t>(d.height - 1) * d.stride, nullptr, nullptr,
                      nullptr};
  int strides[4] = {-d.stride, 0, 0, 0};
  return sws_scale(d.scaler, f->data, f->linesize, 0, f->height, rows, strides) > 0;
}

int OpenSound(VideoDecoder& d, const std::string& path) {
  int r = OpenStreamReader(d.audio, path, AVMEDIA_TYPE_AUDIO);
  if (r < 0) return r;
  d.audioFrame = av_frame_alloc();
  return d.audioFrame ? 0 : AVERROR(ENOMEM);
}

// Resamples one decoded frame (or, with nullptr, what the resampler still
// holds) into converted.
void Convert(VideoDecoder& d, const AVFrame* frame) {
  d.convertedFrames = d.convertedAt = 0;
  if (frame && (frame->nb_samples <= 0 || !frame->extended_data || frame->sample_rate <= 0 ||
                frame->ch_layout.nb_channels <= 0))
    return;
  // A damaged file can change the sound's format from one frame to the next:
  // the resampler is made again for the frame it gets.
  if (frame && d.resampler &&
      (frame->format != d.inFormat || frame->sample_rate != d.inRate ||
       av_channel_layout_compare(&frame->ch_layout, &d.inLayout) != 0))
    swr_free(&d.resampler);
  if (!d.resampler) {
    if (!frame) return;
    d.inFormat = frame->format;
    d.inRate = frame->sample_rate;
    av_channel_layout_uninit(&d.inLayout);
    av_channel_layout_copy(&d.inLayout, &frame->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const int r =
        swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &d.inLayout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    if (r < 0 || swr_init(d.resampler) < 0) {
      swr_free(&d.resampler);
      return;
    }
  }
  const int inSamples = frame ? frame->nb_samples : 0;
  const int room = swr_get_out_samples(d.resampler, inSamples);
  if (room <= 0) return;
  d.converted.resize(static_cast<size_t>(room) * 2);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.converted.data())};
  const int got = swr_convert(d.resampler, out, room,
                              frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
  d.convertedFrames = got > 0 ? static_cast<size_t>(got) : 0;
  d.convertedAt = 0;
}

// Moves converted frames into the ring as far as it has room.
void PushConverted(VideoDecoder& d) {
  const uint64_t w = d.written.load(std::memory_order_relaxed);
  const uint64_t room = kRingFrames - (w - d.played.load(std::memory_order_acquire));
  const size_t n = static_cast<size_t>(std::min<uint64_t>(room, d.convertedFrames - d.convertedAt));
  for (size_t i = 0; i < n; ++i) {
    const size_t slot = static_cast<size_t>((w + i) % kRingFrames);
    d.ring[slot * 2] = d.converted[(d.convertedAt + i) * 2];
    d.ring[slot * 2 + 1] = d.converted[(d.convertedAt + i) * 2 + 1];
  }
  d.convertedAt += n;
  d.soundFrames += n;
  d.written.store(w + n, std::memory_order_release);
}

} // namespace

VideoOpenResult OpenVideoDecoder(const std::string& path, int width, int height, bool soundOnlyPlays) {
  // The library's own messages about a game's files are not for the player.
  av_log_set_level(AV_LOG_QUIET);
  VideoOpenResult result;
  VideoDecoderPtr d(new VideoDecoder);
  d->width = width;
  d->height = height;
  d->stride = (width * 3 + 3) & ~3;
  d->picture.assign(static_cast<size_t>(d->stride) * height, 0);
  int r = OpenInput(&d->video.format, path);
  if (r >= 0) r = avformat_find_stream_info(d->video.format, nullptr);
  if (r < 0) {
    result.error = VideoOpenError::CannotOpen;
    result.reason = ErrorText(r);
    return result;
  }
  avformat_close_input(&d->video.format);
  r = OpenStreamReader(d->video, path, AVMEDIA_TYPE_VIDEO);
  if (r < 0 && soundOnlyPlays && OpenSound(*d, path) >= 0) {
    // Sound alone: no picture is ever due.
    d->hasSound = true;
    d->video.decoderDone = true;
    result.decoder = std::move(d);
    return result;
  }
  if (r < 0) {
    result.error = VideoOpenError::NoPicture;
    result.reason = ErrorText(r);
    return result;
  }
  const AVStream* stream = d->video.format->streams[d->video.stream];
  d->timeBase = stream->time_base;
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0)
    d->fallbackPictureMs = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
  d->pending = av_frame_alloc();
  d->shown = av_frame_alloc();
  const AVCodecParameters* par = stream->codecpar;
  if (width <= 0 || height <= 0 || par->width <= 0 || par->height <= 0 ||
      !sws_isSupportedInput(static_cast<AVPixelFormat>(par->format))) {
    result.error = VideoOpenError::CannotScale;
    result.reason = "the pictures cannot be scaled to the screen";
    return result;
  }
  d->hasSound = OpenSound(*d, path) >= 0;
  if (!d->hasSound) d->soundDecoded = true;
  result.decoder = std::move(d);
  return result;
}

bool AdvanceVideo(VideoDecoder& d, uint32_t ms) {
  bool changed = false;
  for (;;) {
    if (!d.pendingValid && !DecodePending(d)) break;
    if (d.pendingMs > static_cast<int64_t>(ms)) break;
    av_frame_unref(d.shown);
    av_frame_move_ref(d.shown, d.pending);
    d.pendingValid = false;
    d.shownEndMs = d.pendingEndMs;
    ++d.picturesShown;
    changed = true;
  }
  return changed && ScaleShown(d);
}

FrameView VideoPicture(const VideoDecoder& d) {
  return FrameView{d.picture.data(), d.width, d.height, d.stride};
}

uint32_t VideoPicturesShown(const VideoDecoder& d) { return d.picturesShown; }

uint32_t VideoNextPictureIn(const VideoDecoder& d, uint32_t ms) {
  const int64_t due = d.pendingValid ? d.pendingMs : d.shownEndMs;
  const int64_t wait = due - static_cast<int64_t>(ms);
  return wait <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(wait, kLongestPictureGapMs));
}

bool VideoFinished(const VideoDecoder& d, uint32_t ms) {
  if (d.pendingValid || !d.video.decoderDone || static_cast<int64_t>(ms) < d.shownEndMs) return false;
  if (!d.hasSound) return true;
  // The sound is over once all of it is decoded and its time has passed.
  return d.soundDecoded && static_cast<uint64_t>(ms) * kAudioRate >= d.soundFrames * 1000;
}

bool VideoHasSound(const VideoDecoder& d) { return d.hasSound; }

void FillVideoSound(VideoDecoder& d, size_t aheadFrames) {
  aheadFrames = std::min(aheadFrames, kRingFrames);
  while (!d.soundDecoded) {
    if (d.convertedAt < d.convertedFrames) {
      PushConverted(d);
      if (d.convertedAt < d.convertedFrames) return; // the ring is full
    }
    const uint64_t queued =
        d.written.load(std::memory_order_relaxed) - d.played.load(std::memory_order_acquire);
    if (queued >= aheadFrames) return;
    if (ReceiveFrame(d.audio, d.audioFrame)) {
      Convert(d, d.audioFrame);
      av_frame_unref(d.audioFrame);
      continue;
    }
    // The end: what the resampler still holds, then no more.
    Convert(d, nullptr);
    PushConverted(d);
    if (d.convertedAt < d.convertedFrames) return;
    d.soundDecoded = true;
    d.soundEnded.store(true, std::memory_order_release);
  }
}

size_t RenderVideoSound(void* source, int16_t* out, size_t frameCount) {
  VideoDecoder& d = *static_cast<VideoDecoder*>(source);
  // The mixer decodes ahead on the main thread: a dry ring is topped up here,
  // so that silence goes in only where the file has no more to give.
  if (d.written.load(std::memory_order_relaxed) - d.played.load(std::memory_order_relaxed) < frameCount)
    FillVideoSound(d, frameCount);
  const bool ended = d.soundEnded.load(std::memory_order_acquire);
  const uint64_t r = d.played.load(std::memory_order_relaxed);
  const uint64_t available = d.written.load(std::memory_order_acquire) - r;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(available, frameCount));
  for (size_t i = 0; i < n; ++i) {
    const size_t slot = static_cast<size_t>((r + i) % kRingFrames);
    out[i * 2] = d.ring[slot * 2];
    out[i * 2 + 1] = d.ring[slot * 2 + 1];
  }
  d.played.store(r + n, std::memory_order_release);
  if (n == frameCount || ended) return n;
  // Ran dry before the end: silence, the sound goes on.
  std::memset(out + n * 2, 0, (frameCount - n) * 2 * sizeof(int16_t));
  return frameCount;
}
