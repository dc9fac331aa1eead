// A game in a folder its player cannot write, run by the real program as a user who
// cannot write there: as root the run drops to the unprivileged user "nobody" (uid
// 65534) with setpriv, as any other user the game folder is made read-only. What the
// script writes lands in its per-game folder, shared by all its start scripts, reads
// find it there, and a file named outside the game's folder tree is written where it names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Writes, reads back, saves a picture and loads it, writes a script and links to it,
// and writes one file beside the game's folder.
const char kGame[] = R"(/open $@form + "score.txt",1
/write $n + 42
/close
/open $@form + "score.txt",0
/read $m
/close
/print 0,0,0,$m
/color 255,0,0
/boxf 0,0,0,10,10
/picsave 0,$@form + "pics/title.bmp"
/screen 1,20,20
/pload 1,$@form + "pics/title.bmp",0,0
/point 1,5,5
/print 0,0,20,""+$@rval+","+$@gval
/open $@form + "scene.qrs",1
/chr $q,34
$line = "/title " + $q + "linked" + $q
/write $line
$line = "/retlnk"
/write $line
/close
/link $@form + "scene.qrs"
/open $@form + "../out/beside.txt",1
/write $m
/close
)";

class ReadOnlyGame : public testing::Test {
 protected:
  void SetUp() override {
    root_ = geteuid() == 0;
    if (root_ && access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "setpriv is needed to run as nobody";
    }
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(dir_ / "bin");
    fs::copy_file(QUOREL_BIN, dir_ / "bin" / "quorel");
    for (const char* folder : {"run", "out", "xdg", "chosen"}) MakeUserFolder(dir_ / folder);
    fs::create_directories(game_ / "pics");
    harness::WriteFile(game_ / "score.txt", " 7\r\n");
  }

  void TearDown() override {
    // The temporary folder is removed whole; a non-root user needs write permission for that.
    std::error_code ignored;
    for (const fs::path& p : {game_ / "pics", game_, dir_ / "locked"})
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  void MakeUserFolder(const fs::path& folder) {
    fs::create_directories(folder);
    if (root_) {
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
  }

  void WriteGame(const std::string& script) {
    auto bytes = harness::ToScriptBytes(script);
    ASSERT_TRUE(bytes);
    harness::WriteFile(game_ / "start.qrs", *bytes);
    for (const fs::path& p : {game_ / "score.txt", game_ / "pics", game_})
      fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
  }

  // The game's run as the user who cannot write its folder.
  // A path as the save folder's name: "/" as "-" (not the first) and "-" as %2D.
  static std::string SaveName(const std::string& path) {
    std::string name;
    for (char c : path.substr(1)) name += c == '/' ? "-" : c == '-' ? "%2D" : std::string(1, c);
    return name;
  }

  harness::RunResult RunGame(const fs::path& dataHome, std::vector<std::string> options = {},
                             const std::string& script = "start.qrs") {
    std::vector<std::string> argv;
    if (root_) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::vector<std::string> program = {
        "/usr/bin/env", "-u", "XDG_RUNTIME_DIR", "HOME=" + (dir_ / "run").string(),
        "XDG_DATA_HOME=" + dataHome.string(), (dir_ / "bin" / "quorel").string(),
        "--headless", "--transcript", "t"};
    argv.insert(argv.end(), program.begin(), program.end());
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back((game_ / script).string());
    harness::RunResult run = harness::Run(argv, dir_ / "run");
    EXPECT_FALSE(harness::HasSanitizerReport(run.err)) << run.err;
    transcript_ = harness::SplitLines(harness::ReadFile(dir_ / "run" / "t"));
    return run;
  }

  bool Shown(const std::string& line) {
    return std::find(transcript_.begin(), transcript_.end(), line) != transcript_.end();
  }

  // Checks what the game of kGame leaves in its save folder and beside it.
  void ExpectSavedIn(const fs::path& save) {
    EXPECT_TRUE(Shown("text\t0\t0\t0\t 42")) << "the score read back";
    EXPECT_TRUE(Shown("text\t0\t0\t20\t255,0")) << "the saved picture loaded";
    EXPECT_TRUE(Shown("title\tlinked")) << "the written script linked:\n" << harness::ReadFile(dir_ / "run" / "t");
    EXPECT_EQ(harness::ReadFile(save / "score.txt"), " 42\r\n");
    EXPECT_EQ(harness::ReadFile(save / "pics" / "title.bmp").substr(0, 2), "BM");
    EXPECT_TRUE(fs::exists(save / "scene.qrs"));
    EXPECT_EQ(harness::ReadFile(game_ / "score.txt"), " 7\r\n") << "the game's own file untouched";
    EXPECT_FALSE(fs::exists(game_ / "pics" / "title.bmp"));
    EXPECT_EQ(harness::ReadFile(dir_ / "out" / "beside.txt"), " 42\r\n");
  }

  bool root_ = false;
  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
  fs::path game_ = dir_ / "game";
  std::vector<std::string> transcript_;
};

TEST_F(ReadOnlyGame, WritesGoToThePerGameFolderAndReadsFindThem) {
  WriteGame(kGame);
  harness::RunResult run = RunGame(dir_ / "xdg");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ExpectSavedIn(dir_ / "xdg" / "quorel" / SaveName(game_.string() + "/"));
  EXPECT_EQ(run.err.find("save folder"), std::string::npos) << run.err;
}

// Each run reads the score, shows it and writes it one higher, by relative names.
TEST_F(ReadOnlyGame, EveryStartScriptOfTheGameContinuesTheSameSave) {
  auto bytes = harness::ToScriptBytes(
      "/open \"score.txt\",0\n/read $s\n/close\n/print 0,0,0,$s\n"
      "/open \"score.txt\",1\n/write $s+1\n/close\n");
  ASSERT_TRUE(bytes);
  harness::WriteFile(game_ / "START.QRS", *bytes);
  ASSERT_EQ(harness::Run({QRS2QRX_BIN, "--headless", (game_ / "START.QRS").string()}, dir_).exitCode, 0);
  fs::rename(game_ / "START.qrx", game_ / "START.QRX");
  WriteGame("");
  // A save made when the folder was named after the start script.
  const fs::path root = dir_ / "xdg" / "quorel";
  MakeUserFolder(root);
  MakeUserFolder(root / SaveName((game_ / "START.QRS").string()));
  const fs::path former = root / SaveName((game_ / "START.QRS").string()) / "score.txt";
  harness::WriteFile(former, " 10\r\n");
  if (root_) {
    ASSERT_EQ(chown(former.c_str(), kNobody, kNobody), 0);
  }

  int expected = 10;
  for (const char* script : {"START.QRS", "START.QRX", "START.QRS"}) {
    harness::RunResult run = RunGame(dir_ / "xdg", {}, script);
    EXPECT_EQ(run.exitCode, 0) << script << run.err;
    EXPECT_TRUE(Shown("text\t0\t0\t0\t " + std::to_string(expected++))) << script;
  }
  EXPECT_EQ(harness::ReadFile(root / SaveName(game_.string() + "/") / "score.txt"), " 13\r\n");
  EXPECT_FALSE(fs::exists(root / SaveName((game_ / "START.QRS").string()))) << "moved to the game's name";
  EXPECT_EQ(harness::ReadFile(game_ / "score.txt"), " 7\r\n");
}

TEST_F(ReadOnlyGame, SaveDirChoosesTheFolder) {
  WriteGame(kGame);
  harness::RunResult run = RunGame(dir_ / "xdg", {"--save-dir", (dir_ / "chosen").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ExpectSavedIn(dir_ / "chosen");
  EXPECT_TRUE(fs::is_empty(dir_ / "xdg"));
}

TEST_F(ReadOnlyGame, ASaveFolderThatCannotBeMadeFailsTheOpenAndNamesTheFolder) {
  WriteGame("/open $@form + \"score.txt\",1\n");
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  harness::RunResult run = RunGame(dir_ / "locked");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  ASSERT_EQ(transcript_.size(), 2u);
  EXPECT_NE(transcript_[1].find("エラーの内容：書き込みできません。"), std::string::npos) << transcript_[1];
  const std::string folder = (dir_ / "locked" / "quorel").string();
  EXPECT_NE(run.err.find("save folder " + folder), std::string::npos) << run.err;
  std::vector<std::string> lines = harness::SplitLines(run.err);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("save folder") != std::string::npos; }),
            1) << run.err;
}

}  // namespace
