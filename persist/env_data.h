#pragma once
// "envdata": the player's menu settings, kept between runs. Integers and
// NUL-terminated strings in this order; loading brings the menu and the
// engine into the stored state by posting the menu's own commands.
#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

struct EnvData {
  int32_t fullScreen = 0;  // display mode of the main window, 1 full screen
  int32_t soundOn = 1;     // sound effects and waves play
  int32_t menuSpeed = 1;   // text speed item: 0 slow, 1 normal, 2 fast
  int32_t pageMode = 0;    // display format: 1 one page at a time
  std::string font;        // the player's font (CP932)
  int32_t cdOn = 1;        // CD audio plays
  std::string cdDrive;     // "" the default device
  int32_t voiceVolume = 0; // attenuations 0 (full) to 100 (silent)
  int32_t seVolume = 0;
  int32_t bgmVolume = 0;
  int32_t skipStopsAtUnread = 1;
};

// Strings longer than a font name can be are not names: they read as "".
constexpr size_t kMaxEnvDataStringBytes = 999;

// The settings as the engine holds them now.
EnvData CurrentEnvData(const Engine& engine);
std::string EnvDataImage(const EnvData& data);
// The fields of a file: missing ones read as 0 and "", volumes outside
// 0-100 are brought into that range.
EnvData ParseEnvData(std::string_view image);
// Takes over the stored settings: the font, the volumes and the CD drive
// directly, the skip rule directly and through its menu item, the rest by
// posting menu commands; then lets up to 100 window messages through so that
// they take effect before the game starts.
void ApplyEnvData(Engine& engine, const EnvData& data);

// When "envdata" exists: reads and applies it.
void LoadEnvData(Engine& engine);
void WriteEnvData(Engine& engine);
