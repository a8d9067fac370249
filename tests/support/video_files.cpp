// Writes the test videos with libavformat and libavcodec.
#include "tests/support/video_files.h"

#include <algorithm>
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

// Owns the codec context; the stream belongs to the Output's format context and goes with it.
// avcodec_free_context accepts a null context, so an encoder that was not set up needs no special
// case.
struct Encoder {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&codec); }
};

// opened records that avio_open succeeded. The file must be closed before the format context that
// holds pb is freed, and a return before the open has nothing to close.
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
    // The encoder counts in its own time base, while writing the header may have given the stream
    // another: picture 1 at 1/25 s becomes 3600 in units of 1/90000 s.
    av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    r = av_interleaved_write_frame(out.format, packet);
    if (r < 0) break;
  }
  av_packet_free(&packet);
  // EAGAIN means the encoder wants more input and EOF that it is drained, both the normal end of
  // the loop.
  return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
}

// One picture in the encoder's YUV 4:2:0 (full range for MJPEG), colour
// taken at each pixel (the chroma from the top-left pixel of its square).
void FillPicture(AVFrame* f, int picture, const std::function<uint32_t(int, int, int)>& colour) {
  const bool full = f->format == AV_PIX_FMT_YUVJ420P;
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x) {
      const uint32_t rgb = colour(picture, x, y);
      const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      double luma = 0.299 * r + 0.587 * g + 0.114 * b;
      // Limited range maps 0-255 to 16-235: 0xE00000 has luma 66.98, stored as 67 in full range
      // and as 74 here.
      if (!full) luma = 16 + luma * 219 / 255;
      f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(luma + 0.5);
      if (x % 2 || y % 2) continue;
      double u = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
      double v = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
      if (!full) {
        // Chroma shrinks around its neutral value 128, to 16-240; a grey keeps 128 in both ranges.
        u = 128 + (u - 128) * 224 / 255;
        v = 128 + (v - 128) * 224 / 255;
      }
      f->data[1][(y / 2) * f->linesize[1] + x / 2] = static_cast<uint8_t>(u + 0.5);
      f->data[2][(y / 2) * f->linesize[2] + x / 2] = static_cast<uint8_t>(v + 0.5);
    }
}

} // namespace

// The eight colours repeat, so pictures 0 and 8 look alike.
uint32_t TestVideoColour(int picture) { return kColours[picture % (sizeof kColours / sizeof kColours[0])]; }

std::string WriteTestVideo(const std::string& path, const TestVideoSpec& spec) {
  return WriteVideoFile(path, spec, [](int picture, int, int) { return TestVideoColour(picture); });
}

// Sets up the container and its encoders, encodes each picture together with the sound up to its
// end, then drains the encoders and writes the trailer. The first failure ends the work and is
// returned as text; the destructors of Output and Encoder clean up on an early return.
std::string WriteVideoFile(const std::string& path, const TestVideoSpec& spec,
                           const std::function<uint32_t(int, int, int)>& colour) {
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
  // One tick is one picture, which lets the loop use the picture number as pts.
  video.codec->time_base = AVRational{1, spec.picturesPerSecond};
  video.codec->framerate = AVRational{spec.picturesPerSecond, 1};
  video.codec->pix_fmt = avi ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  video.codec->gop_size = spec.gopSize;
  video.codec->max_b_frames = 0;
  video.codec->bit_rate = spec.bitRate;
  if (avi) {
    // Fine quantisation: a solid colour comes back within a step or two.
    video.codec->flags |= AV_CODEC_FLAG_QSCALE;
    video.codec->global_quality = FF_QP2LAMBDA * 2;
  }
  // Some containers keep the codec headers apart from the packets; the flag has an effect only if
  // set before avcodec_open2.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(video.codec, videoCodec, nullptr)) < 0) return Fail("picture encoder", r);
  // Must follow avcodec_open2, which fills in the extradata copied here.
  avcodec_parameters_from_context(video.stream->codecpar, video.codec);
  video.stream->time_base = video.codec->time_base;

  Encoder audio;
  if (spec.tone) {
    const AVCodec* soundCodec = avcodec_find_encoder(avi ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_MP2);
    if (!soundCodec) return "no sound encoder";
    audio.stream = avformat_new_stream(out.format, nullptr);
    audio.codec = avcodec_alloc_context3(soundCodec);
    audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
    audio.codec->sample_rate = kToneRate;
    audio.codec->bit_rate = 192000;
    audio.codec->time_base = AVRational{1, kToneRate};
    av_channel_layout_default(&audio.codec->ch_layout, 2);
    if ((r = avcodec_open2(audio.codec, soundCodec, nullptr)) < 0) return Fail("sound encoder", r);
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
  // PCM takes any length; MP2 its fixed frame size.
  const int soundFrame = spec.tone && audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
  if (spec.tone) {
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = kToneRate;
    av_channel_layout_default(&sound->ch_layout, 2);
    sound->nb_samples = soundFrame;
    av_frame_get_buffer(sound, 0);
  }
  // 5 pictures at 25 a second make 5 * 44100 / 25 = 8820 samples.
  const int64_t soundTotal = int64_t(spec.pictures) * kToneRate / spec.picturesPerSecond;
  int64_t soundDone = 0;
  std::string error;
  for (int n = 0; n < spec.pictures && error.empty(); ++n) {
    // The encoder may still hold a reference to the last picture's buffer; this gets a private
    // copy before drawing over it.
    av_frame_make_writable(picture);
    FillPicture(picture, n, colour);
    picture->pts = n;
    if ((r = Encode(out, video, picture)) < 0) error = Fail("picture", r);
    // The sound up to the end of this picture.
    const int64_t soundDue = int64_t(n + 1) * kToneRate / spec.picturesPerSecond;
    // Sound follows each picture so that the two streams stay interleaved. Picture 0 at 25 a
    // second needs 1764 samples, which PCM meets with two frames of 1024; the surplus counts
    // towards the next picture.
    while (spec.tone && error.empty() && soundDone < soundDue) {
      av_frame_make_writable(sound);
      // PCM's last frame is cut to the exact total, for 8820 samples to 8820 - 8 * 1024 = 628,
      // while MP2 keeps whole frames and may run past the end.
      const int count = avi ? int(std::min<int64_t>(soundFrame, soundTotal - soundDone)) : soundFrame;
      sound->nb_samples = count;
      auto* samples = reinterpret_cast<int16_t*>(sound->data[0]);
      for (int i = 0; i < count; ++i) {
        // The phase comes from the position in the whole sound, so the wave does not break at
        // frame borders.
        const int64_t at = soundDone + i;
        const int16_t s =
            (at % kTonePeriod) < kTonePeriod / 2 ? kTestToneAmplitude : int16_t(-kTestToneAmplitude);
        samples[i * 2] = samples[i * 2 + 1] = s;
      }
      sound->pts = soundDone;
      soundDone += count;
      if ((r = Encode(out, audio, sound)) < 0) error = Fail("sound", r);
    }
  }
  av_frame_free(&picture);
  av_frame_free(&sound);
  // A null frame drains what the encoder still holds, which has to reach the file before the
  // trailer. Each step is skipped after an earlier error, so the first one is reported.
  if (error.empty() && (r = Encode(out, video, nullptr)) < 0) error = Fail("picture end", r);
  if (error.empty() && spec.tone && (r = Encode(out, audio, nullptr)) < 0) error = Fail("sound end", r);
  if (error.empty() && (r = av_write_trailer(out.format)) < 0) error = Fail("trailer", r);
  return error;
}
