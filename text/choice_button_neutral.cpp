// The button of `cselbtn` until the button table exists: no button is made.
#include "text/choices.h"

void AddCustomChoiceButton(Engine&, const CustomChoiceButton&) {}
