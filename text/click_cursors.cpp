// The click-wait cursors, loaded again at every game reset.
#include "text/click_cursors.h"

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/picture_loader.h"
#include "text/text_window.h"

namespace {

constexpr const char* kCursorTags[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};

} // namespace

void LoadClickCursors(Engine& engine) {
  // A game need not ship its cursors: a missing one becomes a 2 x 2 black picture.
  const OptionalPictures optional(engine);
  for (int i = 0; i < 2; ++i) {
    Surface& cursor = engine.clickCursors.cursors[size_t(i)];
    const PictureLoad loaded = LoadPicture(engine, cursor, kCursorTags[i]);
    // In JPEG mode a cursor that did not come from its file is looked for as ".jpg".
    if (!engine.pictureLoadSettings.jpegMode || loaded == PictureLoad::Loaded) continue;
    const std::string retry = JpegRetryTag(kCursorTags[i]);
    if (LoadPicture(engine, cursor, retry) == PictureLoad::None)
      ScriptFailWith(engine, "ロードエラー(JPEGMODE)", "%s", retry);
  }
}
