// Loading the lookback's page buttons once the define block has named them.
#include "text/lookback_buttons.h"

#include <optional>

#include "core/engine.h"
#include "graphics/picture_loader.h"

void LoadLookbackButtons(Engine& engine) {
  const LookbackSettings& settings = engine.lookbackSettings;
  LookbackButtons& buttons = engine.lookbackButtons;
  std::optional<OptionalPictures> quiet;
  if (!settings.buttonsGiven) quiet.emplace(engine);
  for (size_t i = 0; i < settings.buttonTags.size(); ++i) {
    // The same tag again keeps the picture it holds, stand-in or not (a full restart).
    const bool same = buttons.pictures[i].tag.view() == settings.buttonTags[i];
    const PictureLoad load = LoadPicture(engine, buttons.pictures[i], settings.buttonTags[i]);
    if (!same || load != PictureLoad::Loaded) buttons.standIn[i] = load == PictureLoad::Placeholder;
  }
}
