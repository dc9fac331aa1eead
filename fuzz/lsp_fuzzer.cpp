// Message streams for the language server: the input's first byte sets the size of the
// reads the rest arrives in; every framed body goes to the server, and every answer
// must be JSON. A game folder of two linking scripts and a picture is held in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "server.h"
#include "stdio_transport.h"

namespace {

class GameFiles : public quorel::lsp::FileSource {
 public:
  std::optional<std::string> Read(const std::string& path) override {
    auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> List(const std::string& folder) override {
    if (folder == "/g/") return {"pic.bmp", "start.qrs", "sub.qrs"};
    return {};
  }

 private:
  std::map<std::string, std::string> files_ = {
      {"/g/start.qrs", "*top\r\n$a=1\r\n/link \"sub.qrs\"\r\n"},
      {"/g/sub.qrs", "/msg $a:/pload 0,\"pic.bmp\",0,0\r\n/link \"start.qrs\"\r\n"},
      {"/g/pic.bmp", "BM"},
  };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = data[0] % 64 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  GameFiles files;
  quorel::lsp::Server server(files);
  quorel::lsp::FrameReader reader;
  for (size_t at = 0; at < stream.size() && !server.Exited(); at += chunk) {
    reader.Feed(stream.substr(at, chunk));
    bool error = false;
    while (auto body = reader.Next(error))
      for (const std::string& reply : server.Handle(*body))
        if (nlohmann::json::parse(reply, nullptr, false).is_discarded()) std::abort();
  }
  return 0;
}
