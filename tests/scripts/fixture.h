// Script fixtures: NAME.qrs with NAME.expect, and what the .expect file asks for.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;

struct FileCheck {
  std::string path;                    // relative to the run folder
  std::optional<std::string> content;  // exact bytes; nothing: the file must not exist
};

struct Expectation {
  int exitCode = -1;
  bool encipher = false;
  bool utf8 = false;                     // the script is written as UTF-8,
  bool mark = true;                      // with the byte-order mark,
  bool lf = false;                       // and LF line ends in place of CR LF
  std::vector<std::string> checkLines;   // what quorel --check writes, line by line
  std::vector<std::string> traceLines;   // what quorel --trace writes, line by line
  std::vector<std::string> errorLines;   // lines standard error must hold
  std::vector<FileCheck> files;
  std::vector<std::string> transcript;
};

struct Fixture {
  std::string name;  // path below the fixture folder without ".qrs", "/" between parts
  fs::path script;   // NAME.qrs
  fs::path Sibling(const std::string& suffix) const;
};

// Every NAME.qrs below `root` that has a NAME.expect beside it, in path order.
// Folders NAME.files are supplied files, not fixtures.
std::vector<Fixture> Discover(const fs::path& root);

// Parses an .expect file; throws std::runtime_error naming the bad line.
Expectation ParseExpect(const fs::path& expect);

// Runs `quorel --check` on the script (named relative to `dir`, the run folder) when the
// expectation has check lines (or, with `cleanRuns`, when it expects exit status 0), and
// a traced run when it has trace lines; what differs from the expectation, or nothing.
std::string CompareToolOutput(const Expectation& e, const std::string& script, const fs::path& dir,
                              const std::vector<std::string>& answers, bool cleanRuns);

// A fixture's text (UTF-8, LF line ends) as the script bytes the expectation asks for;
// nothing when code page 932 text is asked for and the text does not fit it.
std::optional<std::string> ScriptBytes(const std::string& text, const Expectation& e);

}  // namespace fixture
