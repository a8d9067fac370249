// Define-block commands of sound and music: switches, plug-ins, default
// volumes and fade times.
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

namespace {

void CmdModeWaveDemo(Engine& engine) { engine.soundSettings.soundInSkip = true; }

void CmdNoDv(Engine& engine) { engine.soundSettings.quietMissingVoices = true; }

void CmdDSound(Engine& engine) { engine.soundSettings.startDevicesEarly = true; }

// soundpressplgin "library|extension": kept lower-cased, at most 50.
void CmdSoundPressPlugin(Engine& engine) {
  StringParam entry = ReadStringParam(engine);
  std::vector<std::string>& plugins = engine.soundSettings.plugins;
  if (plugins.size() >= kMaxSoundPlugins)
    ScriptFail(engine, "エラー", "Sound press plug-in設定が多すぎます。");
  std::string lower(entry.view());
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  plugins.push_back(std::move(lower));
}

// A volume parameter 0-100 (100 is full volume), returned as an attenuation.
int32_t ReadVolume(Engine& engine) {
  const int32_t volume = ReadNumberParam(engine);
  if (volume < 0 || volume > 100) ScriptFail(engine, "エラー", "ボリュームは０～１００です。");
  return 100 - volume;
}

void CmdDefVoiceVol(Engine& engine) { engine.volumes.voice = ReadVolume(engine); }

void CmdDefSeVol(Engine& engine) { engine.volumes.se = ReadVolume(engine); }

void CmdDefMp3Vol(Engine& engine) { engine.volumes.bgm = ReadVolume(engine); }

void CmdMp3FadeOut(Engine& engine) { engine.music.mp3FadeTime = ReadNumberParam(engine); }

void CmdCdFadeOut(Engine& engine) { engine.music.cdFadeTime = ReadNumberParam(engine); }

}  // namespace

void RegisterSoundDefineCommands(CommandRegistry& registry) {
  BindCommand(registry, "mode_wave_demo", CmdModeWaveDemo);
  BindCommand(registry, "nodv", CmdNoDv);
  BindCommand(registry, "dsound", CmdDSound);
  BindCommand(registry, "soundpressplgin", CmdSoundPressPlugin);
  BindCommand(registry, "defvoicevol", CmdDefVoiceVol);
  BindCommand(registry, "defsevol", CmdDefSeVol);
  BindCommand(registry, "defmp3vol", CmdDefMp3Vol);
  BindCommand(registry, "mp3fadeout", CmdMp3FadeOut);
  BindCommand(registry, "cdfadeout", CmdCdFadeOut);
}
