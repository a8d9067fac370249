#pragma once
// Test videos made with the codec library: a short MJPEG AVI with a PCM
// tone, or an MPEG-1 program stream, each picture one solid colour so that a
// screenshot tells which picture shows.
#include <cstdint>
#include <string>

enum class TestVideoFormat { MjpegAvi, Mpeg1 };

struct TestVideoSpec {
  TestVideoFormat format = TestVideoFormat::MjpegAvi;
  int width = 64;
  int height = 48;
  int pictures = 5;
  int picturesPerSecond = 25;
  bool tone = true; // AVI only: a square wave of kTestToneAmplitude for the whole length
};

constexpr int16_t kTestToneAmplitude = 8000;

// The colour (0xRRGGBB) of picture n.
uint32_t TestVideoColour(int picture);
// Writes the video; an empty string, or what failed.
std::string WriteTestVideo(const std::string& path, const TestVideoSpec& spec);
