// Saves as a player's machine treats them: the real program killed at random moments
// while it saves, ended by signals, and two copies of a game saving and reading one
// file at once. After each, every file holds its old content or its new one, whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 50;

// A started program, killed if the test leaves it running.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const fs::path& cwd, int stdoutFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  void Signal(int sig) const { kill(pid_, sig); }
  // The wait status.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
};

std::string Lines(const std::string& line, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += line + "\r\n";
  return all;
}

// A data file that some save wrote whole: kLines equal lines.
bool WholeDataFile(const std::string& bytes) {
  size_t end = bytes.find("\r\n");
  return end != std::string::npos && bytes == Lines(bytes.substr(0, end), kLines);
}

// A 400 x 300 bitmap of one colour, as one /picsave wrote it.
bool WholePicture(const std::string& bytes) {
  constexpr size_t kHeader = 54, kPixels = 400 * 300;
  if (bytes.size() != kHeader + kPixels * 3 || bytes.compare(0, 2, "BM") != 0) return false;
  for (size_t i = 1; i < kPixels; ++i)
    if (bytes.compare(kHeader + 3 * i, 3, bytes, kHeader, 3) != 0) return false;
  return true;
}

class Saving : public testing::Test {
 protected:
  void WriteScript(const std::string& name, const std::string& text) {
    auto bytes = harness::ToScriptBytes(text);
    ASSERT_TRUE(bytes);
    harness::WriteFile(dir_ / name, *bytes);
  }
  std::vector<std::string> Quorel(const std::string& script, std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {QUOREL_BIN, "--headless"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back((dir_ / script).string());
    return argv;
  }
  // Waits, without a time limit of its own, until the transcript shows the line.
  void AwaitLine(const fs::path& transcript, const std::string& line) {
    for (int i = 0; i < 3000; ++i) {
      if (harness::ReadFile(transcript).find(line) != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "never shown: " << line;
  }

  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
};

// Each round writes a data file of equal lines and a picture of one colour, both new.
const char kSaveLoop[] = R"(*round
$i = $i + 1
/open $@form + "save.txt",1
/repeat $k,1,50
/write $i
/loop
/close
/color $i % 256,0,0
/boxf 0,0,0,400,300
/picsave 0,$@form + "pic.bmp"
/go *round
)";

TEST_F(Saving, AKillAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  WriteScript("loop.qrs", kSaveLoop);
  harness::WriteFile(dir_ / "save.txt", Lines(" 0", kLines));
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> delay(0, 150);
  for (int trial = 0; trial < 60; ++trial) {
    {
      Process run(Quorel("loop.qrs"), dir_);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
      run.Signal(SIGKILL);
      run.Wait();
    }
    EXPECT_TRUE(WholeDataFile(harness::ReadFile(dir_ / "save.txt"))) << "trial " << trial;
    if (fs::exists(dir_ / "pic.bmp")) EXPECT_TRUE(WholePicture(harness::ReadFile(dir_ / "pic.bmp"))) << trial;
  }
  // What the killed runs left behind is cleared by the next save of the name.
  WriteScript("once.qrs", "/open $@form + \"save.txt\",1\n/close\n/picsave 0,$@form + \"pic.bmp\"\n");
  harness::RunResult once = harness::Run(Quorel("once.qrs"), dir_);
  EXPECT_EQ(once.exitCode, 0) << once.err;
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".quorel-"), std::string::npos) << e.path();
}

TEST_F(Saving, ASignalFinishesTheDataFileAndEndsWithItsStatus) {
  const struct {
    const char* how;
    const char* lines;
  } waits[] = {{"computing", "*spin\n/go *spin\n"}, {"waiting", "*wait\n/delay 1000\n/go *wait\n"}};
  for (const auto& wait : waits) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(wait.how) + " " + strsignal(sig));
      harness::WriteFile(dir_ / "save.txt", "old\r\n");
      fs::remove(dir_ / "t");
      WriteScript("signal.qrs", std::string("$a = \"kept\"\n/open $@form + \"save.txt\",1\n/write $a\n"
                                            "/print 0,0,0,\"ready\"\n") + wait.lines);
      Process run(Quorel("signal.qrs", {"--transcript", (dir_ / "t").string()}), dir_);
      AwaitLine(dir_ / "t", "ready");
      run.Signal(sig);
      int status = run.Wait();
      ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
      EXPECT_EQ(harness::ReadFile(dir_ / "save.txt"), "kept\r\n");
    }
  }
}

TEST_F(Saving, AClosedTranscriptPipeDoesNotEndTheProgram) {
  WriteScript("pipe.qrs", "$a = 1\n/open $@form + \"save.txt\",1\n/write $a\n/close\n/print 0,0,0,\"after\"\n");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  Process run(Quorel("pipe.qrs", {"--transcript", "/dev/stdout"}), dir_, ends[1]);
  close(ends[1]);
  int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(harness::ReadFile(dir_ / "save.txt"), " 1\r\n");
}

// One copy saves in a loop while another reads the file again and again: the reader
// never meets a file cut short or mixed.
TEST_F(Saving, AReaderNeverSeesAPartOfASave) {
  WriteScript("writer.qrs", "/print 0,0,0,\"saving\"\n" + std::string(kSaveLoop));
  WriteScript("reader.qrs", R"(/repeat $r,1,300
/open $@form + "save.txt",0
/read $first
/repeat $k,2,50
/read $v
/if $v <> $first {
/print 0,0,0,"mixed"
/exit
}
/loop
/close
/loop
/print 0,0,0,"whole"
)");
  harness::WriteFile(dir_ / "save.txt", Lines(" 0", kLines));
  Process writer(Quorel("writer.qrs", {"--transcript", (dir_ / "w").string()}), dir_);
  AwaitLine(dir_ / "w", "saving");
  harness::RunResult reader = harness::Run(Quorel("reader.qrs", {"--transcript", "r"}), dir_);
  writer.Signal(SIGTERM);
  EXPECT_EQ(writer.Wait() >> 8, 128 + SIGTERM);
  EXPECT_EQ(reader.exitCode, 0) << reader.err;
  EXPECT_NE(harness::ReadFile(dir_ / "r").find("whole"), std::string::npos) << harness::ReadFile(dir_ / "r");
  EXPECT_TRUE(WholeDataFile(harness::ReadFile(dir_ / "save.txt")));
}

// A chosen save folder that is a file: the write fails, naming it, and the game's own
// folder is not written in its place.
TEST_F(Saving, ASaveFolderThatIsAFileFailsTheWrite) {
  harness::WriteFile(dir_ / "not-a-folder", "x");
  WriteScript("start.qrs", "$a = 1\n/open $@form + \"score.txt\",1\n/write $a\n/close\n");
  harness::RunResult run = harness::Run(Quorel("start.qrs", {"--save-dir", (dir_ / "not-a-folder").string()}), dir_);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find((dir_ / "not-a-folder").string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("書き込みできません。"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "score.txt"));
}

}  // namespace
