// The language server of the script language: JSON-RPC messages in, messages out.
// Plain C++ with no platform header and no transport of its own: `quorel --lsp` frames
// its messages on standard input and output (stdio_transport.h); a browser worker can
// hand it message bodies directly.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorel::lsp {

// The files of the game folder that are not open in the editor: linked scripts, and
// the names offered inside the string arguments of /link, /pload, /music, /se, /open.
// Paths are absolute, '/'-separated, UTF-8: the path of a "file://" URI.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // The file's bytes, or nothing when it is missing or cannot be read.
  virtual std::optional<std::string> Read(const std::string& path) = 0;
  // The names of the entries of a folder (folders end with '/'); empty when none.
  virtual std::vector<std::string> List(const std::string& folder) = 0;
};

// Reads the host's own file system (what `quorel --lsp` uses).
class DiskFiles : public FileSource {
 public:
  std::optional<std::string> Read(const std::string& path) override;
  std::vector<std::string> List(const std::string& folder) override;
};

class Server {
 public:
  // `files` must outlive the server.
  explicit Server(FileSource& files);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Handles one JSON-RPC message body (a request, a notification or a response) and
  // returns the bodies to send, in order: its response, then notifications such as
  // textDocument/publishDiagnostics. Never throws; malformed input is answered with
  // the protocol's error.
  std::vector<std::string> Handle(std::string_view jsonMessage);

  // Where help on a command links to its manual section: the URI of docs/manual.md
  // ("file:///usr/share/doc/quorel/manual.md"); without it, a relative "manual.md".
  void SetManualUri(std::string uri);

  // After the "exit" notification: true, and the process's exit status (0 after
  // "shutdown", 1 without it).
  bool Exited() const;
  int ExitCode() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorel::lsp
