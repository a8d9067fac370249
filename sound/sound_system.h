#pragma once
// The live sound state: the mixer, the 50 sound channels, the wave player,
// the streamed music, MIDI, the CD player, the video player and the link to the platform's audio stream.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fixed_string.h"
#include "sound/cd_player.h"
#include "sound/midi_player.h"
#include "sound/mixer.h"
#include "sound/music_stream.h"
#include "sound/sound_file.h"
#include "sound/video_player.h"

class Platform;

struct ChannelState {
  int32_t attenuation = 0; // the attenuation last applied, 0 (full) ... 100 (silent)
  bool loaded = false;     // holds a decoded sound
  bool loop = false;
  bool playing = false; // stays set when the sound ends by itself
  FixedString<255> file; // the sound loaded, as the script named it
};

struct ChannelTable {
  bool started = false; // the channels' output was started (`dsound` or the first channel command)
  std::array<ChannelState, kChannelCount> channels;
};

struct WavePlayer {
  bool repeat = false;          // a looping wave is restarted on the 100 ms timer
  bool clickStopsVoice = false; // a `v` voice plays: the next left-button release stops it
};

struct StreamedPlayer {
  bool active = false;
  bool saved = false;              // the music belongs in save files (`mp3save`, `bgm`, ...), not `mp3`
  std::unique_ptr<SoundFile> file; // kept until the player stops (an extracted file is deleted then)
  std::unique_ptr<MusicStream> stream;
};

struct MidiPlayer {
  // The soundfonts tried for the synthesizer, in order (the General MIDI ones installed with the engine).
  std::vector<std::string> soundFonts{std::begin(kGeneralMidiSoundFonts), std::end(kGeneralMidiSoundFonts)};
  std::unique_ptr<MidiSynth> synth;
  std::unique_ptr<SoundFile> file; // the piece's file, kept while it plays
};

// The platform pulls the mixer from openAudio on; the link closes the stream
// before the mixer goes, whatever ends the engine.
struct AudioStreamLink {
  Platform* platform = nullptr; // set while the stream is open
  AudioStreamLink() = default;
  AudioStreamLink(const AudioStreamLink&) = delete;
  AudioStreamLink& operator=(const AudioStreamLink&) = delete;
  ~AudioStreamLink();
};

struct SoundSystem {
  Mixer mixer;
  ChannelTable channelTable;
  WavePlayer wavePlayer;
  StreamedPlayer streamedPlayer;
  MidiPlayer midiPlayer;
  CdPlayer cdPlayer;
  int32_t cdRestoreVolume = -1; // the CD volume set at the end of the run (-1: none)
  VideoPlayer videoPlayer;      // its sound is read by the stream: destroyed after the stream closes
  AudioStreamLink stream;       // last: destroyed first
};
