/*
 * Creates scratch folders, runs programs under a time limit, converts UTF-8 test text into code
 * page 932 script bytes and compares line lists. Run forks a child that joins its own process
 * group, sends its streams to files in a TempDir and executes the program. The parent polls until
 * the child exits or the time runs out, then reads both files back. Diff and HasSanitizerReport
 * work on lines split by SplitLines.
 */
#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cp932.h"

namespace harness {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quorel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!keep_) fs::remove_all(path_, ignored);
}

namespace {

// Runs in the child of a fork, which may have been made while other threads held
// locks: it calls only what is safe there, and allocates nothing.
[[noreturn]] void ExecChild(char* const* args, const fs::path& cwd, const fs::path& out, const fs::path& err) {
  // A group of its own lets the timeout kill the program together with any process it starts; Run
  // calls setpgid as well, so the group exists whichever side runs first.
  setpgid(0, 0);
  int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int nullFd = open("/dev/null", O_RDONLY);
  if (outFd < 0 || errFd < 0 || nullFd < 0 || chdir(cwd.c_str()) != 0) _exit(127);
  // Standard input is /dev/null, so a program that reads input gets end of file instead of
  // waiting.
  dup2(nullFd, 0);
  dup2(outFd, 1);
  dup2(errFd, 2);
  execv(args[0], args);
  _exit(127);
}

// Waits for the child; kills its whole process group when the time is up.
int WaitWithTimeout(pid_t pid, int timeoutSeconds, bool& timedOut) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      timedOut = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const fs::path& cwd, int timeoutSeconds) {
  // Output goes to files rather than pipes, so the parent can simply poll waitpid without draining
  // anything.
  TempDir logs;
  fs::path out = logs.Path() / "stdout", err = logs.Path() / "stderr";
  RunResult result;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) ExecChild(args.data(), cwd, out, err);
  setpgid(pid, pid);
  result.exitCode = WaitWithTimeout(pid, timeoutSeconds, result.timedOut);
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

std::optional<std::string> ToScriptBytes(const std::string& utf8) {
  if (utf8.find('\r') != std::string::npos) return std::nullopt;
  std::u16string text = cp932::fromUtf8(ReplaceAll(utf8, "\n", "\r\n"));
  std::string bytes = cp932::encode(text);
  // A character the code page lacks does not survive the round trip unchanged, and that is how
  // unfit text is detected.
  if (cp932::decode(bytes) != text) return std::nullopt;
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final LF opens no empty line: "a\n\nb\n" gives "a", "", "b", and "" gives no lines at all.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search resumes behind the inserted text, so replacing "\n" by "\r\n" changes each LF
  // exactly once.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Diff(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  // Above 4000 lines only the first difference is shown; at or below it, the counts fit uint16_t
  // and the table stays near 32 MB at most.
  constexpr size_t kMaxTable = 4000;
  size_t n = expected.size(), m = actual.size();
  std::ostringstream out;
  if (n > kMaxTable || m > kMaxTable) {
    size_t i = 0;
    while (i < n && i < m && expected[i] == actual[i]) ++i;
    out << "first difference at line " << i + 1 << " (expected " << n << " lines, got " << m << ")\n";
    if (i < n) out << "- " << expected[i] << "\n";
    if (i < m) out << "+ " << actual[i] << "\n";
    return out.str();
  }
  // Longest common subsequence, walked from the front.
  std::vector<std::vector<uint16_t>> common(n + 1, std::vector<uint16_t>(m + 1, 0));
  // common[i][j] is the length of the longest common subsequence of expected[i..] and actual[j..],
  // filled from the back.
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = expected[i] == actual[j] ? common[i + 1][j + 1] + 1
                                              : std::max(common[i + 1][j], common[i][j + 1]);
  size_t i = 0, j = 0;
  // An actual line is taken first when skipping it keeps the subsequence just as long, so expected
  // {a} against actual {b} gives "+ b" then "- a".
  while (i < n || j < m) {
    if (i < n && j < m && expected[i] == actual[j]) {
      out << "  " << expected[i++] << "\n";
      ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      out << "+ " << actual[j++] << "\n";
    } else {
      out << "- " << expected[i++] << "\n";
    }
  }
  return out.str();
}

namespace {

// Valgrind's lines start "==PID== ".
bool HasMemcheckLine(const std::string& err) {
  for (const std::string& line : SplitLines(err)) {
    // For "==123== x", "== " is found at 5 and the first non-digit after position 2 is also at 5;
    // end > 2 demands at least one digit.
    size_t end = line.find("== ", 2);
    if (line.starts_with("==") && end != std::string::npos && end > 2 &&
        line.find_first_not_of("0123456789", 2) == end)
      return true;
  }
  return false;
}

}  // namespace

bool HasSanitizerReport(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos ||
         HasMemcheckLine(err);
}

}  // namespace harness
