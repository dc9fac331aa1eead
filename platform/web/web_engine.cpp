/*
 * Builds the engine state around the host: the constructor fills the interpreter's links and hooks
 * the host's timer, mouse and present callbacks to it, and Run hands the script to the main loop.
 */
#include "web_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/commands.h"
#include "core/startup.h"
#include "sound/music.h"
#include "sound/sound.h"

extern "C" char* quorel_js_program_folder();

namespace quorel {

WebEngine::WebEngine(WebHost& host, GlyphSource& glyphs, std::unique_ptr<AudioOutput> audio, bool showScreen)
    : pages_(glyphs), screen_(pages_) {
  in_.host = &host;
  in_.pages = &pages_;
  in_.commands = CommandTable();
  in_.sound = std::make_shared<Sound>(std::move(audio), [&host](bool on) { host.SetMusicTimer(on); });
  // These callbacks capture this, so the host must not call them after the engine is destroyed.
  host.onMusicTimer = [this] { MusicTimerTick(in_); };
  host.onMouseMove = [this](double x, double y) {
    // Coordinates are rounded and clamped to the 16-bit range: 40000.4 becomes 32767 and -12.6
    // becomes -13.
    auto clamp = [](double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(v)))); };
    in_.mouseX = clamp(x);
    in_.mouseY = clamp(y);
  };
  pages_.PrepareStartScreen();
  if (showScreen) {
    pages_.SetView(&screen_);
    host.onPresent = [this] { screen_.Present(); };
  }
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
