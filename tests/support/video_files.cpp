// Writes the test videos with libavformat and libavcodec.
#include "tests/support/video_files.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

constexpr uint32_t kColours[] = {0xE00000, 0x00C000, 0x0000E0, 0xE0E000,
                                 0x00E0E0, 0xE000E0, 0xFFFFFF, 0x808080};
constexpr int kToneRate = 44100;
constexpr int kTonePeriod = 100; // samples: 441 Hz

struct Encoder {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&codec); }
};

struct Output {
  AVFormatContext* format = nullptr;
  bool opened = false;
  ~Output() {
    if (opened) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

std::string Fail(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// Sends frame (nullptr: the end) and writes every packet that comes out.
int Encode(Output& out, Encoder& e, AVFrame* frame) {
  int r = avcodec_send_frame(e.codec, frame);
  if (r < 0) return r;
  AVPacket* packet = av_packet_alloc();
  while ((r = avcodec_receive_packet(e.codec, packet)) == 0) {
    av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    r = av_interleaved_write_frame(out.format, packet);
    if (r < 0) break;
  }
  av_packet_free(&packet);
  return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
}

void FillPicture(AVFrame* f, uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const bool full = f->format == AV_PIX_FMT_YUVJ420P;
  double y = 0.299 * r + 0.587 * g + 0.114 * b;
  double u = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
  double v = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
  if (!full) {
    y = 16 + y * 219 / 255;
    u = 128 + (u - 128) * 224 / 255;
    v = 128 + (v - 128) * 224 / 255;
  }
  for (int row = 0; row < f->height; ++row)
    for (int x = 0; x < f->width; ++x)
      f->data[0][row * f->linesize[0] + x] = static_cast<uint8_t>(y + 0.5);
  for (int row = 0; row < f->height / 2; ++row)
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][row * f->linesize[1] + x] = static_cast<uint8_t>(u + 0.5);
      f->data[2][row * f->linesize[2] + x] = static_cast<uint8_t>(v + 0.5);
    }
}

} // namespace

uint32_t TestVideoColour(int picture) { return kColours[picture % (sizeof kColours / sizeof kColours[0])]; }

std::string WriteTestVideo(const std::string& path, const TestVideoSpec& spec) {
  av_log_set_level(AV_LOG_ERROR);
  const bool avi = spec.format == TestVideoFormat::MjpegAvi;
  Output out;
  int r = avformat_alloc_output_context2(&out.format, nullptr, avi ? "avi" : "mpeg", path.c_str());
  if (r < 0) return Fail("output", r);
  Encoder video;
  const AVCodec* videoCodec = avcodec_find_encoder(avi ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG1VIDEO);
  if (!videoCodec) return "no picture encoder";
  video.stream = avformat_new_stream(out.format, nullptr);
  video.codec = avcodec_alloc_context3(videoCodec);
  video.codec->width = spec.width;
  video.codec->height = spec.height;
  video.codec->time_base = AVRational{1, spec.picturesPerSecond};
  video.codec->framerate = AVRational{spec.picturesPerSecond, 1};
  video.codec->pix_fmt = avi ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  video.codec->gop_size = 1; // every picture stands alone: its colour comes back exactly
  video.codec->max_b_frames = 0;
  video.codec->bit_rate = 2000000;
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(video.codec, videoCodec, nullptr)) < 0) return Fail("picture encoder", r);
  avcodec_parameters_from_context(video.stream->codecpar, video.codec);
  video.stream->time_base = video.codec->time_base;

  Encoder audio;
  const bool tone = avi && spec.tone;
  if (tone) {
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    audio.stream = avformat_new_stream(out.format, nullptr);
    audio.codec = avcodec_alloc_context3(pcm);
    audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
    audio.codec->sample_rate = kToneRate;
    audio.codec->time_base = AVRational{1, kToneRate};
    av_channel_layout_default(&audio.codec->ch_layout, 2);
    if ((r = avcodec_open2(audio.codec, pcm, nullptr)) < 0) return Fail("sound encoder", r);
    avcodec_parameters_from_context(audio.stream->codecpar, audio.codec);
    audio.stream->time_base = audio.codec->time_base;
  }
  if ((r = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return Fail("open", r);
  out.opened = true;
  if ((r = avformat_write_header(out.format, nullptr)) < 0) return Fail("header", r);

  AVFrame* picture = av_frame_alloc();
  picture->format = video.codec->pix_fmt;
  picture->width = spec.width;
  picture->height = spec.height;
  av_frame_get_buffer(picture, 0);
  AVFrame* sound = av_frame_alloc();
  const int soundPerPicture = kToneRate / spec.picturesPerSecond;
  if (tone) {
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = kToneRate;
    av_channel_layout_default(&sound->ch_layout, 2);
    sound->nb_samples = soundPerPicture;
    av_frame_get_buffer(sound, 0);
  }
  std::string error;
  for (int n = 0; n < spec.pictures && error.empty(); ++n) {
    av_frame_make_writable(picture);
    FillPicture(picture, TestVideoColour(n));
    picture->pts = n;
    if ((r = Encode(out, video, picture)) < 0) error = Fail("picture", r);
    if (tone && error.empty()) {
      av_frame_make_writable(sound);
      auto* samples = reinterpret_cast<int16_t*>(sound->data[0]);
      for (int i = 0; i < soundPerPicture; ++i) {
        const int64_t at = int64_t(n) * soundPerPicture + i;
        const int16_t s =
            (at % kTonePeriod) < kTonePeriod / 2 ? kTestToneAmplitude : int16_t(-kTestToneAmplitude);
        samples[i * 2] = samples[i * 2 + 1] = s;
      }
      sound->pts = int64_t(n) * soundPerPicture;
      if ((r = Encode(out, audio, sound)) < 0) error = Fail("sound", r);
    }
  }
  av_frame_free(&picture);
  av_frame_free(&sound);
  if (error.empty() && (r = Encode(out, video, nullptr)) < 0) error = Fail("picture end", r);
  if (error.empty() && tone && (r = Encode(out, audio, nullptr)) < 0) error = Fail("sound end", r);
  if (error.empty() && (r = av_write_trailer(out.format)) < 0) error = Fail("trailer", r);
  return error;
}
