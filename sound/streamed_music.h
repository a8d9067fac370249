#pragma once
// Streamed music: the `mp3` and `bgm` families' player.
#include <cstdint>
#include <string_view>

struct Engine;

// Stops what plays (with its fade), then plays file once or repeated.
void PlayStreamed(Engine& engine, std::string_view file, bool repeat);
// The music's volume as an attenuation (kept as the engine's BGM volume).
void SetStreamedVolume(Engine& engine, int32_t attenuation);
// The window timer's check: a repeated piece that ended starts again (the
// mixer repeats it without a gap; this is for a file that cannot rewind).
void RepeatStreamedOnTimer(Engine& engine);
