#pragma once
// The 50 sound channels (0 the voice, 1-49 effects, 10 also the interface
// sounds): each holds one fully decoded sound, played once or looping.
#include <cstdint>
#include <string_view>

struct Engine;

// Opens the platform's audio stream on the mixer (once).
void OpenAudioStream(Engine& engine);
// Starts the channels' output (once; later calls do nothing).
void StartDirectSound(Engine& engine);

enum class ChannelPlay { None, Once, Loop };

// Stops the channel, then loads file into it (unless sounds are blocked) and
// plays it as asked. quietByNodv: a missing file is also silent under `nodv`
// (the channel commands that play). False when nothing was loaded.
bool LoadChannel(Engine& engine, int channel, std::string_view file, ChannelPlay play, bool quietByNodv);
// Records loop and playing; plays the loaded sound from where it is (a sound
// still playing goes on, one that ended starts again).
void PlayChannel(Engine& engine, int channel, bool loop);
// Stores the attenuation and sets it on a loaded channel.
void ApplyChannelVolume(Engine& engine, int channel, int32_t attenuation);
// Whether channel is a channel number (0-49); the commands ignore others.
bool IsChannel(int32_t channel);
