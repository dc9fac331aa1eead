#include "web_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/commands.h"
#include "core/startup.h"
#include "sound/music.h"

extern "C" char* quorel_js_program_folder();

namespace quorel {

WebEngine::WebEngine(WebHost& host) {
  in_.host = &host;
  in_.commands = CommandTable();
  host.onMouseMove = [this](double x, double y) {
    auto clamp = [](double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(v)))); };
    in_.mouseX = clamp(x);
    in_.mouseY = clamp(y);
  };
}

WebEngine::~WebEngine() = default;

int WebEngine::Run(const Text& script) { return RunMain(in_, script); }

}  // namespace quorel

std::string NodeProgramFolder() {
  char* folder = quorel_js_program_folder();
  std::string s = folder ? folder : "/";
  std::free(folder);
  return s;
}
