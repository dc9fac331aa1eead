// The example game as shipped: the enciphered start.qrx beside a copy of the program,
// run headless without a script argument through its attract mode, twice, so that the
// score file carries the best score from one run to the next. And the smaller examples
// beside it, each run from a copy of its folder.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const char* const kShippedFiles[] = {"start.qrx", "result.scene", "bgm.mid", "catch.wav",
                                     "miss.wav"};

class ExampleGame : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = fs::path(QUOREL_BIN).parent_path();
    fs::copy_file(QUOREL_BIN, dir_ / "quorel");
    for (const char* name : kShippedFiles) fs::copy_file(bin / name, dir_ / name);
    harness::WriteFile(dir_ / "score.txt", " 30\r\nann\r\n 4\r\n 30\r\n");
  }

  // One attract-mode run; its transcript with the run folder as {DIR}, without the
  // texts of the frames built on page 4 (kept in frames_) and without the music
  // timer's status queries, whose number depends on the clock.
  std::vector<std::string> RunAttractMode() {
    const harness::RunResult run = harness::Run(
        {(dir_ / "quorel").string(), "--headless", "--transcript", "t"}, dir_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(harness::HasSanitizerReport(run.err)) << run.err;
    const std::string transcript = harness::ReplaceAll(
        harness::ReadFile(dir_ / "t"), fs::canonical(dir_).string() + "/", "{DIR}/");
    std::vector<std::string> shown;
    frames_.clear();
    for (const std::string& line : harness::SplitLines(transcript)) {
      if (line.rfind("text\t4\t", 0) == 0) {
        frames_.push_back(line);
      } else if (line.rfind("music\tstatus ", 0) != 0) {
        shown.push_back(line);
      }
    }
    return shown;
  }

  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
  std::vector<std::string> frames_;
};

// What a run shows and plays; the frames of the game lie between the title screen and
// the end of the game, and four stars are caught, each with its sound.
std::vector<std::string> Screens(const std::string& best, const std::string& bestAfter,
                                 const std::string& played) {
  const std::string caught = "se\t{DIR}/catch.wav";
  return {
      "title\tQuorel Ver0.98.2",
      "title\tほしあつめ - Star Catcher",
      "text\t5\t60\t12\tほしあつめ",
      "text\t5\t78\t52\tSTAR CATCHER",
      "music\tstop midifile ",
      "music\tclose midifile",
      "music\topen \"{DIR}/bgm.mid\" type sequencer alias midifile",
      "music\tplay midifile from 0",
      "text\t0\t70\t140\t星をあつめて、岩をよけよう！",
      "text\t0\t70\t160\tCatch the stars, dodge the rocks.",
      "text\t0\t70\t190\t← → : うごく (move)    Esc : おわる (quit)",
      "text\t0\t70\t220\tハイスコア Best: " + best,
      "text\t0\t70\t250\tキーを押すとスタート - press a key to play",
      caught,
      caught,
      caught,
      caught,
      "text\t0\t130\t110\tGAME OVER",
      "text\t0\t150\t150\tおしまい",
      "text\t0\t40\t30\tけっか - RESULT",
      "text\t0\t60\t80\t今回のスコア Score: 40",
      "text\t0\t60\t105\tハイスコア Best: " + bestAfter,
      "text\t0\t60\t130\tあそんだ回数 Games played: " + played,
      "DATE",
      "text\t0\t60\t200\tまたね！ See you!",
      "music\tstop midifile ",
      "music\tclose midifile",
  };
}

// The date line of the result screen, replaced by DATE once its form is checked.
void CheckDateLine(std::vector<std::string>& shown) {
  const std::regex dated("text\t0\t60\t155\tきろく Saved: [0-9/]+ [0-9:]+");
  for (std::string& line : shown) {
    if (std::regex_match(line, dated)) line = "DATE";
  }
}

TEST_F(ExampleGame, AttractModePlaysAGameAndKeepsTheBestScore) {
  std::vector<std::string> shown = RunAttractMode();
  CheckDateLine(shown);
  EXPECT_EQ(shown, Screens("30  ann", "40  (DEMO)", "5"))
      << harness::Diff(Screens("30  ann", "40  (DEMO)", "5"), shown);
  // 150 frames, each with the score, the lives and the DEMO sign; four stars caught.
  ASSERT_EQ(frames_.size(), 450u);
  EXPECT_EQ(frames_[0], "text\t4\t8\t4\tSCORE 0");
  EXPECT_EQ(frames_[447], "text\t4\t8\t4\tSCORE 40");
  EXPECT_EQ(frames_[449], "text\t4\t170\t4\tDEMO");
  EXPECT_EQ(harness::ReadFile(dir_ / "score.txt"), " 40\r\nDEMO\r\n 5\r\n 40\r\n");
  // The title picture was drawn, saved as a bitmap beside the script and loaded back.
  EXPECT_EQ(harness::ReadFile(dir_ / "title.bmp").substr(0, 2), "BM");

  shown = RunAttractMode();
  CheckDateLine(shown);
  EXPECT_EQ(shown, Screens("40  DEMO", "40  (DEMO)", "6"))
      << harness::Diff(Screens("40  DEMO", "40  (DEMO)", "6"), shown);
  EXPECT_EQ(harness::ReadFile(dir_ / "score.txt"), " 40\r\nDEMO\r\n 6\r\n 40\r\n");
}

struct SmallExample {
  const char* folder;
  std::vector<std::string> transcript;
};

TEST(SmallExamples, RunToTheirEnd) {
  const std::string source = fs::path(FIXTURE_DIR).parent_path().parent_path() / "examples";
  const SmallExample examples[] = {
      {"hello",
       {"title\tQuorel Ver0.98.2", "text\t0\t20\t40\tこんにちは、Quorel！",
        "text\t0\t20\t70\tHello from Quorel", "text\t0\t20\t130\tスクリプトの世界へようこそ。",
        "text\t0\t20\t190\tscore: 100"}},
      {"drawing",
       {"title\tQuorel Ver0.98.2", "title\tdrawing - quorel example",
        "text\t0\t10\t8\t/line /box /boxf /circle /paint /pset /point",
        "text\t0\t10\t220\t/point 320,90: red 40, green 140, blue 60"}},
      {"sprites",
       {"title\tQuorel Ver0.98.2", "title\tsprites - quorel example",
        "text\t1\t10\t8\t/mcopy, and /mscopy twice as big"}},
      {"datafile",
       {"title\tQuorel Ver0.98.2", "title\tdata file - quorel example",
        "text\t0\t0\t0\tnotes.txt written: quorel, 3.14159, 42",
        "text\t0\t0\t17\tread back: quorel / 3.14159 / 42",
        "text\t0\t0\t34\tnumbers stay numbers: 3.14159 + 42 =45.14159"}},
      {"keys",
       {"title\tQuorel Ver0.98.2", "title\tkeys and mouse - quorel example",
        "text\t0\t10\t8\tPress keys, move the mouse over the box. Esc ends.",
        "text\t0\t10\t40\tkey 0  shift 0  mouse 0,0  in box 0", "text\t0\t0\t57\tbye"}},
      {"dialogs",
       {"title\tQuorel Ver0.98.2", "title\tdialogs - quorel example",
        "input\tお名前は？ (your name)\tguest", "box\t64\tdialogs\tこんにちは、guest さん！",
        "box\t36\tdialogs\tもう一つ質問してもいいですか？ (One more question?)",
        "input\t好きな数は？ (a number you like)\t7", "text\t0\t0\t0\t2倍すると (twice): 14"}},
  };
  for (const SmallExample& example : examples) {
    SCOPED_TRACE(example.folder);
    harness::TempDir temp;
    const fs::path script = temp.Path() / "start.qrs";
    fs::copy_file(fs::path(source) / example.folder / "start.qrs", script);
    const harness::RunResult run =
        harness::Run({QUOREL_BIN, "--headless", "--transcript", "t", script.string()}, temp.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto actual = harness::SplitLines(harness::ReadFile(temp.Path() / "t"));
    EXPECT_EQ(actual, example.transcript) << harness::Diff(example.transcript, actual);
  }
}

}  // namespace
