#pragma once
// The one video player behind `avi` and `mpegplay`: it takes the window over
// from the game, shows the pictures on the engine clock, sends the sound to
// the mixer and returns when the video ends, is clicked away or is stopped.
#include <cstdint>
#include <memory>
#include <string_view>

#include "sound/sound_file.h"
#include "sound/video_decoder.h"

struct Engine;

struct VideoPlayer {
  bool playing = false;     // a video owns the window: paints show it, not the game
  bool graphActive = false; // the video is an `mpegplay` one
  bool paused = false;      // stopped for a switch between window and full screen
  uint32_t startedAt = 0;   // engine-clock ms at which the first picture was due
  uint32_t pausedAt = 0;
  std::unique_ptr<SoundFile> file; // an extracted file is deleted when this goes
  VideoDecoderPtr decoder;
};

// How the two commands report a file the player cannot play.
enum class VideoErrors {
  Reported, // `avi`: script errors "AVI Error 1" (cannot open), 2 (no picture), 3 (cannot scale)
  Silent,   // `mpegplay`: nothing is reported, the command ends at once
};

// Locates name (game folder, else the archives), plays it to its end, until a
// left click when skippable, or until the window closes.
void PlayVideo(Engine& engine, std::string_view name, bool skippable, VideoErrors errors);
// Shows the current picture again (a paint request while a video plays).
void RepaintVideo(Engine& engine);
// Around a switch between window and full screen: the clock and the sound
// stop, then go on where they were, and the picture is shown again.
void PauseVideo(Engine& engine);
void ResumeVideo(Engine& engine);
