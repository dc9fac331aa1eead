/*
 * Finds script fixtures under a root folder and turns each .expect file into an Expectation, which
 * then drives how the script bytes are built and how the tool's --check and --trace output is
 * compared. Discover keeps a .qrs only when a .expect sits beside it. ParseExpect reads that file
 * line by line and hands file lines to ParseFileCheck and FromHex. CompareToolOutput and
 * ScriptBytes read only the parsed Expectation, so ParseExpect must run first.
 */
#include "fixture.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "harness.h"

namespace fixture {

fs::path Fixture::Sibling(const std::string& suffix) const {
  fs::path p = script;
  return p.replace_extension(suffix);
}

namespace {

// Only the folders above the file count: "x/y.files/z.qrs" has the parts "x" and "y.files" and is
// skipped, while a script named "y.files.qrs" itself is kept.
bool InsideSuppliedFiles(const fs::path& relative) {
  for (const fs::path& part : relative.parent_path())
    if (part.extension() == ".files" || part.extension() == ".d") return true;
  return false;
}

// Spaces may group the digits, so "0a 1B" becomes the two bytes 0x0a and 0x1b; an odd digit count
// or any other character throws with the whole line.
std::string FromHex(const std::string& hex, const std::string& line) {
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits.push_back(c);
  if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::runtime_error("bad hex in: " + line);
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

// "file PATH HEX", "file PATH" (bytes in NAME.expect.d/PATH) or "nofile PATH".
FileCheck ParseFileCheck(const fs::path& expect, const std::string& line) {
  std::istringstream words(line);
  std::string kind, path;
  words >> kind >> path;
  if (path.empty()) throw std::runtime_error("missing path in: " + line);
  if (kind == "nofile") return {path, std::nullopt};
  std::string hex;
  // The rest of the line, leading space included; a rest of only spaces, or nothing, means the
  // bytes are stored in a file.
  std::getline(words, hex);
  if (hex.find_first_not_of(' ') != std::string::npos) return {path, FromHex(hex, line)};
  // For "t.expect" and "file out/a.bin" the bytes come from "t.expect.d/out/a.bin"; Discover skips
  // .d folders, so scripts stored there are not fixtures.
  fs::path stored = expect.string() + ".d";
  stored /= path;
  if (!fs::is_regular_file(stored)) throw std::runtime_error("missing " + stored.string());
  return {path, harness::ReadFile(stored)};
}

}  // namespace

std::vector<Fixture> Discover(const fs::path& root) {
  std::vector<Fixture> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || p.extension() != ".qrs") continue;
    fs::path relative = fs::relative(p, root);
    if (InsideSuppliedFiles(relative)) continue;
    Fixture f{relative.replace_extension().generic_string(), p};
    if (fs::exists(f.Sibling(".expect"))) found.push_back(f);
  }
  // Sorting by name gives a fixed order, which the directory iterator does not promise.
  std::sort(found.begin(), found.end(), [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
  return found;
}

Expectation ParseExpect(const fs::path& expect) {
  Expectation e;
  bool sawExit = false;
  for (const std::string& line : harness::SplitLines(harness::ReadFile(expect))) {
    // A line holding a tab is a transcript line, and this test comes before the comment test, so a
    // transcript line may start with "#".
    if (line.find('\t') != std::string::npos) {
      e.transcript.push_back(line);
    } else if (line.empty() || line[0] == '#') {
      continue;
    } else if (line.rfind("exit ", 0) == 0 && !sawExit) {
      e.exitCode = std::stoi(line.substr(5));
      sawExit = true;
    } else if (line == "encipher") {
      e.encipher = true;
    } else if (line == "utf8") {
      e.utf8 = true;
    } else if (line == "utf8 lf") {
      // "utf8 lf" also drops the byte-order mark, so only a plain "utf8" line yields a marked
      // script.
      e.utf8 = e.lf = true;
      e.mark = false;
    } else if (line.rfind("check ", 0) == 0) {
      e.checkLines.push_back(line.substr(6));
    } else if (line.rfind("trace ", 0) == 0) {
      e.traceLines.push_back(line.substr(6));
    } else if (line.rfind("stderr ", 0) == 0) {
      e.errorLines.push_back(line.substr(7));
    } else if (line.rfind("file ", 0) == 0 || line.rfind("nofile ", 0) == 0) {
      e.files.push_back(ParseFileCheck(expect, line));
    } else {
      throw std::runtime_error(expect.string() + ": unknown line: " + line);
    }
  }
  if (!sawExit) throw std::runtime_error(expect.string() + ": no exit line");
  return e;
}

namespace {

std::string Compared(const char* what, const std::vector<std::string>& expected,
                     const std::vector<std::string>& actual) {
  if (expected == actual) return "";
  return std::string(what) + " (- expected, + actual):\n" + harness::Diff(expected, actual);
}

}  // namespace

std::string CompareToolOutput(const Expectation& e, const std::string& script, const fs::path& dir,
                              const std::vector<std::string>& answers, bool cleanRuns) {
  std::string problems;
  // With cleanRuns, a run expected to exit 0 must leave --check silent, because its empty
  // checkLines are compared against whatever --check writes.
  if ((cleanRuns && e.exitCode == 0) || !e.checkLines.empty()) {
    harness::RunResult r = harness::Run({QUOREL_BIN, "--check", script}, dir);
    problems += Compared("quorel --check", e.checkLines,
                         harness::SplitLines(harness::ReplaceAll(r.err, dir.string(), "{DIR}")));
  }
  if (!e.traceLines.empty()) {
    std::vector<std::string> argv = {QUOREL_BIN, "--headless", "--trace", "trace.txt"};
    argv.insert(argv.end(), answers.begin(), answers.end());
    argv.push_back(script);
    harness::Run(argv, dir);
    problems += Compared("quorel --trace", e.traceLines,
                         harness::SplitLines(harness::ReplaceAll(harness::ReadFile(dir / "trace.txt"), dir.string(), "{DIR}")));
    fs::remove(dir / "trace.txt");
  }
  return problems;
}

std::optional<std::string> ScriptBytes(const std::string& text, const Expectation& e) {
  if (!e.utf8) {
    auto bytes = harness::ToScriptBytes(text);
    // ToScriptBytes always gives CR LF ends, so the lf directive turns them back into LF.
    if (bytes && e.lf) *bytes = harness::ReplaceAll(*bytes, "\r\n", "\n");
    return bytes;
  }
  // UTF-8 text passes unconverted: "a\n" under plain utf8 becomes the UTF-8 byte-order mark
  // followed by "a\r\n".
  std::string bytes = e.lf ? text : harness::ReplaceAll(text, "\n", "\r\n");
  return e.mark ? "\xEF\xBB\xBF" + bytes : bytes;
}

}  // namespace fixture
