/*
 * Splits the protocol's framed byte stream into bodies and runs the server over standard input and
 * output. RunStdio reads raw chunks, feeds them to a FrameReader and hands each whole body to
 * Server::Handle. Each reply is written framed, with a flush after each message, until exit or the
 * end of input.
 */
#include "stdio_transport.h"

#include <unistd.h>

#include <cctype>

#include "documents.h"

namespace quorel::lsp {

namespace {

// The value of a "Content-Length" field in a header block; -1 when missing or bad.
long long ContentLength(std::string_view header) {
  // Header lines are split at CRLF, and field names are compared without regard to case. The value
  // must be 1 to 12 digits once spaces are trimmed, e.g. "content-length:  42 " gives 42; at 12
  // digits, length*10 stays far inside long long. A later Content-Length overrides an earlier one,
  // and lines without a colon are skipped.
  long long length = -1;
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find("\r\n", at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view field = header.substr(at, end - at);
    at = end + 2;
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(field.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "content-length") continue;
    std::string_view value = field.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.empty() || value.size() > 12) return -1;
    length = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return -1;
      length = length * 10 + (c - '0');
    }
  }
  return length;
}

}  // namespace

std::optional<std::string> FrameReader::Next(bool& error) {
  error = false;
  for (;;) {
    size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    long long length = ContentLength(std::string_view(buffer_).substr(0, end));
    if (length < 0) {
      // No usable length: the header block is dropped, and reading goes on after it.
      buffer_.erase(0, end + 4);
      error = true;
      continue;
    }
    // The body is taken only when all its bytes after the blank line have arrived; otherwise the
    // buffer stays as it is, and the next Feed adds to it.
    if (buffer_.size() - (end + 4) < static_cast<size_t>(length)) return std::nullopt;
    std::string body = buffer_.substr(end + 4, static_cast<size_t>(length));
    buffer_.erase(0, end + 4 + static_cast<size_t>(length));
    return body;
  }
}

// The length counts the body's bytes, not its characters.
std::string Framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

namespace {

// The installed manual beside the program (PREFIX/bin -> PREFIX/share/doc/quorel), else
// the source tree's that it was built from.
std::string ManualUri() {
  // readlink does not add a terminator, so exactly length bytes are copied. The two rfind cuts
  // drop the program name and its bin folder, e.g. /usr/bin/quorel gives
  // /usr/share/doc/quorel/manual.md.
  char exe[4096];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length > 0) {
    std::string path(exe, static_cast<size_t>(length));
    path = path.substr(0, path.rfind('/'));
    path = path.substr(0, path.rfind('/')) + "/share/doc/quorel/manual.md";
    if (access(path.c_str(), R_OK) == 0) return UriOfPath(path);
  }
  return UriOfPath(QUOREL_SOURCE_MANUAL);
}

}  // namespace

int RunStdio(std::FILE* in, std::FILE* out) {
  DiskFiles files;
  Server server(files);
  server.SetManualUri(ManualUri());
  FrameReader reader;
  char chunk[65536];
  int fd = fileno(in);
  for (;;) {
    // A read error or the end of input (got <= 0) leaves the loop and returns 1.
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    reader.Feed(std::string_view(chunk, static_cast<size_t>(got)));
    bool error = false;
    // Every whole body already buffered is handled before the next read.
    while (auto body = reader.Next(error)) {
      for (const std::string& reply : server.Handle(*body)) {
        std::string framed = Framed(reply);
        std::fwrite(framed.data(), 1, framed.size(), out);
      }
      std::fflush(out);
      // Exit is checked after each message's replies are flushed, so no message after exit is
      // handled.
      if (server.Exited()) return server.ExitCode();
    }
    if (error) std::fputs("quorel --lsp: a message without a valid Content-Length was passed over\n", stderr);
  }
  return 1;  // the input ended without "exit"
}

}  // namespace quorel::lsp
