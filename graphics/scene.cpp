#include "graphics/scene.h"

#include "core/engine.h"

void ResetSceneDefaults(Engine& engine) {
  Scene& scene = engine.scene;
  scene.backgroundName = "black";
  // A new picture: the last one's tag must not make its next load a no-op.
  CreateSurface(engine.screen.background, engine.window.screenWidth, engine.window.screenHeight);
  for (SpriteSlot& sprite : scene.sprites) {
    sprite.tag.clear();
    sprite.visible = 0;
    sprite.x = sprite.y = 0;
    ClearSurface(sprite.surface);
  }
  for (StandingPicture& picture : scene.standing) {
    picture.tag.clear();
    ClearSurface(picture.surface);
  }
  scene.allSpritesHidden = false;
  ClearBars(engine.barsAndNumbers);
  ClearNumbers(engine.barsAndNumbers);
  scene.animation = AnimationSchedule{};
}
