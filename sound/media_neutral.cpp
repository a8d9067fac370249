// The neutral media hooks of what is not built yet: MIDI, CD audio and video.
#include "core/engine.h"
#include "sound/media.h"

void StopCdMusic(Engine&) {}
void StopMidi(Engine&) {}
void StopVideo(Engine&) {}
void CloseCd(Engine&) {}
void PlayCdTrack(Engine&, int32_t) {}
