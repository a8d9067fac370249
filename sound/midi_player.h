#pragma once
// The MIDI player: FluidSynth with the General MIDI soundfont renders the
// piece as the audio stream pulls it; a repeated piece starts again from the
// 100 ms window timer once it has ended.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

// The synthesizer, made at the first piece and kept (loading the soundfont
// takes a while); the player of the current piece.
struct MidiSynth {
  void* settings = nullptr; // fluid_settings_t
  void* synth = nullptr;    // fluid_synth_t
  void* player = nullptr;   // fluid_player_t of the current piece
  MidiSynth() = default;
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;
  ~MidiSynth();
};

// The soundfonts tried, in order.
constexpr const char* kGeneralMidiSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                                  "/usr/share/sounds/sf2/default-GM.sf2",
                                                  "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

// Stops what plays, then plays the file (a .mid, or what a sound plug-in
// converts) once or repeated. A piece the synthesizer cannot open is silence.
void PlayMidi(Engine& engine, std::string_view name, bool repeat);
// The window timer's check: a repeated piece that ended starts again.
void RepeatMidiOnTimer(Engine& engine);
