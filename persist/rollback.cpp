// Rollback: a page is kept when the player waited on it and the game moves on
// to the next save point; stepping back restores a kept page as a load
// restores a slot, and the game simply runs on from there. What lay after the
// page the player stepped back to is dropped once the game passes a wait there.
#include "persist/rollback.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "persist/save_state.h"
#include "sound/channels.h"
#include "sound/media.h"

namespace {

RollbackPage& PageAt(RollbackHistory& h, int32_t i) {
  return h.pages[size_t((h.oldest + i) % int32_t(h.pages.size()))];
}

// The slot the next page goes into: a new one until the ring is full, then the oldest's.
RollbackPage& NextSlot(RollbackHistory& h) {
  if (h.count < int32_t(h.pages.size())) return PageAt(h, h.count++);
  // The ring grows only while it fills from its first slot (the oldest moves only once it is full).
  if (int32_t(h.pages.size()) < h.capacity && h.oldest == 0) {
    if (h.pages.capacity() == 0) h.pages.reserve(size_t(h.capacity));
    h.pages.emplace_back();
    ++h.count;
    return h.pages.back();
  }
  RollbackPage& reused = PageAt(h, 0);
  h.oldest = (h.oldest + 1) % int32_t(h.pages.size());
  return reused;
}

void KeepCurrentPage(Engine& engine) {
  RollbackHistory& h = engine.rollback;
  const SaveState& saves = engine.saves;
  RollbackPage& page = NextSlot(h);
  page.state.assign(saves.snapshot.begin(), saves.snapshot.begin() + std::ptrdiff_t(saves.stateBlockEnd));
  page.lookback = engine.textDisplay.lookback.bytes;
  page.savePoint = saves.savePoint;
  page.random = h.current.random;
  page.loops.assign(h.current.loops.begin(), h.current.loops.begin() + h.current.loopCount);
}

void RestartLoops(Engine& engine, const std::vector<LoopingChannel>& loops) {
  for (const LoopingChannel& loop : loops)
    LoadChannel(engine, loop.channel, loop.file.view(), ChannelPlay::Loop, false);
}

void RestorePage(Engine& engine, const RollbackPage& page) {
  BeginStateRestore(engine);
  ByteReader bytes{std::string_view(reinterpret_cast<const char*>(page.state.data()), page.state.size())};
  StateStream s = ReadingStream(bytes);
  SerializeState(engine, s);
  // The history as it stood at the save point: what the page wrote after it is written again.
  LookbackBuffer& lookback = engine.textDisplay.lookback;
  lookback.bytes = page.lookback;
  std::fill(lookback.bytes.begin() + lookback.position, lookback.bytes.begin() + kLookbackBytes,
            uint8_t(' '));
  lookback.marked = lookback.position > 0 && lookback.bytes[size_t(lookback.position - 1)] == 0x01;
  engine.script.cursor = page.savePoint;
  engine.random = page.random;
  RestartLoops(engine, page.loops);
  FinishStateRestore(engine);
}

} // namespace

void NoteSavePointExtras(Engine& engine) {
  SavePointExtras& extras = engine.rollback.current;
  extras.random = engine.random;
  extras.loopCount = 0;
  const ChannelTable& table = engine.sound.channelTable;
  for (int32_t channel = 0; channel < kChannelCount; ++channel) {
    const ChannelState& state = table.channels[size_t(channel)];
    if (!state.loop || !state.playing || !state.loaded || state.file.size == 0) continue;
    LoopingChannel& loop = extras.loops[size_t(extras.loopCount++)];
    loop.channel = channel;
    loop.file = state.file;
  }
}

void KeepPageBeforeSavePoint(Engine& engine) {
  RollbackHistory& h = engine.rollback;
  if (engine.input.playerWaitsBegun == h.waitsAtSavePoint) return; // still the same page
  if (h.savePointKept) {
    // The page came back from the ring and the player went on from it.
    if (h.standing < h.count) h.count = h.standing + 1;
  } else if (h.keeping && h.capacity > 0 && engine.saves.stream.buffer != nullptr &&
             !engine.saves.snapshotDeferred) {
    h.count = std::min(h.count, h.standing);
    KeepCurrentPage(engine);
  }
  h.standing = h.count;
  h.savePointKept = false;
  h.waitsAtSavePoint = engine.input.playerWaitsBegun;
}

bool StepBack(Engine& engine) {
  RollbackHistory& h = engine.rollback;
  if (!h.keeping || h.capacity <= 0 || h.standing <= 0 || h.count <= 0) return false;
  const int32_t target = std::min(h.standing, h.count) - 1;
  // Restoring takes a save point: it must not keep the page being left.
  h.savePointKept = true;
  h.waitsAtSavePoint = engine.input.playerWaitsBegun;
  RestorePage(engine, PageAt(h, target));
  h.standing = target;
  h.savePointKept = true;
  h.waitsAtSavePoint = engine.input.playerWaitsBegun;
  // The page's text up to its first wait is shown at once, as after a click.
  engine.modes.pageAtOnce = true;
  engine.saves.justLoaded = true;
  engine.input.steppedBack = true;
  return true;
}

void ClearRollback(Engine& engine) {
  RollbackHistory& h = engine.rollback;
  h.count = 0;
  h.oldest = 0;
  h.standing = 0;
  h.savePointKept = false;
  h.waitsAtSavePoint = engine.input.playerWaitsBegun;
}

bool StepBackAllowed(const Engine& engine) {
  return engine.input.playerWaitDepth == 1 && !engine.systemMenu.active && engine.rollback.keeping &&
         engine.rollback.standing > 0;
}
