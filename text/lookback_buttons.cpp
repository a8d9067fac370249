// Loading the lookback's page buttons once the define block has named them.
#include "text/lookback_buttons.h"

#include <optional>

#include "core/engine.h"
#include "graphics/picture_loader.h"

void LoadLookbackButtons(Engine& engine) {
  const LookbackSettings& settings = engine.lookbackSettings;
  std::optional<OptionalPictures> quiet;
  if (!settings.buttonsGiven) quiet.emplace(engine);
  for (size_t i = 0; i < settings.buttonTags.size(); ++i)
    LoadPicture(engine, engine.lookbackButtons.pictures[i], settings.buttonTags[i]);
}
