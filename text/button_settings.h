#pragma once
// Define-block switches of the button waits; kept across full restarts.
struct ButtonSettings {
  bool useWheel = false;   // `usewheel`: the mouse wheel ends button waits
  bool keepWindow = false; // `btnnowindowerase`: button waits leave the text window and screen as they are
};
