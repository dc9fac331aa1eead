// The keys a gamepad stands for: D-pad and left stick the arrow keys, A and Start
// Enter, B and Back Escape, X Space, Y the Z key.
#pragma once
#include <SDL_gamecontroller.h>

namespace quorel {

// The key number of a button, 0 for a button that is no key.
int KeyOfPadButton(SDL_GameControllerButton button);

// The arrow key a stick axis holds (left or up below the dead zone, right or down
// above it), 0 in the dead zone or for an axis that is no key.
int KeyOfPadAxis(SDL_GameControllerAxis axis, int value);

}  // namespace quorel
