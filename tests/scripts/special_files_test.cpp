// Names of things that are not regular files: a FIFO, a device, a folder. None of them
// is opened in a way that can block or read without end; each command answers as it
// does for a file it cannot find or read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDialog = "filedialog\topen\t";

std::string NotThere(const std::string& name) { return "\"" + name + "\"というファイルは存在しません。"; }

class SpecialFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.qrs");
  }
  // Runs the script; the last transcript line.
  std::string Run(const std::string& script, int expectedExit) {
    auto bytes = harness::ToScriptBytes(script + "\n");
    EXPECT_TRUE(bytes);
    harness::WriteFile(dir_ / "s.qrs", bytes.value_or(""));
    harness::RunResult r = harness::Run({QUOREL_BIN, "--headless", "--transcript", "t", "s.qrs"}, dir_);
    EXPECT_FALSE(r.timedOut) << script;
    EXPECT_EQ(r.exitCode, expectedExit) << script << "\n" << r.err;
    auto lines = harness::SplitLines(harness::ReadFile(dir_ / "t"));
    return lines.empty() ? "" : lines.back();
  }
  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
};

TEST_F(SpecialFiles, EachCommandEndsAtOnceWithItsMessage) {
  const struct {
    std::string script;
    int exit;
    std::string lastLineHolds;
  } cases[] = {
      {"/pload 1,\"pipe\",0,0", 1, NotThere("pipe")},
      {"/pload 1,\"/dev/zero\",0,0", 1, NotThere("/dev/zero")},
      {"/pload 1,\"folder.qrs\",0,0", 1, NotThere("folder.qrs")},
      {"/open \"pipe\",0", 1, "エラーの内容：ファイル名または番号が不正です。"},
      {"/open \"/dev/zero\",0", 1, "エラーの内容：ファイル名または番号が不正です。"},
      {"/open \"pipe\",1", 1, "エラーの内容：ファイル名または番号が不正です。"},
      {"/open \"folder.qrs\",0", 1, "エラーの内容：パス名が無効です。"},
      // /link and /retlnk: the flow of a missing script file, the open dialog.
      {"/link \"pipe\"", 0, kDialog},
      {"/link \"/dev/zero\"", 0, kDialog},
      {"/link \"folder.qrs\"", 0, kDialog},
      // Music and sound effects stay silent and the script goes on.
      {"/music \"pipe\",1\n/se \"pipe\"\n/se \"/dev/zero\"\n/msg \"on\"", 0, "text\t0\t0\t0\ton"},
  };
  for (const auto& c : cases) {
    std::string last = Run(c.script, c.exit);
    EXPECT_NE(last.find(c.lastLineHolds), std::string::npos) << c.script << "\n" << last;
    if (c.exit == 1) {
      EXPECT_NE(last.find("実行中の場所：1行目"), std::string::npos) << last;
    }
  }
}

TEST_F(SpecialFiles, AStartScriptThatIsNoRegularFileIsOneThatIsNotThere) {
  for (const char* name : {"pipe", "folder.qrs", "/dev/zero"}) {
    harness::RunResult r = harness::Run({QUOREL_BIN, "--headless", "--transcript", "t", name}, dir_);
    EXPECT_FALSE(r.timedOut) << name;
    EXPECT_EQ(r.exitCode, 0) << name << r.err;
    auto lines = harness::SplitLines(harness::ReadFile(dir_ / "t"));
    ASSERT_EQ(lines.size(), 2u) << name;
    EXPECT_EQ(lines[1].rfind(kDialog, 0), 0u) << lines[1];
  }
}

TEST_F(SpecialFiles, TheEncoderRefusesThemWithItsFailureBox) {
  for (const char* name : {"pipe", "/dev/zero", "folder.qrs"}) {
    harness::RunResult r = harness::Run({QRS2QRX_BIN, "--headless", name}, dir_);
    EXPECT_FALSE(r.timedOut) << name;
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_EQ(r.err.rfind(std::string("box\t16\tエラー\t") + name + "を開けませんでした。", 0), 0u) << r.err;
  }
}

TEST_F(SpecialFiles, TheEncoderReportsAFileTooLargeToEncodeWithItsFailureBox) {
  harness::WriteFile(dir_ / "huge.qrs", "");
  fs::resize_file(dir_ / "huge.qrs", (uintmax_t{256} << 20) + 1);  // sparse: no disk used
  harness::RunResult r = harness::Run({QRS2QRX_BIN, "--headless", "huge.qrs"}, dir_);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err, "box\t16\tエラー\thuge.qrsは大きすぎて暗号化できません。(256 MiBまで)\n");
  EXPECT_FALSE(fs::exists(dir_ / "huge.qrx"));
}

}  // namespace
