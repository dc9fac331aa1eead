// quorel --check: the problems of a script, and of the scripts it links by constant
// names, that can be found without running it.
#pragma once
#include <vector>

#include "core/interp.h"

namespace quorel {

struct CheckReport {
  std::vector<Text> lines;  // "FILE:LINE: error: ..." and "FILE:LINE: warning: ..."
  bool failed = false;      // an error was found, or the script could not be read
};

// Checks the start script in.scriptArgumentPath, shown as in.scriptArgument.
// `in` needs its command table; nothing of it is run.
CheckReport CheckScript(Interp& in);

}  // namespace quorel
