// The state word of each key number: held now (0x8000), pressed since the last
// query of that key (1). On X11 the held state is read from the display itself;
// elsewhere it follows the window's key and button events.
#pragma once
#include <QElapsedTimer>
#include <Qt>
#include <array>
#include <cstdint>
#include <vector>

namespace quorel {

class KeyStates {
 public:
  KeyStates();

  // From the window's events: the X keycode (0 when unknown) and the keysym.
  void KeyEvent(uint32_t keycode, uint32_t keysym, bool down);
  void ButtonEvent(Qt::MouseButton button, bool down);
  // From the gamepads: the keys they hold now, and a key they pressed.
  void SetPadHeld(const std::array<bool, 256>& held) { padHeld_ = held; }
  void PadPressed(int key) {
    if (key >= 1 && key <= 255) pressedSince_[key] = true;
  }
  // The window lost the keyboard: it hears no more releases.
  void ReleaseAll() { held_.fill(false); }

  uint16_t Query(int key);

 private:
  void Mark(int key, bool down);
  bool HeldOnDisplay(int key);
  void ReadDisplay();
  std::vector<int> KeysOfKeycode(uint32_t keycode);

  QElapsedTimer clock_;
  void* display_ = nullptr;  // the X11 Display, when there is one
  bool japanese_ = false;
  std::array<std::vector<uint8_t>, 256> keycodesOf_{};  // key number -> X keycodes
  // The display's state, read at most once a millisecond: /inkey asks for many keys.
  std::array<char, 32> keymap_{};
  unsigned pointerMask_ = 0;
  int64_t readAt_ = -1;
  std::array<bool, 256> held_{};
  std::array<bool, 256> pressedSince_{};
  std::array<bool, 256> padHeld_{};
};

}  // namespace quorel
