// The studio's language worker: the checker that --check runs and the encoder of
// qrs2qrx, on files the worker has written into its in-memory file system.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/check.h"
#include "core/commands.h"
#include "core/interp.h"
#include "cp932.h"
#include "encode.h"
#include "paths.h"

namespace {

char* Copied(const std::string& s) {
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

}  // namespace

// The checker's lines for the script at `path`, one per line ("FILE:LINE: error: ..."),
// as UTF-8 the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* quorel_check(const char* path) {
  quorel::Interp in;
  in.commands = quorel::CommandTable();
  in.scriptArgument = paths::FromHostBytes(path);
  in.scriptArgumentPath = paths::CommandLinePath(path);
  quorel::CheckReport report = quorel::CheckScript(in);
  std::string out;
  for (const quorel::Text& line : report.lines) out += cp932::toUtf8(line) + "\n";
  return Copied(out);
}

// Writes the enciphered form of the script at `source` to `output`; the failure's
// message (UTF-8, the caller frees), or null.
extern "C" EMSCRIPTEN_KEEPALIVE char* quorel_encipher(const char* source, const char* output) {
  std::optional<std::string> failed = encoder::EncodeScript(source, output, encoder::ChooseKey());
  return failed ? Copied(*failed) : nullptr;
}

int main() { return 0; }
