// The run-mode commands of the sound channels, the wave player and the
// volumes. Each reads its parameters, then acts.
#include <cstdlib>
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "sound/channels.h"
#include "sound/media.h"
#include "sound/midi_player.h"
#include "sound/streamed_music.h"
#include "sound/volumes.h"

namespace {

// Handlers take their parameters from the script, turn them into plain values and pass them to the
// channel, wave, streamed-music, MIDI or CD functions, which do the playing. The table at the end
// ties script names to handlers, and several names may share one. Volumes cross this layer
// inverted: scripts give loudness, while the engine stores attenuation. The volume reader and
// setters sit outside the unnamed namespace because the define-block commands use them too.
struct ChannelFile {
  int32_t channel = 0;
  std::string file;
};

// The reads consume the script text, so their order must match the "n,a" pattern in the table:
// number, comma, string. The file name is copied, so the result owns its text.
ChannelFile ReadChannelFile(Engine& engine) {
  ChannelFile p;
  p.channel = ReadNumberParam(engine);
  ExpectComma(engine);
  p.file = std::string(ReadStringParam(engine).view());
  return p;
}

// An empty file stops the channel; else the file is loaded and played as asked.
void LoadOrStop(Engine& engine, const ChannelFile& p, ChannelPlay play, bool quietByNodv) {
  if (p.file.empty())
    StopChannel(engine, p.channel);
  else
    LoadChannel(engine, p.channel, p.file, play, quietByNodv);
}

// With quietByNodv true, `nodv` can silence the report of a missing file; `dwaveload` passes
// false, so that setting does not cover it.
void CmdDWave(Engine& engine) { LoadOrStop(engine, ReadChannelFile(engine), ChannelPlay::Once, true); }

void CmdDWaveLoop(Engine& engine) {
  const ChannelFile p = ReadChannelFile(engine);
  // Cleared even when the empty name only stops the channel, so a left-button release no longer
  // acts on a flag left by an earlier voice.
  engine.sound.wavePlayer.clickStopsVoice = false;
  LoadOrStop(engine, p, ChannelPlay::Loop, true);
}

// ChannelPlay::None loads without starting; `dwaveplay` or `dwaveplayloop` can start the channel
// later.
void CmdDWaveLoad(Engine& engine) { LoadOrStop(engine, ReadChannelFile(engine), ChannelPlay::None, false); }

void CmdDWavePlay(Engine& engine) { PlayChannel(engine, ReadNumberParam(engine), false); }

void CmdDWavePlayLoop(Engine& engine) { PlayChannel(engine, ReadNumberParam(engine), true); }

void CmdDWaveStop(Engine& engine) { StopChannel(engine, ReadNumberParam(engine)); }

void CmdWave(Engine& engine) {
  const std::string file(ReadStringParam(engine).view());
  engine.sound.wavePlayer.clickStopsVoice = false;
  if (file.empty())
    StopWave(engine);
  else
    PlayWave(engine, file, false);
}

void CmdWaveLoop(Engine& engine) {
  const std::string file(ReadStringParam(engine).view());
  engine.sound.wavePlayer.clickStopsVoice = false;
  PlayWave(engine, file, true);
}

void CmdWaveStop(Engine& engine) { StopWave(engine); }

// The streamed-music starts: repeat, and whether the piece belongs in save files.
void StartStreamed(Engine& engine, bool repeat, bool saved) {
  // An owned copy, because PlayStreamed still needs the name after stopping the old piece, which
  // may wait through a whole fade.
  const std::string file(ReadStringParam(engine).view());
  PlayStreamed(engine, file, repeat);
  // Set after PlayStreamed, which leaves this flag alone: during the old piece's fade the flag
  // still describes that piece.
  engine.sound.streamedPlayer.saved = saved;
}

void CmdMp3(Engine& engine) { StartStreamed(engine, false, false); }

void CmdMp3Save(Engine& engine) { StartStreamed(engine, false, true); }

void CmdMp3Loop(Engine& engine) { StartStreamed(engine, true, true); }

// play / playonce: "*N" is CD track N, anything else a MIDI file.
void StartMusic(Engine& engine, bool repeat) {
  // "*3" plays CD track 3; atoi gives 0 when no digits follow the star. An empty string goes to
  // PlayMidi.
  const std::string text(ReadStringParam(engine).view());
  if (!text.empty() && text[0] == '*')
    PlayCdMusic(engine, std::atoi(text.c_str() + 1), repeat);
  else
    PlayMidi(engine, text, repeat);
}

void CmdPlay(Engine& engine) { StartMusic(engine, true); }

void CmdPlayOnce(Engine& engine) { StartMusic(engine, false); }

// Streamed music comes last because StopStreamed may fade and wait; the other three have been told
// to stop by then. The sound channels are not touched.
void CmdStop(Engine& engine) {
  StopCdMusic(engine);
  StopMidi(engine);
  StopWave(engine);
  StopStreamed(engine);
}

void CmdPlayStop(Engine& engine) {
  StopCdMusic(engine);
  StopMidi(engine);
}

void CmdVoiceVol(Engine& engine) { SetVoiceVolume(engine, ReadVolumeParam(engine)); }

void CmdSeVol(Engine& engine) { SetSeVolume(engine, ReadVolumeParam(engine)); }

void CmdMp3Vol(Engine& engine) { SetBgmVolume(engine, ReadVolumeParam(engine)); }

void CmdVolTest(Engine&) {}

} // namespace

// Turns volume into attenuation: 100 becomes 0 (full), 30 becomes 70, 0 becomes 100 (silence).
int32_t ReadVolumeParam(Engine& engine) {
  const int32_t volume = ReadNumberParam(engine);
  if (volume < 0 || volume > 100) ScriptFail(engine, "エラー", "ボリュームは０～１００です。");
  return 100 - volume;
}

// Channel 0 is the voice channel; its volume is kept apart from the other channels.
void SetVoiceVolume(Engine& engine, int32_t attenuation) {
  engine.volumes.voice = attenuation;
  ApplyChannelVolume(engine, 0, attenuation);
}

void SetSeVolume(Engine& engine, int32_t attenuation) {
  engine.volumes.se = attenuation;
  // Covers channels 1 to 49. Channel 0 follows the voice volume, and the wave player's voice, 50,
  // lies past the loop's end.
  for (int channel = 1; channel < kChannelCount; ++channel)
    ApplyChannelVolume(engine, channel, attenuation);
}

// Nothing is stored here because SetStreamedVolume records volumes.bgm itself.
void SetBgmVolume(Engine& engine, int32_t attenuation) { SetStreamedVolume(engine, attenuation); }

namespace {

// Each pattern must agree with what its handler reads. `bgm` pairs with `mp3loop`, not `mp3`: it
// repeats and is saved, while `bgmonce` is the plain `mp3`.
constexpr CommandEntry kSoundCommands[] = {
    {"dwave", CommandClass::RunOnly, "n,a", CmdDWave},
    {"dwaveloop", CommandClass::RunOnly, "n,a", CmdDWaveLoop},
    {"dwaveload", CommandClass::RunOnly, "n,a", CmdDWaveLoad},
    {"dwaveplay", CommandClass::RunOnly, "n", CmdDWavePlay},
    {"dwaveplayloop", CommandClass::RunOnly, "n", CmdDWavePlayLoop},
    {"dwavestop", CommandClass::RunOnly, "n", CmdDWaveStop},
    {"wave", CommandClass::RunOnly, "a", CmdWave},
    {"waveloop", CommandClass::RunOnly, "a", CmdWaveLoop},
    {"wavestop", CommandClass::RunOnly, "", CmdWaveStop},
    {"mp3", CommandClass::RunOnly, "a", CmdMp3},
    {"bgmonce", CommandClass::RunOnly, "a", CmdMp3},
    {"mp3save", CommandClass::RunOnly, "a", CmdMp3Save},
    {"bgmsave", CommandClass::RunOnly, "a", CmdMp3Save},
    {"mp3loop", CommandClass::RunOnly, "a", CmdMp3Loop},
    {"bgm", CommandClass::RunOnly, "a", CmdMp3Loop},
    {"play", CommandClass::RunOnly, "a", CmdPlay},
    {"playonce", CommandClass::RunOnly, "a", CmdPlayOnce},
    {"stop", CommandClass::RunOnly, "", CmdStop},
    {"playstop", CommandClass::RunOnly, "", CmdPlayStop},
    {"voicevol", CommandClass::RunOnly, "n", CmdVoiceVol},
    {"sevol", CommandClass::RunOnly, "n", CmdSeVol},
    {"mp3vol", CommandClass::RunOnly, "n", CmdMp3Vol},
    {"bgmvol", CommandClass::RunOnly, "n", CmdMp3Vol}, // the same volume, as newer scripts name it
    {"voltest", CommandClass::RunOnly, "", CmdVolTest},
};

} // namespace

CommandTable SoundCommands() { return kSoundCommands; }
