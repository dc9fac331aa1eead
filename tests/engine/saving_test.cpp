// Saving through failures: every step of replacing a data file or a picture is made
// to fail in turn (a full disk, an I/O error), and the old file must stay whole, the
// half-written new file must go, the failure must be reported and the run must end
// with status 1. Links, permission bits, leftovers and special files besides.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/commands.h"
#include "core/startup.h"
#include "cp932.h"
#include "fake_host.h"
#include "graphics/pages.h"
#include "replace_file.h"

namespace quorel {
namespace {

namespace fs = std::filesystem;
using replacefile::Step;

// Gives fixed line metrics and an empty glyph for every font and character, enough for Pages to
// build its start screen without a real font.
class NoGlyphs : public GlyphSource {
 public:
  LineMetrics Metrics(const FontSpec&) override { return LineMetrics{8, 10}; }
  Glyph Render(const FontSpec&, char32_t) override { return Glyph{}; }
};

// Reads the whole file as bytes. A missing file gives an empty string, because the stream holds
// nothing to copy.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes in binary mode, so CR LF line ends reach the file unchanged.
void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Names in the folder that start with "." and hold ".quorel-": new files left behind.
std::vector<std::string> NewFilesIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    // Temporary names look like ".save.txt.quorel-abc123", as the leftovers test shows, so an
    // empty result means no half-written file was left behind.
    if (name[0] == '.' && name.find(".quorel-") != std::string::npos) found.push_back(name);
  }
  return found;
}

class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("quorel-saving-" + std::to_string(getpid()));
    // Removing first clears anything left by an earlier process that had the same pid.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Interp holds the host and pages by pointer, so both are fixture members that outlive every
    // run. Headless mode and the command table must be set before any script runs.
    in.host = &host;
    in.pages = &pages;
    in.headless = true;
    in.commands = CommandTable();
    pages.PrepareStartScreen();
  }
  void TearDown() override {
    // Failures set with FailAt persist across runs. They are cleared here as well as inside the
    // loops, or an unspent failure would carry into the next test.
    replacefile::ClearFailures();
    fs::remove_all(folder);
  }

  // Runs the lines as a script; the exit status (-1: ran to its end).
  int Run(const std::string& lines) {
    // Each call overwrites the same script file, so a test may call Run several times.
    fs::path script = folder / "t.qrs";
    Put(script, lines);
    return RunMain(in, script.u16string());
  }
  // Box texts are code page 932; they are turned into UTF-8 so they can be searched for the
  // expected messages. With no box the result is empty.
  std::string LastBox() const { return host.boxes.empty() ? "" : cp932::toUtf8(host.boxes.back()); }

  fs::path folder;
  FakeHost host;
  NoGlyphs glyphs;
  Pages pages{glyphs};
  Interp in;
};

const std::string kOld = "old content\r\n";
// This is what kWrite leaves behind: the number 1 is written as " 1" with a leading space, then
// the string, each line ending in CR LF.
const std::string kNew = " 1\r\nnew\r\n";
const std::string kWrite = "/open $@form+\"save.txt\",1\r\n$n=1\r\n$s=\"new\"\r\n/write $n\r\n/write $s\r\n";

// How the script ends what it wrote, and the status of a run that saved it.
struct Ending {
  const char* name;
  const char* lines;
  int savedStatus;
};
// -1 means the script ran to its end. /exit ends the run with status 0, yet the file is still
// saved.
const Ending kEndings[] = {
    {"close", "/close\r\n", -1},
    {"script end", "", -1},
    {"exit", "/exit\r\n", 0},
};

struct Failure {
  Step step;
  int error;
  const char* message;  // in the box
};
// Each failure is injected at the first call of its step. The message is searched for inside the
// box text, so other wording around it does not matter. ENOSPC and EDQUOT share one message.
const Failure kFailures[] = {
    {Step::kCreate, ENOSPC, "ディスクの空き容量が不足しています。"},
    {Step::kWrite, ENOSPC, "ディスクの空き容量が不足しています。"},
    {Step::kWrite, EIO, "デバイス I/O エラーです。"},
    {Step::kSync, EIO, "デバイス I/O エラーです。"},
    {Step::kSync, EDQUOT, "ディスクの空き容量が不足しています。"},
    {Step::kRename, EIO, "デバイス I/O エラーです。"},
};

TEST_F(Saving, AFailureAtAnyStepKeepsTheOldDataFileAndIsReported) {
  for (const Ending& ending : kEndings) {
    for (const Failure& f : kFailures) {
      SCOPED_TRACE(std::string(ending.name) + ", step " + std::to_string(static_cast<int>(f.step)) + ", errno " +
                   std::to_string(f.error));
      host.boxes.clear();
      Put(folder / "save.txt", kOld);
      replacefile::FailAt(f.step, 1, f.error);
      // Whatever the ending, one failed step makes the whole run end with status 1.
      EXPECT_EQ(Run(kWrite + ending.lines), 1);
      replacefile::ClearFailures();
      EXPECT_EQ(Read(folder / "save.txt"), kOld);
      EXPECT_EQ(NewFilesIn(folder), std::vector<std::string>{});
      // Exactly one box appears, so the failure is reported once, not again when the run ends.
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_NE(LastBox().find(f.message), std::string::npos) << LastBox();
    }
  }
}

TEST_F(Saving, EveryEndingCommitsTheDataFile) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    host.committed.clear();
    Put(folder / "save.txt", kOld);
    EXPECT_EQ(Run(kWrite + ending.lines), ending.savedStatus);
    EXPECT_EQ(Read(folder / "save.txt"), kNew);
    // The ending changes only the status. Each ending replaces the file and reports its host path
    // once, as a narrow string.
    EXPECT_EQ(host.committed, std::vector<std::string>{(folder / "save.txt").string()});
    EXPECT_EQ(NewFilesIn(folder), std::vector<std::string>{});
  }
}

TEST_F(Saving, AScriptErrorStillKeepsWhatWasWritten) {
  // The unknown command ends the run with status 1, yet save.txt already holds kNew: the open data
  // file is still committed when a script fails.
  EXPECT_EQ(Run(kWrite + "/nosuchcommand\r\n"), 1);
  EXPECT_EQ(Read(folder / "save.txt"), kNew);
}

// The data file reaches the disk only when it is complete: a write that fails once
// the buffer is full is reported at /write, the old file still whole.
TEST_F(Saving, ALongSaveFailsAtTheWriteThatFindsTheDiskFull) {
  Put(folder / "save.txt", kOld);
  replacefile::FailAt(Step::kWrite, 1, ENOSPC);
  // 2000 writes of 100 x's plus CR LF come to 204,000 bytes, all held back until the file is
  // complete.
  std::string script = "$s=\"" + std::string(100, 'x') + "\"\r\n/open $@form+\"save.txt\",1\r\n"
                       "/repeat $i,1,2000\r\n/write $s\r\n/loop\r\n/close\r\n";
  EXPECT_EQ(Run(script), 1);
  EXPECT_EQ(Read(folder / "save.txt"), kOld);
  EXPECT_EQ(NewFilesIn(folder), std::vector<std::string>{});
  EXPECT_NE(LastBox().find("/write"), std::string::npos) << LastBox();
}

TEST_F(Saving, AFolderThatCannotBeFlushedAfterTheRenameIsReported) {
  Put(folder / "save.txt", kOld);
  // The folder is flushed after the rename, so here the file is already replaced when the failure
  // is reported and the run ends with status 1.
  replacefile::FailAt(Step::kSyncFolder, 1, EIO);
  EXPECT_EQ(Run(kWrite + "/close\r\n"), 1);
  EXPECT_EQ(Read(folder / "save.txt"), kNew) << "the new file is in place, but may not be on the disk";
  EXPECT_NE(LastBox().find("デバイス I/O エラーです。"), std::string::npos) << LastBox();
}

TEST_F(Saving, APictureFailingAtAnyStepKeepsTheOldPicture) {
  const struct {
    Step step;
    int nth, error;
    const char* message;
  } cases[] = {
      {Step::kCreate, 1, ENOSPC, "ディスクの空き容量が不足しています。"},
      {Step::kWrite, 1, ENOSPC, "ディスクの空き容量が不足しています。"},
      {Step::kWrite, 3, ENOSPC, "ディスクの空き容量が不足しています。"},
      {Step::kWrite, 2, EIO, "パス名が無効です。"},
      {Step::kSync, 1, EIO, "パス名が無効です。"},
      {Step::kRename, 1, ENOSPC, "ディスクの空き容量が不足しています。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + " #" + std::to_string(c.nth));
    host.boxes.clear();
    Put(folder / "pic.bmp", "old picture");
    replacefile::FailAt(c.step, c.nth, c.error);
    EXPECT_EQ(Run("/picsave 0,$@form+\"pic.bmp\"\r\n"), 1);
    replacefile::ClearFailures();
    EXPECT_EQ(Read(folder / "pic.bmp"), "old picture");
    EXPECT_EQ(NewFilesIn(folder), std::vector<std::string>{});
    EXPECT_NE(LastBox().find(c.message), std::string::npos) << LastBox();
  }
  host.committed.clear();
  EXPECT_EQ(Run("/picsave 0,$@form+\"pic.bmp\"\r\n"), -1);
  // A 54-byte header plus 400 × 300 pixels of 3 bytes comes to 360,054 bytes. A row of 1200 bytes
  // is already a multiple of 4, so no padding is added.
  EXPECT_EQ(Read(folder / "pic.bmp").size(), 54u + 400 * 300 * 3);
  EXPECT_EQ(host.committed, std::vector<std::string>{(folder / "pic.bmp").string()});
}

TEST_F(Saving, ALinkIsKeptAndTheFileItLeadsToReplacedWithItsPermissions) {
  fs::create_directories(folder / "real");
  Put(folder / "real" / "data.txt", kOld);
  chmod((folder / "real" / "data.txt").c_str(), 0640);
  // The link target is relative, so it resolves against the folder that holds the link.
  fs::create_symlink("real/data.txt", folder / "save.txt");
  EXPECT_EQ(Run(kWrite + "/close\r\n"), -1);
  EXPECT_TRUE(fs::is_symlink(folder / "save.txt"));
  EXPECT_EQ(Read(folder / "real" / "data.txt"), kNew);
  struct stat st;
  ASSERT_EQ(stat((folder / "real" / "data.txt").c_str(), &st), 0);
  // The link stays a link, and the file it leads to gets the new content while keeping its 0640
  // mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A file made read-only is refused, not replaced (root may write it anyway).
  if (geteuid() != 0) {
    Put(folder / "real" / "data.txt", kOld);
    chmod((folder / "real" / "data.txt").c_str(), 0440);
    EXPECT_EQ(Run(kWrite + "/close\r\n"), 1);
    EXPECT_EQ(Read(folder / "real" / "data.txt"), kOld);
    EXPECT_NE(LastBox().find("書き込みできません。"), std::string::npos) << LastBox();
    // The mode is restored so the next part can remove the file and run again.
    chmod((folder / "real" / "data.txt").c_str(), 0640);
  }

  // A link to a missing file makes the file it names.
  fs::remove(folder / "real" / "data.txt");
  EXPECT_EQ(Run(kWrite + "/close\r\n"), -1);
  EXPECT_EQ(Read(folder / "real" / "data.txt"), kNew);
}

TEST_F(Saving, LeftoversOfAKilledRunAreClearedUnlessAWriterHoldsThem) {
  Put(folder / ".save.txt.quorel-abc123", "left by a killed run");
  Put(folder / ".save.txt.quorel-def456", "being written by another program");
  // A second descriptor holding LOCK_EX marks def456 as owned by a live writer. The killed run's
  // abc123 is removed during the save, while def456 survives.
  int held = open((folder / ".save.txt.quorel-def456").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(Run(kWrite + "/close\r\n"), -1);
  EXPECT_EQ(NewFilesIn(folder), std::vector<std::string>{".save.txt.quorel-def456"});
  close(held);
}

TEST_F(Saving, NamesThatAreNoRegularFileAreWrittenOrRefusedAsTheyAre) {
  // /dev/null is opened and written as it is, and the run ends normally with -1.
  EXPECT_EQ(Run("/open \"/dev/null\",1\r\n$a=1\r\n/write $a\r\n/close\r\n"), -1);
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  // The FIFO has no reader. The open is refused with status 1 instead of waiting for one.
  EXPECT_EQ(Run("/open $@form+\"pipe\",1\r\n"), 1) << "a FIFO without a reader never blocks";
  fs::create_directories(folder / "dir");
  EXPECT_EQ(Run("/open $@form+\"dir\",1\r\n"), 1);
  // The refused open leaves the directory in place rather than replacing it with a file.
  EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

}  // namespace
}  // namespace quorel
