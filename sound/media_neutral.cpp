#include "core/engine.h"
#include "sound/media.h"

void StopCdMusic(Engine&) {}
void StopMidi(Engine&) {}
void StopWave(Engine&) {}
void StopChannel(Engine&, int) {}
void StopStreamed(Engine&) {}
void StopVideo(Engine&) {}
void CloseCd(Engine&) {}
void ReleaseSoundDevices(Engine&) {}
void PlayOnChannel(Engine&, int, std::string_view) {}
void PlayWave(Engine&, std::string_view) {}
void PlaySystemSound(Engine&, std::string_view, bool) {}
void PlayCdTrack(Engine&, int32_t) {}
void OnMusicTimer(Engine&) {}
bool VoicePlaying(Engine&) { return false; }
