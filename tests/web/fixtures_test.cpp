// Every script fixture run by the native program and by the WebAssembly engine in
// node: the same exit status, transcript, standard error and files written or deleted.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "fixture.h"
#include "fixture_setup.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using fixture::Expectation;
using fixture::Fixture;

struct Outcome {
  harness::RunResult result;
  std::vector<std::string> transcript;
  std::vector<std::string> errorLines;
  std::map<std::string, std::string> written;  // files the run made or changed, by path
  std::vector<std::string> removed;            // files the run deleted
};

std::map<std::string, std::string> FilesBelow(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = harness::ReadFile(entry.path());
  return files;
}

// The engine in WebAssembly runs several times slower than the native program.
constexpr int kWebTimeoutSeconds = 4 * harness::kTimeoutSeconds;

// Runs the fixture with `program` in a fresh folder below `root`, killed after `timeout` seconds.
Outcome RunWith(const std::string& program, const Fixture& f, const Expectation& e, const fs::path& root,
                int timeout) {
  fs::path dir = root / "run";
  fs::create_directories(dir);
  Outcome o;
  fs::path script = fixture::PrepareRun(f, e, dir, QRS2QRX_BIN);
  if (script.empty()) return o;
  // The script and supplied files are the run's input (qrs2qrx enciphers with a key
  // of its own each time): only what the run changes is compared.
  std::map<std::string, std::string> before = FilesBelow(dir);
  fs::path transcript = root / "transcript";
  o.result = harness::Run(fixture::RunArguments(program, f, transcript, script), dir, timeout);
  o.transcript = harness::SplitLines(harness::ReplaceAll(harness::ReadFile(transcript), dir.string(), "{DIR}"));
  o.errorLines = harness::SplitLines(harness::ReplaceAll(o.result.err, dir.string(), "{DIR}"));
  std::map<std::string, std::string> after = FilesBelow(dir);
  for (const auto& [path, bytes] : after)
    if (auto it = before.find(path); it == before.end() || it->second != bytes) o.written[path] = bytes;
  for (const auto& [path, bytes] : before)
    if (!after.count(path)) o.removed.push_back(path);
  return o;
}

class WebFixture : public testing::TestWithParam<Fixture> {};

TEST_P(WebFixture, SameAsNative) {
  const Fixture& f = GetParam();
  Expectation e;
  try {
    e = fixture::ParseExpect(f.Sibling(".expect"));
  } catch (const std::exception& bad) {
    FAIL() << bad.what();
  }
  harness::TempDir temp;
  Outcome native = RunWith(QUOREL_BIN, f, e, temp.Path() / "native", harness::kTimeoutSeconds);
  Outcome web = RunWith(QUOREL_NODE_BIN, f, e, temp.Path() / "web", kWebTimeoutSeconds);
  EXPECT_FALSE(web.result.timedOut) << "killed after " << kWebTimeoutSeconds << " s";
  EXPECT_EQ(web.result.exitCode, native.result.exitCode) << "exit status";
  EXPECT_TRUE(web.transcript == native.transcript) << "transcript (- native, + web):\n"
                                                   << harness::Diff(native.transcript, web.transcript);
  EXPECT_TRUE(web.errorLines == native.errorLines) << "standard error (- native, + web):\n"
                                                   << harness::Diff(native.errorLines, web.errorLines);
  for (const auto& [path, bytes] : native.written) {
    auto it = web.written.find(path);
    if (it == web.written.end()) ADD_FAILURE() << path << " was not written";
    else EXPECT_EQ(it->second, bytes) << "bytes of " << path;
  }
  for (const auto& [path, bytes] : web.written)
    EXPECT_TRUE(native.written.count(path)) << path << " was written only by the web engine";
  EXPECT_EQ(web.removed, native.removed) << "files deleted";
  if (HasFailure()) {
    temp.Keep();
    std::cout << "run folders kept: " << temp.Path() << "\n";
  }
}

std::string TestName(const testing::TestParamInfo<Fixture>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Web, WebFixture, testing::ValuesIn(fixture::Discover(FIXTURE_DIR)), TestName);

}  // namespace

namespace fixture {
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }
}  // namespace fixture
