/*
 * Fills a fixture's run folder and builds the command line that runs it. PrepareRun copies the
 * NAME.files tree and writes the script in the encoding the Expectation asks for. It enciphers the
 * script when asked. RunArguments then takes the path that PrepareRun returned.
 */
#include "fixture_setup.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace fixture {

namespace {

// Writes a fixture's .qrs text as a script file; false when it cannot be converted.
bool WriteScript(const fs::path& from, const fs::path& to) {
  // Supplied scripts always become code page 932 with CR LF ends; the utf8 and lf directives apply
  // only to the fixture's own script.
  auto bytes = harness::ToScriptBytes(harness::ReadFile(from));
  if (!bytes) return false;
  harness::WriteFile(to, *bytes);
  return true;
}

// Copies NAME.files/ into the run folder, converting the .qrs files in it.
void CopySupplied(const fs::path& supplied, const fs::path& dir) {
  if (!fs::is_directory(supplied)) return;
  for (const auto& entry : fs::recursive_directory_iterator(supplied)) {
    fs::path target = dir / fs::relative(entry.path(), supplied);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else if (entry.path().extension() == ".qrs") {
      // EXPECT rather than ASSERT, so one bad file is reported and the remaining files are still
      // copied.
      EXPECT_TRUE(WriteScript(entry.path(), target)) << entry.path() << ": not LF-ended code page 932 text";
    } else {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

// Encodes the script with qrs2qrx; the path of the enciphered file.
fs::path Encipher(const fs::path& script, const fs::path& dir, const std::string& qrs2qrx) {
  harness::RunResult r = harness::Run({qrs2qrx, "--headless", script.string()}, dir);
  EXPECT_EQ(r.exitCode, 0) << "qrs2qrx failed:\n" << r.err;
  fs::path enciphered = script;
  return enciphered.replace_extension(".qrx");
}

}  // namespace

fs::path PrepareRun(const Fixture& f, const Expectation& e, const fs::path& dir, const std::string& qrs2qrx) {
  // Supplied files are copied first, so the script written below replaces any supplied file of the
  // same name.
  CopySupplied(f.Sibling(".files"), dir);
  fs::path script = dir / f.script.filename();
  auto bytes = ScriptBytes(harness::ReadFile(f.script), e);
  if (!bytes) {
    ADD_FAILURE() << f.script << ": not LF-ended code page 932 text";
    return {};
  }
  harness::WriteFile(script, *bytes);
  return e.encipher ? Encipher(script, dir, qrs2qrx) : script;
}

std::vector<std::string> RunArguments(const std::string& program, const Fixture& f, const fs::path& transcript,
                                      const fs::path& script) {
  std::vector<std::string> argv = {program, "--headless", "--transcript", transcript.string()};
  if (fs::exists(f.Sibling(".answers"))) {
    argv.push_back("--answers");
    argv.push_back(f.Sibling(".answers").string());
  }
  argv.push_back(script.string());
  return argv;
}

}  // namespace fixture
