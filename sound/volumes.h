#pragma once
// The engine's three volumes as attenuations: 0 is full volume, 100 silence.
// They live for the whole run; the settings file keeps them between runs.
#include <cstdint>

struct Volumes {
  int32_t voice = 0; // sound channel 0
  int32_t se = 0;    // sound channels 1-49
  int32_t bgm = 0;   // streamed music
};

struct Engine;

// A volume parameter 0-100 (100 is full volume) as an attenuation; outside
// 0-100 it is a script error.
int32_t ReadVolumeParam(Engine& engine);
// Set a volume and apply it to the channels it governs.
void SetVoiceVolume(Engine& engine, int32_t attenuation);
void SetSeVolume(Engine& engine, int32_t attenuation);
void SetBgmVolume(Engine& engine, int32_t attenuation);
