// The studio's language worker: the language server (the one `quorel --lsp` runs) and
// the encoder of qrs2qrx, over files the worker keeps in its in-memory file system.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "encode.h"
#include "server.h"

namespace {

char* Copied(const std::string& s) {
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

quorel::lsp::Server& TheServer() {
  static quorel::lsp::DiskFiles files;
  static quorel::lsp::Server server(files);
  // Hover links open the page's manual.
  static const bool linked = (server.SetManualUri(QUOREL_MANUAL_URI), true);
  (void)linked;
  return server;
}

}  // namespace

// Hands one JSON-RPC body to the server; the bodies it sends back, one a line (a body
// written by the server holds no line break), as UTF-8 the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* quorel_lsp_handle(const char* message) {
  std::string out;
  for (const std::string& body : TheServer().Handle(message)) out += body + "\n";
  return Copied(out);
}

// Writes the enciphered form of the script at `source` to `output`; the failure's
// message (UTF-8, the caller frees), or null.
extern "C" EMSCRIPTEN_KEEPALIVE char* quorel_encipher(const char* source, const char* output) {
  std::optional<std::string> failed = encoder::EncodeScript(source, output, encoder::ChooseKey());
  return failed ? Copied(*failed) : nullptr;
}

int main() { return 0; }
