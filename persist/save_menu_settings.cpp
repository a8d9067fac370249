/*
 * Builds the default list texts, converting UTF-8 literals to CP932; slotCount keeps its
 * initializer, 9.
 */
#include "persist/save_menu_settings.h"

#include "platform/encoding.h"

SaveMenuSettings DefaultSaveMenuSettings() {
  SaveMenuSettings settings;
  settings.saveTitle = Utf8ToCp932("＜セーブ＞");
  settings.loadTitle = Utf8ToCp932("＜ロード＞");
  settings.slotLabel = Utf8ToCp932("しおり");
  return settings;
}
