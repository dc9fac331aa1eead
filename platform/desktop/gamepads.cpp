/*
 * Loads SDL, starts its game-controller subsystem and turns pad activity into key states. Each
 * Poll runs at most once a millisecond: it applies the optional virtual pad, drains SDL's
 * controller events to open and close pads and record presses, then reads every open pad's buttons
 * and stick. Keys newly held count as pressed, and the whole held set goes to KeyStates. If SDL is
 * missing or fails to start, ready_ stays false and Poll does nothing.
 */
#include "gamepads.h"

#include "gamepad_keys.h"
#include "sdl_calls.h"
#include "virtual_pad.h"

namespace quorel {

Gamepads::Gamepads() {
  clock_.start();
  if (!LoadSdl()) return;
  // These hints tell SDL to leave signal handlers alone and to report pads even while the window
  // lacks focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!ready_) return;
  // Pads already there are announced as added at the first poll.
  virtualPad_ = VirtualPad::FromEnvironment();
}

Gamepads::~Gamepads() {
  if (!ready_) return;
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  virtualPad_.reset();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Poll(KeyStates& keys) {
  if (!ready_) return;
  int64_t now = clock_.elapsed();
  // polledAt_ is -1 before the first poll, so that poll always runs.
  if (polledAt_ >= 0 && now - polledAt_ < 1) return;
  polledAt_ = now;
  if (virtualPad_) virtualPad_->Apply();
  TakeEvents(keys);
  std::array<bool, 256> held = HeldKeys();
  for (int key = 0; key < 256; ++key)
    if (held[key] && !held_[key]) keys.PadPressed(key);
  held_ = held;
  keys.SetPadHeld(held);
}

void Gamepads::TakeEvents(KeyStates& keys) {
  SDL_GameControllerUpdate();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED) > 0) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) Open(e.cdevice.which);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) Close(e.cdevice.which);
    // A button pressed and let go again between two polls still counts as pressed.
    if (e.type == SDL_CONTROLLERBUTTONDOWN && pads_.count(e.cbutton.which))
      if (int key = KeyOfPadButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
        keys.PadPressed(key);
  }
  // Nobody else reads SDL's queue: drop what is not about pads.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void Gamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A device that is already open, for example one announced twice, is not opened a second time.
  if (pads_.count(id)) return;
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads_[id] = pad;
}

void Gamepads::Close(int instanceId) {
  auto it = pads_.find(instanceId);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second);
  pads_.erase(it);
}

std::array<bool, 256> Gamepads::HeldKeys() const {
  std::array<bool, 256> held{};
  for (const auto& [id, pad] : pads_) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
      auto button = static_cast<SDL_GameControllerButton>(b);
      if (SDL_GameControllerGetButton(pad, button)) held[KeyOfPadButton(button)] = true;
    }
    for (auto axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY})
      held[KeyOfPadAxis(axis, SDL_GameControllerGetAxis(pad, axis))] = true;
  }
  held[0] = false;  // what no key stands for
  return held;
}

}  // namespace quorel
