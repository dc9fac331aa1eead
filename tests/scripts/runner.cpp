// Runs every script fixture through the real binary and compares what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "fixture.h"
#include "fixture_setup.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using fixture::Expectation;
using fixture::Fixture;

// Each check with no content means the file must be absent; otherwise it must be a regular file
// whose bytes equal the content exactly.
void CheckFiles(const Expectation& e, const fs::path& dir) {
  for (const fixture::FileCheck& check : e.files) {
    fs::path p = dir / check.path;
    if (!check.content) {
      EXPECT_FALSE(fs::exists(p)) << check.path << " should not exist";
    } else if (!fs::is_regular_file(p)) {
      ADD_FAILURE() << check.path << " was not written";
    } else {
      EXPECT_EQ(harness::ReadFile(p), *check.content) << "bytes of " << check.path;
    }
  }
}

// QUOREL_TEST_WRAPPER: a command line, its words split at blanks, that every run
// goes through (the memory checker's run of the fixtures); it has ten times the time.
std::vector<std::string> Wrapper() {
  std::vector<std::string> words;
  const char* wrapper = std::getenv("QUOREL_TEST_WRAPPER");
  // An unset variable reads as empty and gives no words, so the run is not wrapped; "a  b" splits
  // into "a" and "b".
  std::istringstream split(wrapper ? wrapper : "");
  for (std::string word; split >> word;) words.push_back(word);
  return words;
}

class ScriptFixture : public testing::TestWithParam<Fixture> {};

TEST_P(ScriptFixture, RunsAsExpected) {
  const Fixture& f = GetParam();
  Expectation e;
  try {
    // A malformed expectation file ends only this fixture's test, with the parser's message.
    e = fixture::ParseExpect(f.Sibling(".expect"));
  } catch (const std::exception& bad) {
    FAIL() << bad.what();
  }
  harness::TempDir temp;
  fs::path dir = temp.Path() / "run";
  fs::create_directory(dir);
  // An empty path means the run could not be prepared, so nothing below is checked.
  fs::path script = fixture::PrepareRun(f, e, dir, QRS2QRX_BIN);
  ASSERT_FALSE(script.empty());

  fs::path transcript = temp.Path() / "transcript";
  // Wrapper words go first so the wrapper starts the program, and any wrapper multiplies the time
  // limit by ten.
  std::vector<std::string> argv = Wrapper();
  int timeout = argv.empty() ? harness::kTimeoutSeconds : 10 * harness::kTimeoutSeconds;
  for (std::string& word : fixture::RunArguments(QUOREL_BIN, f, transcript, script)) argv.push_back(std::move(word));
  harness::RunResult r = harness::Run(argv, dir, timeout);

  // The run folder's path becomes {DIR} so that expected transcripts need not know the temporary
  // path.
  auto actual = harness::SplitLines(harness::ReplaceAll(harness::ReadFile(transcript), dir.string(), "{DIR}"));
  EXPECT_FALSE(r.timedOut) << "killed after " << timeout << " s";
  EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
  EXPECT_EQ(r.exitCode, e.exitCode) << "exit status";
  // Comparing with == and printing Diff gives a line-by-line difference instead of two whole
  // vectors.
  EXPECT_TRUE(actual == e.transcript) << "transcript (- expected, + actual):\n"
                                      << harness::Diff(e.transcript, actual);
  CheckFiles(e, dir);
  std::vector<std::string> answers;
  // The answers file is passed only when the fixture has one beside it.
  if (fs::exists(f.Sibling(".answers"))) answers = {"--answers", f.Sibling(".answers").string()};
  EXPECT_EQ(fixture::CompareToolOutput(e, script.filename().string(), dir, answers, false), "");
  auto errorLines = harness::SplitLines(harness::ReplaceAll(r.err, dir.string(), "{DIR}"));
  // Expected error lines may appear in any order among other lines; each must only occur
  // somewhere.
  for (const std::string& line : e.errorLines)
    EXPECT_NE(std::find(errorLines.begin(), errorLines.end(), line), errorLines.end())
        << "standard error lacks the line: " << line;
  // Any failure keeps the run folder and prints standard error for inspection.
  if (HasFailure()) {
    temp.Keep();
    std::cout << "run folder kept: " << dir << "\nstandard error:\n" << r.err;
  }
}

std::string TestName(const testing::TestParamInfo<Fixture>& info) {
  std::string name = info.param.name;
  // Non-alphanumeric characters become underscores, so "loop-2.a" is named loop_2_a.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFixture, testing::ValuesIn(fixture::Discover(FIXTURE_DIR)), TestName);

}  // namespace

namespace fixture {
// Lets a fixture's own name show in failures.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }
}  // namespace fixture
