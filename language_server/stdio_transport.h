// The protocol's base framing: "Content-Length: N\r\n\r\n" and N bytes of body.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "server.h"

namespace quorel::lsp {

// Cuts bodies out of a byte stream that arrives in reads of any size.
class FrameReader {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole body; nothing while it has not all arrived. A header without a
  // usable Content-Length is passed over, and `error` tells so.
  std::optional<std::string> Next(bool& error);

 private:
  std::string buffer_;
};

std::string Framed(std::string_view body);

// quorel --lsp: serves standard input and output until "exit" or the end of input.
// Returns the exit status.
int RunStdio(std::FILE* in, std::FILE* out);

}  // namespace quorel::lsp
