// The neutral media hooks of what is not built yet: CD audio.
#include "core/engine.h"
#include "sound/media.h"

void StopCdMusic(Engine&) {}
void CloseCd(Engine&) {}
void PlayCdTrack(Engine&, int32_t) {}
void PlayCdMusic(Engine&, int32_t, bool) {}
