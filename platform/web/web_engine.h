// The engine as both web entries set it up: the state, its pages and sound, and
// the host's events wired to them.
#pragma once
#include <string>

#include "core/interp.h"
#include "web_host.h"

namespace quorel {

class WebEngine {
 public:
  explicit WebEngine(WebHost& host);
  ~WebEngine();
  Interp& State() { return in_; }
  // Runs the script (empty: start.qrx in the program folder); the exit status, or
  // -1 when the script ran to its end.
  int Run(const Text& script);

 private:
  Interp in_;
};

}  // namespace quorel

// The folder of quorel-node.js, ending in "/".
std::string NodeProgramFolder();
