#pragma once
// The pictures the author tools build, apart from their files.
#include "graphics/surface.h"

// Any loaded picture as a 24-bit surface. False when there is no picture.
bool ToTrueColour(const DibBitmap& bitmap, Surface& out);
// An alpha picture from a rendering over black and one over white (white
// null: a white picture): the black rendering on the left, the mask on the
// right, fully transparent column pairs and top rows cut away. Pictures of
// different sizes are used where both have pixels.
bool BuildAlphaPicture(const Surface& black, const Surface* white, Surface& out);
// left, then right beside it, as high as right (top rows aligned).
bool JoinPictures(const Surface& left, const Surface& right, Surface& out);
