// The buttons are not built yet: btndef never loads a button sheet.
#include "text/button_sheet.h"

const Surface* ButtonSheet(Engine&) { return nullptr; }
