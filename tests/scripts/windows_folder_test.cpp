// A game folder as Windows authors made it: mixed letter case, "\" paths, Japanese
// names as UTF-8 and as raw code page 932 bytes, run from a launcher whose current
// folder is not the game's. Also the files that are no regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cp932.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 1 by 1 pixel 24-bit bitmap of one colour.
std::string Bitmap(uint8_t r, uint8_t g, uint8_t b) {
  // Size 58 is 14 + 40 + 4 and the pixel offset is 54. The header describes one plane of 24 bits,
  // and six zero fields follow.
  std::string f = "BM";
  Put(f, 14 + 40 + 4, 4);
  Put(f, 0, 4);
  Put(f, 14 + 40, 4);
  Put(f, 40, 4);
  Put(f, 1, 4);
  Put(f, 1, 4);
  Put(f, 1, 2);
  Put(f, 24, 2);
  for (int i = 0; i < 6; ++i) Put(f, 0, 4);
  // A 24-bit pixel is stored blue, green, red, and one zero byte pads the row to 4 bytes.
  f += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), 0};
  return f;
}

std::string Raw932(const std::u16string& text) { return cp932::encode(text); }

// A tenth of a second of a mono 16-bit square wave (silence for amplitude 0).
std::string Wave(int amplitude) {
  // 4410 frames at 44100 Hz last 0.1 s. At 2 bytes a frame the data holds 8820 bytes, so the RIFF
  // size is 36 + 8820.
  constexpr int kFrames = 4410;
  std::string f = "RIFF";
  Put(f, 36 + kFrames * 2, 4);
  f += "WAVEfmt ";
  Put(f, 16, 4);
  Put(f, 1, 2);  // PCM
  Put(f, 1, 2);  // mono
  Put(f, 44100, 4);
  // The byte rate is 44100 frames times 2 bytes, and the next field is 2 bytes per frame.
  Put(f, 88200, 4);
  Put(f, 2, 2);
  Put(f, 16, 2);
  f += "data";
  Put(f, kFrames * 2, 4);
  // The sign flips every 50 frames, giving a period of 100 frames. A negative value is stored as
  // its 16-bit two's complement through the uint16_t cast. Amplitude 0 makes every sample zero.
  for (int i = 0; i < kFrames; ++i) Put(f, static_cast<uint16_t>((i / 50) % 2 ? amplitude : -amplitude), 2);
  return f;
}

class WindowsFolder : public testing::Test {
 protected:
  // Builds a game folder whose on-disk names differ in case from what the scripts use. It also
  // holds a code page 932 folder whose first character's second byte equals '\', so a splitter
  // that cuts at every 0x5C byte would break it.
  void SetUp() override {
    fs::create_directories(game_ / "Data");
    fs::create_directories(launcher_);
    harness::WriteFile(game_ / "Data" / "Title.BMP", Bitmap(10, 20, 30));
    fs::create_directories(game_ / Raw932(u"表示"));  // 表 is 0x95 0x5C
    harness::WriteFile(game_ / Raw932(u"表示") / Raw932(u"ソ能.bmp"), Bitmap(40, 50, 60));
    fs::create_directories(game_ / "画像");
    // The script asks for lower-case full-width ｓｔａｒ, so the lookup must fold the case of
    // full-width letters as well.
    harness::WriteFile(game_ / "画像" / "Ｓｔａｒ.bmp", Bitmap(70, 80, 90));
    fs::create_directories(game_ / "Save");
    // A leading blank and CRLF, the same form the interpreter writes numbers in, as the hiscore
    // test shows with " 5\r\n".
    harness::WriteFile(game_ / "Save" / "Score.TXT", " 120\r\n");
    fs::create_directories(game_ / "Shot");
    fs::create_directories(game_ / "Sub" / "Deeper");
  }

  // Converts UTF-8 text to script bytes and stops the test at once if that fails.
  void Script(const fs::path& path, const std::string& utf8) {
    auto bytes = harness::ToScriptBytes(utf8);
    ASSERT_TRUE(bytes) << utf8;
    harness::WriteFile(path, *bytes);
  }

  harness::RunResult RunIn(const fs::path& cwd, std::vector<std::string> args) {
    // The transcript path is absolute, so it lands in dir_ whatever cwd is.
    std::vector<std::string> argv = {QUOREL_BIN, "--headless", "--transcript", (dir_ / "t").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    harness::RunResult r = harness::Run(argv, cwd);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
    return r;
  }

  std::vector<std::string> Transcript() {
    auto lines = harness::SplitLines(harness::ReadFile(dir_ / "t"));
    // Putting {DIR} in place of the temporary path keeps the expected lines fixed.
    for (std::string& line : lines) line = harness::ReplaceAll(line, dir_.string(), "{DIR}");
    return lines;
  }

  std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    // Lists both files and folders directly inside folder, not recursively.
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  harness::TempDir temp_;
  fs::path dir_ = fs::canonical(temp_.Path());
  fs::path game_ = dir_ / "Game";
  fs::path launcher_ = dir_ / "launcher";
};

TEST_F(WindowsFolder, EveryCommandFindsItsFilesAsWindowsWould) {
  // Each /point 1,0,0 puts the pixel's colour in $@rval, $@gval and $@bval, so Bitmap(10, 20, 30)
  // gives "title 102030". The last line loads a missing picture, which ends the run with the error
  // box.
  Script(game_ / "Game.qrs",
         "/pload 1,\"data\\title.bmp\",0,0\n"
         "/point 1,0,0\n/msg \"title \"+$@rval+$@gval+$@bval\n"
         "/pload 1,$@form+\"表示\\ソ能.BMP\",0,0\n"
         "/point 1,0,0\n/msg \"cp932 \"+$@rval+$@gval+$@bval\n"
         "/pload 1,\"画像/ｓｔａｒ.bmp\",0,0\n"
         "/point 1,0,0\n/msg \"utf8 \"+$@rval+$@gval+$@bval\n"
         "/open \"SAVE\\score.txt\",0\n/read $s\n/close\n"
         "/open \"save\\SCORE.txt\",1\n/write $s+1\n/close\n"
         "/open \"Save\\Name.txt\",1\n/write $s\n/close\n"
         "/picsave 1,\"shot\\snap.bmp\"\n"
         "/link \"sub\\stage2.qrs\"\n"
         "/msg \"back \"+$@form\n"
         "/pload 1,\"Data\\none.bmp\",0,0\n");
  // Stored as STAGE2.QRS but linked as sub\stage2.qrs. It links one level deeper by $@form plus an
  // upper-case folder name, then returns.
  Script(game_ / "Sub" / "STAGE2.QRS",
         "/msg \"stage2 \"+$@form\n/selfile $f,\"全て|*.*\",0\n/link $@form+\"DEEPER\\stage3.qrs\"\n/msg \"stage2 again \"+$@form\n/retlnk\n");
  Script(game_ / "Sub" / "Deeper" / "Stage3.qrs", "/msg \"stage3 \"+$@form\n/retlnk\n");

  harness::RunResult r = RunIn(launcher_, {(game_ / "Game.qrs").string()});
  // Exit 1 comes from the final /pload of the missing picture.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  std::vector<std::string> expected = {
      "title\tQuorel Ver0.98.2",
      "text\t0\t0\t0\ttitle 102030",
      "text\t0\t0\t17\tcp932 405060",
      "text\t0\t0\t34\tutf8 708090",
      "text\t0\t0\t51\tstage2 sub/",
      "filedialog\topen\t全て|*.*\t{DIR}/Game/Sub/",  // "sub/" as it is on disk
      "text\t0\t0\t68\tstage3 sub/DEEPER/",
      "text\t0\t0\t85\tstage2 again sub/",
      "text\t0\t0\t102\tback {DIR}/Game/",
      "box\t48\tエラー\t実行中スクリプトファイル名：{DIR}/Game/Game.qrs\\r実行中の場所：22行目\\r"
      "実行中の命令：/pload\\rエラーの内容：\"Data\\\\none.bmp\"というファイルは存在しません。"
      "\\r\\rスクリプトファイルを調べて下さい。強制終了します。",
  };
  EXPECT_EQ(Transcript(), expected) << harness::Diff(expected, Transcript());
  // The save was written in place, the new file as the script spelled it.
  EXPECT_EQ(Entries(game_ / "Save"), (std::vector<std::string>{"Name.txt", "Score.TXT"}));
  // The 120 read back, plus 1, was written into the existing Score.TXT rather than a new
  // lower-case file.
  EXPECT_EQ(harness::ReadFile(game_ / "Save" / "Score.TXT"), " 121\r\n");
  EXPECT_EQ(Entries(game_ / "Shot"), (std::vector<std::string>{"snap.bmp"}));
  EXPECT_EQ(Entries(launcher_), std::vector<std::string>{}) << "nothing is written where the launcher runs";
}

// Started from its icon, a Windows game had its own folder as the current folder.
TEST_F(WindowsFolder, RelativeNamesAreTheGameFoldersWhereverThePlayerStands) {
  // Writes the hiscore and a saved red picture, links to a script in Sub, then reads both back
  // under other letter cases. "5,255" is the number read and the red of the saved pixel.
  Script(game_ / "Start.qrs",
         "$n=5\n/open \"hiscore.txt\",1\n/write $n\n/close\n"
         "/color 255,0,0\n/boxf 0,0,0,10,10\n/picsave 0,\"shot\\snap.bmp\"\n"
         "/link \"sub\\writer.qrs\"\n"
         "/open \"HISCORE.TXT\",0\n/read $h\n/close\n"
         "/pload 1,\"SHOT\\Snap.BMP\",0,0\n/point 1,0,0\n/msg \"\"+$h+\",\"+$@rval\n");
  Script(game_ / "Sub" / "Writer.qrs", "/open \"fromsub.txt\",1\n/write $@form\n/close\n/retlnk\n");
  Script(game_ / "Continue.qrs",
         "/open \"hiscore.txt\",0\n/read $h\n/close\n/open \"FromSub.txt\",0\n/read $s\n/close\n"
         "/msg \"\"+$h+\",\"+$s\n");
  harness::RunResult r = RunIn(launcher_, {(game_ / "Start.qrs").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\t5,255"}));
  EXPECT_EQ(harness::ReadFile(game_ / "hiscore.txt"), " 5\r\n");
  EXPECT_EQ(harness::ReadFile(game_ / "fromsub.txt"), "sub/\r\n") << "a linked script keeps the game's folder";
  EXPECT_EQ(Entries(game_ / "Shot"), (std::vector<std::string>{"snap.bmp"}));
  EXPECT_EQ(Entries(launcher_), std::vector<std::string>{}) << "nothing is written where the player stands";

  // A second run from an unrelated folder reads the files the first run wrote, again by names in
  // other cases.
  fs::create_directories(dir_ / "elsewhere");
  r = RunIn(dir_ / "elsewhere", {(game_ / "Continue.qrs").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\t5,sub/"}));
}

// Files only in the player's current folder, such as scripts named relative to it,
// are still read; what the game writes goes to its own folder.
TEST_F(WindowsFolder, NamesOnlyInTheCurrentFolderAreStillRead) {
  // input.txt and next.qrs exist only in the launcher folder, so the read and the link must fall
  // back to the current folder.
  Script(game_ / "tool.qrs", "/open \"input.txt\",0\n/read $v\n/close\n/link \"next.qrs\"\n");
  Script(launcher_ / "next.qrs", "/msg $v\n/open \"input.txt\",1\n/write $v+\"!\"\n/close\n");
  harness::WriteFile(launcher_ / "input.txt", "here\r\n");
  harness::RunResult r = RunIn(launcher_, {(game_ / "tool.qrs").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\there"}));
  // The write goes to the game folder even though the read came from the launcher folder.
  EXPECT_EQ(harness::ReadFile(game_ / "input.txt"), "here!\r\n");
  // The launcher's copy is left as it was.
  EXPECT_EQ(harness::ReadFile(launcher_ / "input.txt"), "here\r\n");
}

TEST_F(WindowsFolder, BlanksAndDotsEndingANameAreDroppedAsWindowsDrops) {
  // "data.txt " creates data.txt, "DATA.TXT." reads it back, and "save\score.txt. ." reads
  // Score.TXT as 120. The snapshot is saved and reloaded with trailing dots and blanks. The last
  // /open names a missing file, and the box shows that name as written.
  Script(game_ / "t.qrs",
         "$v=\"kept\"\n/open \"data.txt \",1\n/write $v\n/close\n"
         "/open \"DATA.TXT.\",0\n/read $a\n/close\n"
         "/open \"save\\score.txt. .\",0\n/read $b\n/close\n"
         "/color 0,255,0\n/boxf 0,0,0,10,10\n/picsave 0,\"shot\\snap.bmp..\"\n"
         "/pload 1,\"Shot\\Snap.bmp \",0,0\n/point 1,0,0\n"
         "/msg $a+\",\"+$b+\",\"+$@gval\n"
         "/open \"none.txt. \",0\n");
  harness::RunResult r = RunIn(launcher_, {(game_ / "t.qrs").string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  std::vector<std::string> expected = {
      "title\tQuorel Ver0.98.2",
      "text\t0\t0\t0\tkept,120,255",
      "box\t48\tエラー\t実行中スクリプトファイル名：{DIR}/Game/t.qrs\\r実行中の場所：17行目\\r"
      "実行中の命令：/open\\rエラーの内容：none.txt. というファイルは存在しません。"
      "\\r\\rスクリプトファイルを調べて下さい。強制終了します。",
  };
  EXPECT_EQ(Transcript(), expected) << harness::Diff(expected, Transcript());
  EXPECT_EQ(harness::ReadFile(game_ / "data.txt"), "kept\r\n");
  EXPECT_EQ(Entries(game_ / "Shot"), (std::vector<std::string>{"snap.bmp"}));

  // A name of nothing but blanks and dots fails as the empty name does.
  for (const char* mode : {"0", "1"}) {
    std::vector<std::string> boxes;
    for (const char* name : {"", " . ."}) {
      Script(game_ / "e.qrs", std::string("/open \"") + name + "\"," + mode + "\n");
      EXPECT_EQ(RunIn(launcher_, {(game_ / "e.qrs").string()}).exitCode, 1);
      std::vector<std::string> lines = Transcript();
      ASSERT_EQ(lines.size(), 2u);
      // Removes the echoed name so that the two boxes can differ only there.
      boxes.push_back(harness::ReplaceAll(lines[1], std::string("：") + name + "という", "：という"));
    }
    EXPECT_EQ(boxes[0], boxes[1]) << "mode " << mode;
  }
  EXPECT_EQ(Entries(launcher_), std::vector<std::string>{});
}

// /open reports these as a script error whose content is the path-not-found message. /picsave
// shows its own box titled error 76.
TEST_F(WindowsFolder, APathThatCannotBeMadeFailsAsAMissingFolderAndMakesNoFile) {
  const struct {
    const char* line;
    const char* box;  // the start of the box's text
  } cases[] = {
      {"/open \"C:\\game\\save.txt\",1", "box\t48\tエラー\t実行中スクリプトファイル名："},
      {"/picsave 1,\"C:\\game\\shot.bmp\"", "box\t48\tエラー 76\tパスが見つかりません。"},
      {"/picsave 1,\"shot:1.bmp\"", "box\t48\tエラー 76\tパスが見つかりません。"},
  };
  for (const auto& c : cases) {
    Script(game_ / "w.qrs", std::string(c.line) + "\n");
    // Runs with the game folder as current folder and a relative script name.
    harness::RunResult r = RunIn(game_, {"w.qrs"});
    EXPECT_EQ(r.exitCode, 1) << c.line << r.err;
    std::vector<std::string> lines = Transcript();
    ASSERT_EQ(lines.size(), 2u) << c.line;
    EXPECT_EQ(lines[1].rfind(c.box, 0), 0u) << lines[1];
    if (std::string(c.line).starts_with("/open")) {
      EXPECT_NE(lines[1].find("エラーの内容：パスが見つかりません。"), std::string::npos) << lines[1];
    }
  }
  // After every case only w.qrs has been added, and no file was made from the drive or colon
  // names.
  EXPECT_EQ(Entries(game_), (std::vector<std::string>{"Data", "Save", "Shot", "Sub", "w.qrs",
                                                      Raw932(u"表示"), "画像"}));
}

TEST_F(WindowsFolder, AnEncipheredStartScriptBesideTheProgramIsFoundInAnyCase) {
  // A copy of the program inside the game folder runs with no script argument and looks for its
  // start script beside itself.
  fs::copy_file(QUOREL_BIN, game_ / "quorel");
  Script(game_ / "START.QRS", "/pload 1,\"DATA\\TITLE.bmp\",0,0\n/msg $@form\n");
  // The encoder finds its script as the interpreter does.
  ASSERT_EQ(harness::Run({QRS2QRX_BIN, "--headless", "game\\start.qrs"}, dir_).exitCode, 0);
  fs::remove(game_ / "START.QRS");
  // The plain script is gone, so only the enciphered file can be found. Its extension is then made
  // upper case.
  ASSERT_TRUE(fs::exists(game_ / "START.qrx"));
  fs::rename(game_ / "START.qrx", game_ / "START.QRX");
  harness::RunResult r = harness::Run({(game_ / "quorel").string(), "--headless", "--transcript",
                                       (dir_ / "t").string()}, launcher_);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Here $@form is the absolute game folder.
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\t{DIR}/Game/"}));
}

TEST_F(WindowsFolder, AScriptPathThatIsNotUtf8IsKeptAsItsBytes) {
  fs::path folder = game_ / Raw932(u"表示");
  // The picture name ソ能.bmp is given as UTF-8 while the folder is raw code page 932, so the lookup
  // must match it to the raw-byte file.
  Script(folder / Raw932(u"開始.qrs"), "/pload 1,$@form+\"ソ能.bmp\",0,0\n/point 1,0,0\n/msg $@rval\n");
  harness::RunResult r = RunIn(launcher_, {(folder / Raw932(u"開始.qrs")).string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = Transcript();
  ASSERT_EQ(lines.size(), 2u) << r.err;
  // " 40" is the red of Bitmap(40, 50, 60), shown with a leading blank.
  EXPECT_EQ(lines[1], "text\t0\t0\t0\t 40");
}

// /music opens a case-mismatched name: the device is there, so the repeat timer
// plays the ended file again.
TEST_F(WindowsFolder, MusicAndSoundEffectsFindTheirFiles) {
  fs::create_directories(game_ / "BGM");
  harness::WriteFile(game_ / "BGM" / "Theme.WAV", Wave(0));
  harness::WriteFile(game_ / "BGM" / "Hit.wav", Wave(8000));
  Script(game_ / "m.qrs", "/music \"bgm\\theme.wav\",0\n/se \"BGM\\HIT.WAV\"\n/delay 1500\n/exit\n");
  // SDL's disk driver writes the mixed output to out.raw. The variables are cleared after the run
  // so later tests use the normal driver.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str(), 1);
  harness::RunResult r = RunIn(launcher_, {(game_ / "m.qrs").string()});
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The 1500 ms delay outlasts the 0.1 s theme, so the repeat timer queries the status and plays
  // it again before /exit stops and closes it.
  std::vector<std::string> expected = {
      "title\tQuorel Ver0.98.2",
      "music\tstop midifile ",
      "music\tclose midifile",
      "music\topen \"bgm\\\\theme.wav\" type sequencer alias midifile",
      "music\tplay midifile from 0",
      "se\tBGM\\\\HIT.WAV",
      "music\tstatus midifile mode",
      "music\tplay midifile from 0",
      "music\tstop midifile ",
      "music\tclose midifile",
  };
  EXPECT_EQ(Transcript(), expected) << harness::Diff(expected, Transcript());
  // Only the sound effect is loud.
  std::string raw = harness::ReadFile(dir_ / "out.raw");
  bool loud = false;
  // Reads the output as 16-bit little-endian samples and stops at the first one above 1000 in
  // magnitude. Only Hit.wav at amplitude 8000 can produce that, because Theme.WAV is all zeros.
  for (size_t i = 0; i + 1 < raw.size() && !loud; i += 2)
    loud = std::abs(static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8)) > 1000;
  EXPECT_TRUE(loud) << "the sound effect was not heard";
}

}  // namespace
