/*
 * Translates SDL game-controller buttons and left-stick axes into the Windows virtual-key numbers
 * that the key states use, with 0 meaning no key.
 */
#include "gamepad_keys.h"

namespace quorel {

namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kEnter = 13, kEscape = 27, kSpace = 32, kZ = 90;
// Half the stick's way: a lighter touch is drift, not a key.
constexpr int kDeadZone = 16384;

}  // namespace

int KeyOfPadButton(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kRight;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kDown;
    // Two buttons share each of these keys, so pressing either one marks the key.
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START: return kEnter;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return kEscape;
    case SDL_CONTROLLER_BUTTON_X: return kSpace;
    case SDL_CONTROLLER_BUTTON_Y: return kZ;
    default: return 0;
  }
}

int KeyOfPadAxis(SDL_GameControllerAxis axis, int value) {
  // Values strictly between -16384 and 16384 count as drift. For example, -20000 on LEFTX gives
  // the left arrow, while 16383 gives 0.
  if (value > -kDeadZone && value < kDeadZone) return 0;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) return value < 0 ? kLeft : kRight;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) return value < 0 ? kUp : kDown;
  return 0;
}

}  // namespace quorel
