// What a restart does to the screen, for the startup code that has no graphics.
#pragma once
#include "core/interp.h"

namespace quorel {

// Clears page 0 to its back colour and shows it at once.
void ClearScreenForRestart(Interp& in);

}  // namespace quorel
