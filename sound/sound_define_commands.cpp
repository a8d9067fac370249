// Define-block commands of sound and music: switches, plug-ins, default
// volumes and fade times.
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "sound/channels.h"
#include "sound/volumes.h"

namespace {

// Most of these handlers only record a setting that later playback consults. `dsound` also starts
// the output at once, and the default volumes go through the same reader and setters as the
// run-mode commands, so both share one range check and one stored value.
void CmdModeWaveDemo(Engine& engine) { engine.soundSettings.soundInSkip = true; }

void CmdNoDv(Engine& engine) { engine.soundSettings.quietMissingVoices = true; }

void CmdDSound(Engine& engine) {
  engine.soundSettings.startDevicesEarly = true;
  StartDirectSound(engine);
}

// soundpressplgin "library|extension": kept lower-cased, at most 50.
void CmdSoundPressPlugin(Engine& engine) {
  StringParam entry = ReadStringParam(engine);
  std::vector<std::string>& plugins = engine.soundSettings.plugins;
  // Tested before adding: with 49 entries one more fits, with 50 the command fails.
  if (plugins.size() >= kMaxSoundPlugins)
    ScriptFail(engine, "エラー", "Sound press plug-in設定が多すぎます。");
  std::string lower(entry.view());
  // Only ASCII capitals change, whatever the locale: "Conv.DLL|OGG" is kept as "conv.dll|ogg".
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  plugins.push_back(std::move(lower));
}

void CmdDefVoiceVol(Engine& engine) { SetVoiceVolume(engine, ReadVolumeParam(engine)); }

void CmdDefSeVol(Engine& engine) { SetSeVolume(engine, ReadVolumeParam(engine)); }

// With no piece active the value is just stored; PlayStreamed applies it when music starts.
void CmdDefMp3Vol(Engine& engine) { SetBgmVolume(engine, ReadVolumeParam(engine)); }

// The length of the whole fade, which FadeStreamed divides over the remaining attenuation steps:
// 2000 from attenuation 0 gives 20 per step. Zero stops the music without a fade.
void CmdMp3FadeOut(Engine& engine) { engine.music.mp3FadeTime = ReadNumberParam(engine); }

void CmdCdFadeOut(Engine& engine) { engine.music.cdFadeTime = ReadNumberParam(engine); }

} // namespace

namespace {

constexpr CommandEntry kSoundDefineCommands[] = {
    {"mode_wave_demo", CommandClass::DefineOnly, "", CmdModeWaveDemo},
    {"nodv", CommandClass::DefineOnly, "", CmdNoDv},
    {"dsound", CommandClass::DefineOnly, "", CmdDSound},
    {"soundpressplgin", CommandClass::DefineOnly, "s", CmdSoundPressPlugin},
    {"defvoicevol", CommandClass::DefineOnly, "n", CmdDefVoiceVol},
    {"defsevol", CommandClass::DefineOnly, "n", CmdDefSeVol},
    {"defmp3vol", CommandClass::DefineOnly, "n", CmdDefMp3Vol},
    {"mp3fadeout", CommandClass::DefineOnly, "n", CmdMp3FadeOut},
    {"cdfadeout", CommandClass::DefineOnly, "n", CmdCdFadeOut},
};

} // namespace

CommandTable SoundDefineCommands() { return kSoundDefineCommands; }
