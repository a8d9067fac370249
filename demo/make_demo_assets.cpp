// Draws the demo game's pictures into a folder, from which the build packs the
// demo's archive: a sky background (coded SPB), a standing picture with its
// mask, an animated sprite, an 8-bit sign (coded LZSS), a photo (stored JPEG)
// the click-wait cursors, and the title screen with its lit button panel;
// and its sounds, synthesised: a looping piece of background music (OGG), a
// looping wind ambience and three short voice chirps (WAV).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sndfile.h>

#include "graphics/bmp.h"
#include "graphics/surface.h"
#include "platform/atomic_file.h"

namespace {

void Put(DibBitmap& b, int x, int y, uint32_t rgb) {
  uint8_t* p = RowOf(b, y) + 3 * x;
  p[0] = rgb & 0xFF;
  p[1] = (rgb >> 8) & 0xFF;
  p[2] = (rgb >> 16) & 0xFF;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto channel = [&](int shift) {
    const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    return static_cast<uint32_t>(std::lround(v)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

bool Save(const DibBitmap& b, const std::string& folder, const char* name) {
  if (SaveBmpFile(b, folder + "/" + name)) return true;
  std::fprintf(stderr, "make_demo_assets: cannot write %s\n", name);
  return false;
}

// A sky from deep blue to pale orange over two rows of hills.
bool Sky(const std::string& folder) {
  DibBitmap b;
  if (!CreateDibBitmap(b, 800, 600, 24)) return false;
  for (int y = 0; y < 600; ++y) {
    const uint32_t sky = Mix(0x1B2A6B, 0xF4B183, y / 600.0);
    const int far = 420;
    for (int x = 0; x < 800; ++x) {
      const int hillFar = far + static_cast<int>(25 * std::sin(x / 90.0));
      const int hillNear = 480 + static_cast<int>(35 * std::sin(x / 140.0 + 2.0));
      uint32_t c = sky;
      if (y > hillFar) c = Mix(0x3F5F4A, 0x2C4435, (y - hillFar) / 180.0);
      if (y > hillNear) c = Mix(0x2E5A2C, 0x1C3A1B, (y - hillNear) / 120.0);
      Put(b, x, y, c);
    }
  }
  return Save(b, folder, "bg_sky.bmp");
}

// A figure (head and robe) in the left half and its mask in the right half.
bool Figure(const std::string& folder) {
  const int w = 240, h = 480;
  DibBitmap b;
  if (!CreateDibBitmap(b, 2 * w, h, 24)) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double hx = x - w / 2.0, hy = y - 90.0;
      const double head = std::sqrt(hx * hx + hy * hy);
      const double robeHalf = 40 + (y - 150) * 0.22;
      double cover = 0;
      uint32_t colour = 0;
      if (head < 55) {
        cover = std::min(1.0, 55 - head);
        colour = Mix(0xF6D7C3, 0xE2B59A, (hy + 55) / 110.0);
      } else if (y >= 150 && std::abs(hx) < robeHalf) {
        cover = std::min(1.0, robeHalf - std::abs(hx));
        colour = Mix(0xB03A48, 0x6B1F2B, (y - 150) / 330.0);
      }
      // Black mask pixels are opaque, white ones transparent.
      const uint8_t m = static_cast<uint8_t>(255 - std::lround(255 * std::clamp(cover, 0.0, 1.0)));
      Put(b, x, y, colour);
      Put(b, w + x, y, (uint32_t(m) << 16) | (uint32_t(m) << 8) | m);
    }
  return Save(b, folder, "chara.bmp");
}

// Four cells of a turning star on a key-colour background (top-left pixel).
bool Star(const std::string& folder) {
  const int cell = 64;
  DibBitmap b;
  if (!CreateDibBitmap(b, 4 * cell, cell, 24)) return false;
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        const double dx = x - cell / 2.0 + 0.5, dy = y - cell / 2.0 + 0.5;
        const double angle = std::atan2(dy, dx) + c * 3.14159265 / 10;
        const double radius = 14 + 14 * std::pow(std::fabs(std::cos(2.5 * angle)), 3);
        const bool inside = std::sqrt(dx * dx + dy * dy) < radius;
        Put(b, c * cell + x, y,
            inside ? Mix(0xFFF2A0, 0xFFC800, std::sqrt(dx * dx + dy * dy) / 28) : 0xFF00FF);
      }
  return Save(b, folder, "star.bmp");
}

// An 8-bit sign with a small palette: coded LZSS in the archive.
bool Sign(const std::string& folder) {
  DibBitmap b;
  if (!CreateDibBitmap(b, 200, 60, 8)) return false;
  const uint32_t colours[4] = {0x202020, 0x8B5A2B, 0xD9A066, 0xFFFFFF};
  uint8_t* palette = PaletteOf(b);
  for (int i = 0; i < 4; ++i) {
    palette[4 * i] = colours[i] & 0xFF;
    palette[4 * i + 1] = (colours[i] >> 8) & 0xFF;
    palette[4 * i + 2] = (colours[i] >> 16) & 0xFF;
  }
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool border = x < 4 || y < 4 || x >= 196 || y >= 56;
      const bool plank = (y / 12) % 2 == 0;
      RowOf(b, y)[x] = border ? 1 : plank ? 2 : 3;
    }
  return Save(b, folder, "sign.bmp");
}

// The click-wait cursors: three cells each, a bouncing triangle.
bool Cursor(const std::string& folder, const char* name, bool page) {
  const int cell = 24;
  DibBitmap b;
  if (!CreateDibBitmap(b, 3 * cell, cell, 24)) return false;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        const int top = 4 + 2 * c, half = (y - top) / 2;
        const bool inside = y >= top && y < top + 14 && std::abs(x - cell / 2) <= 7 - half;
        Put(b, c * cell + x, y, inside ? (page ? 0x80C0FF : 0xFFFFFF) : 0x000000);
      }
  return Save(b, folder, name);
}

// A photo-like picture of a room, written as a JPEG.
bool Room(const std::string& folder) {
  const int w = 800, h = 600;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* encoded = nullptr;
  unsigned long encodedSize = 0;
  jpeg_mem_dest(&info, &encoded, &encodedSize);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 88, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(w * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < w; ++x) {
      uint32_t c = y < 380 ? Mix(0xE8DCC4, 0xC9B99A, y / 380.0) : Mix(0x7A5230, 0x4E3420, (y - 380) / 220.0);
      if (x > 520 && x < 700 && y > 90 && y < 300) c = Mix(0x9CC6E8, 0xE9F3FA, (y - 90) / 210.0); // window
      if ((x > 515 && x < 525) || (x > 695 && x < 705) || (x > 605 && x < 615 && y > 90 && y < 300)) {
        if (y > 85 && y < 305) c = 0xFFFFFF;
      }
      row[3 * x] = (c >> 16) & 0xFF;
      row[3 * x + 1] = (c >> 8) & 0xFF;
      row[3 * x + 2] = c & 0xFF;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const bool written = WriteFileAtomically(folder + "/room.jpg", encoded, encodedSize).ok();
  std::free(encoded);
  if (!written) std::fprintf(stderr, "make_demo_assets: cannot write room.jpg\n");
  return written;
}

// The start panel of the title screen: a rounded frame around a play
// triangle; lit, it glows gold instead of grey.
void Panel(DibBitmap& b, int left, int top, bool lit) {
  const int w = 160, h = 60;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
      const int dy = std::abs(y - h / 2);
      const bool triangle = x >= 66 && x < 100 && (x - 66) <= 2 * (18 - dy) && dy < 18;
      uint32_t c = lit ? Mix(0x5A4310, 0x8C6A1C, y / double(h)) : Mix(0x1E2236, 0x2C3250, y / double(h));
      if (frame) c = lit ? 0xFFD080 : 0x8890B0;
      if (triangle) c = lit ? 0xFFF4D0 : 0xC8CCDC;
      Put(b, left + x, top + y, c);
    }
}

// The title screen's night sky with the start panel at (320, 300).
bool Title(const std::string& folder) {
  DibBitmap b;
  if (!CreateDibBitmap(b, 800, 600, 24)) return false;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint32_t c = Mix(0x070A1C, 0x2A1E4A, y / 600.0);
      const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
      if (hash % 701 == 0) c = 0xE0E4F0; // scattered stars
      Put(b, x, y, c);
    }
  Panel(b, 320, 300, false);
  return Save(b, folder, "title.bmp");
}

// The button sheet of the title screen: the lit start panel.
bool TitleSheet(const std::string& folder) {
  DibBitmap b;
  if (!CreateDibBitmap(b, 160, 60, 24)) return false;
  Panel(b, 0, 0, true);
  return Save(b, folder, "title_lit.bmp");
}

// ---- Sounds ------------------------------------------------------------------

constexpr int kSoundRate = 22050;
constexpr double kPi = 3.14159265358979323846;

double NoteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// Writes interleaved float frames (-1 ... 1) as a sound file of the given format.
bool WriteSound(const std::string& folder, const char* name, const std::vector<float>& frames, int channels,
                int format) {
  const std::string path = folder + "/" + name;
  SF_INFO info{};
  info.samplerate = kSoundRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "make_demo_assets: cannot write %s: %s\n", name, sf_strerror(nullptr));
    return false;
  }
  if (format == (SF_FORMAT_OGG | SF_FORMAT_VORBIS)) {
    double quality = 0.4;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  const sf_count_t count = sf_count_t(frames.size() / size_t(channels));
  const bool written = sf_writef_float(file, frames.data(), count) == count;
  sf_close(file);
  if (!written) std::fprintf(stderr, "make_demo_assets: cannot write %s\n", name);
  return written;
}

// Eight seconds that loop: four bars of C, A minor, F and G as soft pads with
// a plucked arpeggio over them. Every note ends within its bar, so the end
// meets the start as each bar meets the next.
bool Music(const std::string& folder) {
  const double bar = 2.0;
  const int bars = 4;
  const size_t frames = size_t(bar * bars * kSoundRate);
  std::vector<float> out(frames * 2, 0.0f);
  const int chords[bars][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  auto add = [&](double start, double length, double hz, double level, double pan, bool pluck) {
    const size_t from = size_t(start * kSoundRate), count = size_t(length * kSoundRate);
    for (size_t i = 0; i < count && from + i < frames; ++i) {
      const double t = double(i) / kSoundRate;
      const double toEnd = length - t;
      double env = pluck ? std::exp(-t * 4.0) : std::min(1.0, t / 0.25) * std::min(1.0, toEnd / 0.5);
      env *= std::min(1.0, toEnd / 0.03); // no click where the note ends
      const double tone = std::sin(2 * kPi * hz * t) + (pluck ? 0.3 : 0.15) * std::sin(4 * kPi * hz * t);
      const double v = level * env * tone;
      out[(from + i) * 2] += float(v * (1 - pan));
      out[(from + i) * 2 + 1] += float(v * pan);
    }
  };
  for (int b = 0; b < bars; ++b) {
    const double start = b * bar;
    for (int n = 0; n < 3; ++n)
      add(start, bar, NoteHz(chords[b][n] - 12), 0.07, 0.35 + 0.15 * n, false);
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int step = 0; step < 8; ++step) {
      const int note = chords[b][pattern[step]] + (step >= 4 ? 12 : 0);
      add(start + step * bar / 8, bar - step * bar / 8, NoteHz(note), 0.12, step % 2 ? 0.7 : 0.3, true);
    }
  }
  return WriteSound(folder, "bgm.ogg", out, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

// Four seconds of soft wind: noise smoothed around the loop (so that its end
// runs into its start) and swelling twice.
bool Wind(const std::string& folder) {
  const size_t frames = size_t(4 * kSoundRate);
  std::vector<float> noise(frames);
  uint32_t seed = 12345;
  for (float& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
  }
  // Two passes of a one-pole low-pass that wraps around the loop.
  std::vector<float> smooth(noise);
  for (int pass = 0; pass < 2; ++pass) {
    float state = smooth[frames - 1];
    for (int lap = 0; lap < 2; ++lap)
      for (size_t i = 0; i < frames; ++i) {
        state += 0.04f * (smooth[i] - state);
        if (lap == 1) smooth[i] = state;
      }
  }
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double swell = 0.6 + 0.4 * std::sin(2 * kPi * 2.0 * double(i) / double(frames));
    out[i] = float(std::clamp(smooth[i] * 2.2 * swell, -1.0, 1.0));
  }
  return WriteSound(folder, "wind.wav", out, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// A voice chirp: syllables whose pitch glides, with a vowel-like overtone.
bool Voice(const std::string& folder, const char* name, const std::vector<int>& syllables, double basePitch) {
  const double syllable = 0.16;
  const size_t frames = size_t((syllables.size() * syllable + 0.1) * kSoundRate);
  std::vector<float> out(frames, 0.0f);
  double phase = 0;
  for (size_t s = 0; s < syllables.size(); ++s) {
    const size_t from = size_t(s * syllable * kSoundRate), count = size_t(syllable * kSoundRate);
    for (size_t i = 0; i < count; ++i) {
      const double t = double(i) / count;
      const double hz = basePitch * std::pow(2.0, (syllables[s] + 2.0 * t - 1.0) / 12.0);
      phase += 2 * kPi * hz / kSoundRate;
      const double env = std::sin(kPi * t);
      const double v = std::sin(phase) + 0.4 * std::sin(3 * phase) * (0.5 + 0.5 * std::sin(kPi * t * 3));
      out[from + i] = float(0.35 * env * env * v);
    }
  }
  return WriteSound(folder, name, out, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

bool Sounds(const std::string& folder) {
  return Music(folder) && Wind(folder) && Voice(folder, "voice1.wav", {0, 4, 2, 7}, 330) &&
         Voice(folder, "voice2.wav", {5, 3, 0}, 262) && Voice(folder, "voice3.wav", {2, 2, 7, 5, 9}, 392);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_assets FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = Sky(folder) && Figure(folder) && Star(folder) && Sign(folder) &&
                  Cursor(folder, "cursor0.bmp", false) && Cursor(folder, "cursor1.bmp", true) &&
                  Room(folder) && Title(folder) && TitleSheet(folder) && Sounds(folder);
  return ok ? 0 : 1;
}
