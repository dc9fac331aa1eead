// The engine as both web entries set it up: the state, its pages and glyphs, and
// the host's events wired to them.
#pragma once
#include <memory>
#include <string>

#include "core/interp.h"
#include "graphics/pages.h"
#include "sound/audio_output.h"
#include "web_host.h"
#include "web_screen.h"

namespace quorel {

class WebEngine {
 public:
  // `glyphs` draws the text, `audio` plays the sound; `showScreen`: page 0 goes to
  // the player page's canvas.
  WebEngine(WebHost& host, GlyphSource& glyphs, std::unique_ptr<AudioOutput> audio, bool showScreen);
  ~WebEngine();
  Interp& State() { return in_; }
  // Runs the script (empty: start.qrx in the program folder); the exit status, or
  // -1 when the script ran to its end.
  int Run(const Text& script);

 private:
  Pages pages_;
  WebScreen screen_;
  Interp in_;
};

}  // namespace quorel

// The folder of quorel-node.js, ending in "/".
std::string NodeProgramFolder();
