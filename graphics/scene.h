#pragma once
// The scene: what the background and the picture layers currently show.
#include <string>

struct Engine;

struct Scene {
  std::string backgroundName = "black";
  bool monochrome = false;
  bool negative = false;
};

// Restores the defaults of the standing pictures, sprites, bars, numbers and buttons.
void ResetSceneDefaults(Engine& engine);
