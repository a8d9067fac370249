#pragma once
// The steps after a completed copy: the start-menu shortcut (logged), the
// installation record, and the optional DirectX setup of the distribution.
#include "installer/installer.h"

void FinishInstallation(Installer& installer);
