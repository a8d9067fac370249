#pragma once
// Videos made with the codec library: a short MJPEG AVI with a PCM tone, or
// an MPEG-1 program stream with an MP2 tone. The test videos have each
// picture one solid colour, so that a screenshot tells which picture shows;
// the demo's generator draws its own pictures.
#include <cstdint>
#include <functional>
#include <string>

enum class TestVideoFormat { MjpegAvi, Mpeg1 };

struct TestVideoSpec {
  TestVideoFormat format = TestVideoFormat::MjpegAvi;
  int width = 64;
  int height = 48;
  int pictures = 5;
  int picturesPerSecond = 25;
  bool tone = true; // a square wave of kTestToneAmplitude for the whole length (PCM in AVI, MP2 in MPEG)
  int gopSize = 1;  // pictures from one stand-alone picture to the next
  int bitRate = 2000000;
};

constexpr int16_t kTestToneAmplitude = 8000;

// The colour (0xRRGGBB) of picture n.
uint32_t TestVideoColour(int picture);
// Writes the video, picture n being TestVideoColour(n) all over; an empty
// string, or what failed.
std::string WriteTestVideo(const std::string& path, const TestVideoSpec& spec);
// The same with each picture drawn by colour(picture, x, y) as 0xRRGGBB.
std::string WriteVideoFile(const std::string& path, const TestVideoSpec& spec,
                           const std::function<uint32_t(int, int, int)>& colour);
