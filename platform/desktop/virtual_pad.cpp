#include "virtual_pad.h"

#include <cstdlib>
#include <sstream>

#include "sdl_calls.h"

namespace quorel {

std::unique_ptr<VirtualPad> VirtualPad::FromEnvironment() {
  const char* path = std::getenv("QUOREL_TEST_PAD");
  if (!path || !*path) return nullptr;
  return std::make_unique<VirtualPad>(path);
}

VirtualPad::~VirtualPad() { Detach(); }

void VirtualPad::Apply() {
  if (!file_.is_open()) file_.open(path_);
  char c;
  while (file_.get(c)) {
    if (c != '\n') {
      partial_ += c;
      continue;
    }
    Command(partial_);
    partial_.clear();
    // Each command is one change of the pad, as a real pad reports it.
    SDL_JoystickUpdate();
  }
  file_.clear();  // at the end of what was written so far: read on from here next time
}

void VirtualPad::Command(const std::string& line) {
  std::istringstream words(line);
  std::string verb, name;
  int value = 0;
  words >> verb >> name >> value;
  if (verb == "attach") Attach();
  if (verb == "detach") Detach();
  if (!joystick_) return;
  if (verb == "press" || verb == "release") {
    SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID)
      SDL_JoystickSetVirtualButton(joystick_, button, verb == "press" ? SDL_PRESSED : SDL_RELEASED);
  }
  if (verb == "axis") {
    SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (axis != SDL_CONTROLLER_AXIS_INVALID)
      SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
  }
}

// A pad whose buttons and axes are numbered as SDL's game-controller names them.
void VirtualPad::Attach() {
  if (joystick_) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "quorel test pad";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return;
  joystick_ = SDL_JoystickOpen(index);
}

void VirtualPad::Detach() {
  if (!joystick_) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

}  // namespace quorel
