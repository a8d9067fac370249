#pragma once
// The background and the standing pictures as the scene commands set them,
// for the commands and for rebuilding a saved scene.
#include <string_view>

struct Engine;

// Makes the background from its recorded name: "#rrggbb", "black", "white",
// or else an image tag (loaded, and centred when smaller than the screen).
// The name is recorded again. Nothing is marked dirty.
void SetBackground(Engine& engine, std::string_view name);

// Loads the tag into the standing picture at index (0 left, 1 centre,
// 2 right), stands it on the baseline centred on its anchor and marks its new
// area dirty.
void LoadStandingPicture(Engine& engine, int index, std::string_view tag);
