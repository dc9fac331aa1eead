// The program's modules (Qt's side, the archives) are loaded at their first use: a run
// that needs none starts without them, and a run that needs a missing one ends with
// one line that names it.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// quorel copied into bin/ of an install whose lib/quorel holds modules that do not load.
class BrokenModules : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "lib" / "quorel");
    fs::copy_file(QUOREL_BIN, root_ / "bin" / "quorel");
    harness::WriteFile(root_ / "lib" / "quorel" / "libquorel-qt.so", "not a module");
  }
  harness::RunResult RunScript(const std::string& text) {
    auto bytes = harness::ToScriptBytes(text);
    EXPECT_TRUE(bytes);
    harness::WriteFile(root_ / "s.qrs", *bytes);
    return harness::Run({(root_ / "bin" / "quorel").string(), "--headless", "--transcript", "t", "s.qrs"}, root_);
  }

  harness::TempDir temp_;
  fs::path root_ = temp_.Path();
};

TEST_F(BrokenModules, ARunWithoutTextOrWindowNeedsNoModule) {
  harness::RunResult r = RunScript("$a = 1 + 2\n/color 255,0,0\n/boxf 1,1,1,3,2\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(BrokenModules, TheFirstTextEndsTheRunWithOneLineNamingTheModule) {
  harness::RunResult r = RunScript("$a = 1\n/msg \"never shown\"\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("quorel: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("libquorel-qt.so"), std::string::npos) << r.err;
}

TEST_F(BrokenModules, AWindowRunEndsAtOnceWithOneLine) {
  auto bytes = harness::ToScriptBytes("$a = 1\n");
  ASSERT_TRUE(bytes);
  harness::WriteFile(root_ / "s.qrs", *bytes);
  harness::RunResult r = harness::Run({(root_ / "bin" / "quorel").string(), "s.qrs"}, root_);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("libquorel-qt.so"), std::string::npos) << r.err;
}

TEST_F(BrokenModules, ArchiveCommandsWithoutTheirModuleSayWhichIsMissing) {
  for (const char* command : {"--unpack", "--export-web"}) {
    harness::RunResult r = harness::Run({(root_ / "bin" / "quorel").string(), command, "x", "y"}, root_);
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << ": " << r.err;
    EXPECT_NE(r.err.find("libquorel-archive.so"), std::string::npos) << command << ": " << r.err;
  }
}

}  // namespace
