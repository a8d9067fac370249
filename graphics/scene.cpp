#include "graphics/scene.h"

#include "core/engine.h"

// Standing pictures, sprites, bars, numbers and buttons are not built yet:
// only the background name has a default to restore.
void ResetSceneDefaults(Engine& engine) { engine.scene.backgroundName = "black"; }
