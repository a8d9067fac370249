// The MIDI player on FluidSynth. The player keeps time by the samples the
// synthesizer renders, so a piece plays the same on the virtual clock.
#include "sound/midi_player.h"

#include <fluidsynth.h>

#include "core/engine.h"
#include "sound/channels.h"
#include "sound/media.h"
#include "sound/sound_file.h"

namespace {

fluid_synth_t* SynthOf(const MidiSynth& m) { return static_cast<fluid_synth_t*>(m.synth); }
fluid_player_t* PlayerOf(const MidiSynth& m) { return static_cast<fluid_player_t*>(m.player); }

void DeletePlayer(MidiSynth& m) {
  if (!m.player) return;
  fluid_player_stop(PlayerOf(m));
  delete_fluid_player(PlayerOf(m));
  m.player = nullptr;
}

// Renders the piece for the mixer; nothing once its player has finished.
size_t RenderMidi(void* source, int16_t* out, size_t frameCount) {
  const MidiSynth& m = *static_cast<const MidiSynth*>(source);
  if (!m.player) return 0;
  // The player reports playing on after its last event; the piece ends at its last tick.
  fluid_player_t* player = PlayerOf(m);
  if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) return 0;
  const int total = fluid_player_get_total_ticks(player);
  if (total > 0 && fluid_player_get_current_tick(player) > total) return 0;
  fluid_synth_write_s16(SynthOf(m), static_cast<int>(frameCount), out, 0, 2, out, 1, 2);
  return frameCount;
}

// The synthesizer with its soundfont, made once; false when it cannot be had.
bool EnsureSynth(Engine& engine) {
  MidiPlayer& midi = engine.sound.midiPlayer;
  if (midi.synth) return midi.synth->synth != nullptr;
  midi.synth = std::make_unique<MidiSynth>();
  MidiSynth& m = *midi.synth;
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return false;
  m.settings = settings;
  fluid_settings_setnum(settings, "synth.sample-rate", kAudioRate);
  fluid_settings_setnum(settings, "synth.gain", 0.5);
  // Time by rendered samples, not by a system timer thread: deterministic, and
  // the piece never runs ahead of what is heard.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) return false;
  for (const std::string& font : midi.soundFonts) {
    if (fluid_is_soundfont(font.c_str()) && fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED) {
      m.synth = synth;
      return true;
    }
  }
  delete_fluid_synth(synth);
  return false;
}

// A new player of the remembered file, started and handed to the mixer.
void StartPiece(Engine& engine) {
  MidiPlayer& midi = engine.sound.midiPlayer;
  MidiSynth& m = *midi.synth;
  // The player reads the file only once it plays: a file that is no piece is refused here.
  if (!fluid_is_midifile(midi.file->path.c_str())) return;
  fluid_player_t* player = new_fluid_player(SynthOf(m));
  if (!player) return;
  if (fluid_player_add(player, midi.file->path.c_str()) != FLUID_OK ||
      fluid_player_play(player) != FLUID_OK) {
    delete_fluid_player(player);
    return;
  }
  m.player = player;
  OpenAudioStream(engine);
  SetMixerStream(engine.sound.mixer, kMidiSlot, RenderMidi, &m);
}

} // namespace

MidiSynth::~MidiSynth() {
  DeletePlayer(*this);
  if (synth) delete_fluid_synth(SynthOf(*this));
  if (settings) delete_fluid_settings(static_cast<fluid_settings_t*>(settings));
}

void PlayMidi(Engine& engine, std::string_view name, bool repeat) {
  StopMidi(engine);
  engine.music.midiRepeat = false;
  if (name.empty()) return;
  engine.music.midiName = std::string(name);
  auto file = std::make_unique<SoundFile>();
  if (!LocateSoundFile(engine, name, engine.pictureLoadSettings.noLoadError, *file, "mid", "Orvntmp.mid"))
    return;
  // No synthesizer or soundfont, or a file it cannot open: no music, no message.
  if (!EnsureSynth(engine)) return;
  MidiPlayer& midi = engine.sound.midiPlayer;
  midi.file = std::move(file);
  StartPiece(engine);
  if (!midi.synth->player) {
    midi.file.reset();
    return;
  }
  engine.music.midiRepeat = repeat;
}

void StopMidi(Engine& engine) {
  MidiPlayer& midi = engine.sound.midiPlayer;
  if (!midi.synth || !midi.synth->player) return;
  SetMixerStream(engine.sound.mixer, kMidiSlot, nullptr, nullptr);
  DeletePlayer(*midi.synth);
  // Notes still sounding are cut, so the next piece starts clean.
  fluid_synth_system_reset(SynthOf(*midi.synth));
  midi.file.reset();
  engine.music.midiName.clear();
}

void RepeatMidiOnTimer(Engine& engine) {
  MidiPlayer& midi = engine.sound.midiPlayer;
  if (!engine.music.midiRepeat || !midi.synth || !midi.synth->player) return;
  if (!MixerStreamEnded(engine.sound.mixer, kMidiSlot)) return;
  SetMixerStream(engine.sound.mixer, kMidiSlot, nullptr, nullptr);
  DeletePlayer(*midi.synth);
  StartPiece(engine);
}
