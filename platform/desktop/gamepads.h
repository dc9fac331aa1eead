// Gamepads through SDL's game-controller support, acting as the keys they stand for
// (gamepad_keys.h). Pads plugged in while the program runs are picked up; without a
// pad nothing changes.
#pragma once
#include <QElapsedTimer>
#include <array>
#include <map>
#include <memory>

#include "key_state.h"

struct _SDL_GameController;

namespace quorel {

class VirtualPad;

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes in what the pads did since the last call (at most once a millisecond) and
  // tells the keys what they hold and what was pressed.
  void Poll(KeyStates& keys);

 private:
  void Open(int deviceIndex);
  void Close(int instanceId);
  void TakeEvents(KeyStates& keys);
  std::array<bool, 256> HeldKeys() const;

  bool ready_ = false;
  std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
  std::array<bool, 256> held_{};
  QElapsedTimer clock_;
  int64_t polledAt_ = -1;
  std::unique_ptr<VirtualPad> virtualPad_;  // test hook
};

}  // namespace quorel
