// quorel --check: the problems of a script, and of the scripts it links by constant
// names, that can be found without running it. The language server reports the same
// findings.
#pragma once
#include <functional>
#include <vector>

#include "core/interp.h"

namespace quorel {

// One problem found.
struct Finding {
  const char* code = "";  // stable, for editors: "unknown-command", "never-stored", ...
  bool error = false;     // else a warning
  Text file;              // the script as lines name it
  Text path;              // the script as /link evaluated it (the start script: its full path)
  int32_t line = 0;       // as the script runs; 0 for a script that cannot be read at all
  // The part at fault: `length` UTF-16 units of the file's text from its byte `offset`
  // on, then `from` units further (a piece's leading text); no offset: the whole line.
  bool hasOffset = false;
  uint32_t offset = 0;
  int32_t from = 0, length = 0;
  Text message;
  Text statement;
};

struct CheckReport {
  std::vector<Finding> findings;  // in the order --check prints them
  std::vector<Text> lines;  // "FILE:LINE: error: ..." and "FILE:LINE: warning: ...", one per finding
  bool failed = false;      // an error was found, or the script could not be read
};

// Called after each script has loaded and been checked, with its pieces in `in`, and
// `path` as /link evaluated it.
using CheckedScript = std::function<void(const Interp& in, const Text& path)>;

// Checks the start script in.scriptArgumentPath, shown as in.scriptArgument.
// `in` needs its command table; nothing of it is run.
CheckReport CheckScript(Interp& in, const CheckedScript& checked = nullptr);

// The line --check prints for a finding.
Text FindingLine(const Finding& finding);

}  // namespace quorel
