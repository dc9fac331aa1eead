/*
 * Test helpers that write script bytes to a temporary file, point an interpreter at it, and load
 * or run it. A script error, a runtime fault or a fatal box is caught and turned into an Outcome
 * instead of a box. Other helpers read back expression values, loaded pieces and UTF-8 text.
 */
#include "script_runner.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "core/commands.h"
#include "core/run.h"
#include "cp932.h"
#include "language/expression.h"

namespace quorel::testing {

TempScript::TempScript(const std::string& bytes, const std::string& extension) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorel_unit_XXXXXX").string() + extension;
  // mkstemps keeps the last extension.size() characters fixed, so the X's must come directly
  // before the extension.
  int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
  if (fd < 0) throw std::runtime_error("cannot create " + pattern);
  // Only the name is needed. The file is reopened in binary mode so the bytes are written without
  // newline translation.
  close(fd);
  path_ = pattern;
  std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempScript::~TempScript() { std::filesystem::remove(path_); }

Text TempScript::Path() const { return cp932::fromUtf8(path_.string()); }

void UseCoreCommands(Interp& in) {
  // Static, so the command table outlives this call while in.commands points at it.
  static const CommandEntry kCoreCommands[] = {{u"/array", CmdArray, 0}};
  in.commands = kCoreCommands;
}

// An Outcome stays kEnded when nothing is thrown. Exceptions of any other type pass through to the
// caller.
Outcome LoadAndRun(Interp& in, const TempScript& script, bool run) {
  Outcome o;
  in.scriptPath = script.Path();
  try {
    LoadScript(in);
    if (run) RunScript(in);
  } catch (const ScriptErrorRaised& e) {
    o.kind = Outcome::kScriptError;
    o.message = e.message;
    o.boxText = ScriptErrorText(in, e.message);
  } catch (const RuntimeFault& f) {
    o.kind = Outcome::kFault;
    o.fault = f.number;
    o.boxText = RuntimeErrorText(in, f);
  } catch (const FatalBox& box) {
    o.kind = Outcome::kFatalBox;
    o.message = box.text;
  }
  return o;
}

Outcome RunBytes(Interp& in, const std::string& bytes) {
  TempScript script(bytes);
  return LoadAndRun(in, script);
}

ScriptValue Value(const Interp& in, const char16_t* expression) {
  return Evaluate(in.vars, TextView(expression));
}

std::vector<std::pair<Text, bool>> Pieces(const Interp& in) {
  std::vector<std::pair<Text, bool>> out;
  // Entry 0 is skipped, so the list starts at the first loaded piece.
  for (size_t i = 1; i < in.pieces.size(); ++i) out.emplace_back(in.pieces[i].text, in.pieces[i].lineEnd);
  return out;
}

std::string Utf8(const Text& text) { return cp932::toUtf8(text); }

}  // namespace quorel::testing
