#pragma once
// Settings of the sound-effect channels and the wave player made in the
// define block, and the player's sound and CD switches of the menu.
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxSoundPlugins = 50;

struct SoundSettings {
  bool soundInSkip = false;         // `mode_wave_demo`: sounds also start while skipping
  bool quietMissingVoices = false;  // `nodv`: a missing file of a playing channel command is not reported
  bool startDevicesEarly = false;   // `dsound`: open the sound-effect device at once, not at first use
  std::vector<std::string> plugins; // `soundpressplgin`: "library|extension", lower-cased, at most 50
  bool soundOn = true;              // menu: sound effects and waves play
  bool cdOn = true;                 // menu: CD audio plays
};
