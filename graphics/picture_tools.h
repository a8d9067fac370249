#pragma once
// The pictures the author tools build, apart from their files.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// How often each difference -255 ... 255 (index + 255) occurs between a value
// and the one before it in the same colour plane, walking a 24-bit picture in
// memory order (bottom row first); each plane starts from 0.
using DifferenceCounts = std::array<int64_t, 511>;
void CountDifferences(const Surface& picture, DifferenceCounts& counts);
// The report of grptest: the tag (CP932) in quotes, then "difference = count"
// for every difference that occurs, in rising order.
std::string DifferenceReport(std::string_view tag, const DifferenceCounts& counts);
