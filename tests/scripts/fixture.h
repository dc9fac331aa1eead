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
  bool utf8 = false;                     // the script is written as UTF-8 with a byte-order mark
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

}  // namespace fixture
