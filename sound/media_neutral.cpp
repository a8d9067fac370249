// The neutral media hook of what is not built yet: video.
#include "core/engine.h"
#include "sound/media.h"

void StopVideo(Engine&) {}
