#pragma once
// The button sheet: the picture loaded by btndef, which picture buttons and
// blt copy their rectangles from.
struct Engine;
struct Surface;

// The button sheet, or nullptr when none is loaded.
const Surface* ButtonSheet(Engine& engine);
