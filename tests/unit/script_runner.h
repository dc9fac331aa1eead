// Loads and runs script bytes in an interpreter without a window: the bytes go to a
// temporary file, and a run ends in an outcome instead of a box.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/faults.h"
#include "core/interp.h"

namespace quorel::testing {

// A script file that exists while the object lives.
class TempScript {
 public:
  explicit TempScript(const std::string& bytes, const std::string& extension = ".qrs");
  ~TempScript();
  TempScript(const TempScript&) = delete;
  TempScript& operator=(const TempScript&) = delete;
  Text Path() const;

 private:
  std::filesystem::path path_;
};

struct Outcome {
  enum Kind { kEnded, kScriptError, kFault, kFatalBox };
  Kind kind = kEnded;
  Text message;  // the script error's message, or the fatal box's text
  int fault = 0;
  Text boxText;  // the text the error box would show
};

// The commands the language core provides by itself (/array).
void UseCoreCommands(Interp& in);

// Sets ScriptPath to the file and loads it (run = false) or loads and runs it.
Outcome LoadAndRun(Interp& in, const TempScript& script, bool run = true);
Outcome RunBytes(Interp& in, const std::string& bytes);

// The value of an expression in the interpreter's variables.
ScriptValue Value(const Interp& in, const char16_t* expression);

// The pieces as (text, line end) pairs, from entry 1 through the end piece.
std::vector<std::pair<Text, bool>> Pieces(const Interp& in);

std::string Utf8(const Text& text);

}  // namespace quorel::testing
