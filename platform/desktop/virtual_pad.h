// Test hook: when the environment variable QUOREL_TEST_PAD names a file, that file
// drives an SDL virtual gamepad. The program reads the lines added to it, one command
// each: "attach", "detach", "press BUTTON", "release BUTTON", "axis AXIS VALUE", with
// SDL's names for buttons and axes (a, b, x, y, back, start, dpup, dpdown, dpleft,
// dpright, leftx, lefty, ...). The window tests plug a pad in and press it this way.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <utility>

struct _SDL_Joystick;

namespace quorel {

class VirtualPad {
 public:
  // The hook when the variable is set and SDL can make the pad, else nothing.
  static std::unique_ptr<VirtualPad> FromEnvironment();
  explicit VirtualPad(std::string path) : path_(std::move(path)) {}
  ~VirtualPad();

  // Carries out the commands added to the file since the last call.
  void Apply();

 private:
  void Command(const std::string& line);
  void Attach();
  void Detach();

  std::string path_;
  std::ifstream file_;
  std::string partial_;
  _SDL_Joystick* joystick_ = nullptr;
};

}  // namespace quorel
