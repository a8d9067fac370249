#pragma once
// Save files: the snapshot the interpreter refreshes at every save point, the
// flags that govern it, and saving and loading a slot.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_string.h"
#include "persist/state_stream.h"

struct Engine;

// What a load read that is applied only after the pictures were reloaded.
struct LoadedPictures {
  std::array<FixedString<255>, 2> cursorTags;
  FixedString<255> windowPictureTag;
  FixedString<255> buttonPictureTag; // the button sheet of btndef
  std::array<int32_t, 3> standingCells{};
  std::array<int32_t, 256> spriteCells{};
};

struct SaveState {
  bool saveEnabled = true;
  bool justLoaded = false;
  // The snapshot: the state block of the last save point, then, once the
  // first save after it appended it, the trailer.
  std::vector<uint8_t> snapshot = std::vector<uint8_t>(64 * 1024);
  StateStream stream;    // always writing into snapshot
  int32_t savePoint = 0; // offset into the script buffer
  bool trailerWritten = false;
  size_t stateBlockEnd = 0; // where the trailer goes, however often it is written
  // The state block was not written at the save point: the statement there
  // neither touches the page nor waits, so the next pass takes a save point
  // again, and until then the live state is the state at the save point.
  bool snapshotDeferred = false;
  // Per command (registry index): it only computes or jumps, so a save point
  // before it may be deferred. Filled at the first save point.
  std::array<bool, 1024> commandKeepsPage{};
  bool commandKeepsPageKnown = false;
  LoadedPictures loaded;
};

// A save file's script position: L newlines before the offset, and C colons
// from the offset back to the newline before it.
struct SavePoint {
  int32_t line = 0;
  int32_t statement = 0;
};
SavePoint SavePointOf(std::string_view script, int32_t offset);
// The offset of a save point in the script, or -1 when the script has no such
// position (it ends, or the line ends, first).
int32_t FindSavePoint(std::string_view script, SavePoint point);

// The name of a slot's file: "save%d.dat".
std::string SaveFileName(int32_t slot);

// Takes the save point: the script position and the state block. Before a
// statement that only computes or jumps (and at blanks, labels and comments)
// the state block is written only when a save needs it.
void TakeSnapshot(Engine& engine);
// The same, always writing the state block now.
void TakeSnapshotNow(Engine& engine);
// Writes a deferred state block.
void CompleteSnapshot(Engine& engine);
// Walks the saved state in the stream's direction; in read direction the
// values are stored into their owners without redrawing or playing anything.
void SerializeState(Engine& engine, StateStream& stream);
// Writes the snapshot with its trailer to the slot's file; false when the file could not be written
// (the old one is then left as it was).
bool SaveGame(Engine& engine, int32_t slot);
// Restores the game from the slot's file; does nothing when there is none.
void LoadGame(Engine& engine, int32_t slot);
// The two ends of every restore of a saved state (a slot, a kept page): the
// game is silenced first; afterwards the pictures and music the state names
// are loaded again, the screen is shown at once and the save point is taken.
void BeginStateRestore(Engine& engine);
void FinishStateRestore(Engine& engine);
void ResetSaveDefaults(Engine& engine);
