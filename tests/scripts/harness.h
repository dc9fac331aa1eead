// Running the programs under test: temp folders, script conversion, processes, diffs.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace harness {

namespace fs = std::filesystem;

constexpr int kTimeoutSeconds = 30;

// A fresh folder, removed on destruction unless Keep() was called.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  fs::path path_;
  bool keep_ = false;
};

struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal or the timeout
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs argv[0] with the arguments in `cwd`, killed after `timeoutSeconds`.
RunResult Run(const std::vector<std::string>& argv, const fs::path& cwd, int timeoutSeconds = kTimeoutSeconds);

// UTF-8 text with LF line ends as code page 932 bytes with CR LF line ends;
// nothing when the text holds a CR or a character the code page lacks.
std::optional<std::string> ToScriptBytes(const std::string& utf8);

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);
// The lines of a text, without their LF.
std::vector<std::string> SplitLines(const std::string& text);
// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// Expected and actual lines side by side: "  " same, "- " expected only, "+ " actual only.
std::string Diff(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// A sanitizer's or Valgrind's report in a program's error output.
bool HasSanitizerReport(const std::string& err);

}  // namespace harness
