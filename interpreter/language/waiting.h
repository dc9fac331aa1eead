// Waiting a number of milliseconds while the window handles its events.
#pragma once
#include <cstdint>

#include "core/interp.h"

namespace quorel {

// Returns after at least `ms` milliseconds of the host's clock, at once for 0 or
// less. Ends the program when the window is closed meanwhile.
void WaitMilliseconds(Interp& in, int32_t ms);

}  // namespace quorel
