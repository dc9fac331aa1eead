// Scripts of any bytes through the real binary: each one runs to its end or ends
// with an error box, never with a crash, a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <random>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// How one run ended: its exit status and the lines of its transcript.
struct Ending {
  int exitCode;
  std::vector<std::string> transcript;
};

class BadInput : public testing::Test {
 protected:
  // Runs the bytes as a script and checks that the run ended in one of the two ways.
  Ending Run(const std::string& bytes, const std::string& what) {
    // Every call reuses the same script and transcript paths in the test's temporary folder.
    fs::path script = temp_.Path() / "bad.qrs";
    fs::path transcript = temp_.Path() / "transcript";
    harness::WriteFile(script, bytes);
    // The old transcript is removed first, so lines from a previous run are never taken as this
    // run's.
    fs::remove(transcript);
    harness::RunResult r =
        harness::Run({QUOREL_BIN, "--headless", "--transcript", transcript.string(), script.string()},
                     temp_.Path());
    Ending e{r.exitCode, harness::SplitLines(harness::ReadFile(transcript))};
    EXPECT_FALSE(r.timedOut) << what;
    EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << what << "\n" << r.err;
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << what << ": exit " << r.exitCode << "\n" << r.err;
    // A run counts as boxed when its transcript's last line begins with "box\t48\t"; rfind at
    // position 0 is a prefix test.
    bool boxed = !e.transcript.empty() && e.transcript.back().rfind("box\t48\t", 0) == 0;
    EXPECT_EQ(boxed, r.exitCode == 1) << what << ": an error box exactly when the exit status is 1";
    return e;
  }

  harness::TempDir temp_;
};

// Every expected transcript begins with the title line, so only the lines after it are listed.
std::vector<std::string> Lines(std::initializer_list<std::string> lines) {
  std::vector<std::string> out = {"title\tQuorel Ver0.98.2"};
  out.insert(out.end(), lines);
  return out;
}

TEST_F(BadInput, InvalidShiftJisRunsWithReplacementCharacters) {
  // Each bad byte sequence becomes a replacement character, three on the first line. Each /msg
  // moves down 17, giving y positions 0, 17 and 34.
  Ending e = Run("/msg \"\x81\x20\xfd\xfe\xff\x80\"\r\n/msg \"\x85\x40\"\r\n/msg 1\r\n", "invalid codes");
  EXPECT_EQ(e.exitCode, 0);
  EXPECT_EQ(e.transcript, Lines({"text\t0\t0\t0\t\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
                                 "text\t0\t0\t17\t\xef\xbf\xbd", "text\t0\t0\t34\t 1"}));
}

TEST_F(BadInput, ZeroByteEndsTheScript) {
  // sizeof minus 1 drops only the array's final terminator and keeps the zero in the middle, which
  // a std::string built from the pointer would cut off.
  const char bytes[] = "/msg 1\r\n\0/msg 2\r\n";
  Ending e = Run(std::string(bytes, sizeof bytes - 1), "zero byte");
  EXPECT_EQ(e.exitCode, 0);
  EXPECT_EQ(e.transcript, Lines({"text\t0\t0\t0\t 1"}));
  // A file of nothing but zero bytes runs no statement, so only the title line is left.
  EXPECT_EQ(Run(std::string(1000, '\0'), "zeros only").transcript, Lines({}));
}

TEST_F(BadInput, FileOfOneCarriageReturnDoesNothing) {
  Ending e = Run("\r", "one CR");
  EXPECT_EQ(e.exitCode, 0);
  EXPECT_EQ(e.transcript, Lines({}));
}

TEST_F(BadInput, TenMegabyteLines) {
  const size_t mb10 = 10 * 1000 * 1000;
  Ending literal = Run("$a=\"" + std::string(mb10, 'x') + "\"\r\n/msg 2\r\n", "10 MB literal");
  EXPECT_EQ(literal.transcript, Lines({"text\t0\t0\t0\t 2"}));

  std::string sum = "$a=0";
  // This adds 5,000,000 pieces of "+1", about 10 MB on one line, and /msg must print their sum,
  // 5000000.
  for (size_t i = 0; i < mb10 / 2; ++i) sum += "+1";
  Ending summed = Run(sum + "\r\n/msg $a\r\n", "10 MB sum");
  EXPECT_EQ(summed.transcript, Lines({"text\t0\t0\t0\t 5000000"}));

  std::string comment = "/msg 1 ;";
  // The commas follow ";", so they sit in a comment and must not split the line into pieces; the
  // second /msg still comes out at y 17.
  for (size_t i = 0; i < mb10 / 2; ++i) comment += "y,";
  Ending commented = Run(comment + "\r\n/msg 2\r\n", "10 MB comment");
  EXPECT_EQ(commented.transcript, Lines({"text\t0\t0\t0\t 1", "text\t0\t0\t17\t 2"}));

  Ending drawn = Run("/msg \"" + std::string(mb10 / 10, 'w') + "\"\r\n/msg 2\r\n", "1 MB drawn");
  ASSERT_EQ(drawn.transcript.size(), 3u);
  // The drawn line must keep all 1,000,000 characters after its fixed prefix, with nothing cut
  // off.
  EXPECT_EQ(drawn.transcript[1].size(), std::string("text\t0\t0\t0\t").size() + mb10 / 10);
  EXPECT_EQ(drawn.transcript[2], "text\t0\t0\t17\t 2");
}

TEST_F(BadInput, TenMegabytesOfSeparatorsHitThePieceLimit) {
  // Ten million commas on one line, with no line end, must reach the piece limit and end in an
  // error box.
  Ending e = Run(std::string(10 * 1000 * 1000, ','), "commas");
  EXPECT_EQ(e.exitCode, 1);
  ASSERT_FALSE(e.transcript.empty());
  // The box text's line breaks show in the transcript as the two characters backslash and r.
  EXPECT_NE(e.transcript.back().find("実行中の場所：1行目\\r実行中の命令：\\rエラーの内容：スクリプトの記述量が多すぎます。"),
            std::string::npos)
      << e.transcript.back();
}

// Random scripts: lines of statements with random expressions and stray bytes.
class RandomScripts {
 public:
  // A fixed seed makes the same sequence of scripts on every run, so a failing index can be
  // reproduced.
  explicit RandomScripts(unsigned seed) : random_(seed) {}

  std::string Next() {
    // The preamble gives $m three elements and sets $a and $b, so the plain operands mostly read
    // stored values.
    std::string script = "/array $m,3\r\n$a=1\r\n$b=2\r\n";
    // There are 1 to 30 random lines, and one line in 20 ends with a bare CR instead of CR LF.
    for (int n = Between(1, 30); n > 0; --n) script += Line() + (Chance(20) ? "\r" : "\r\n");
    return script;
  }

 private:
  // Both bounds are inclusive, so Chance(8) is true one time in eight.
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int oneIn) { return Between(1, oneIn) == 1; }
  template <size_t N>
  std::string Pick(const std::string (&options)[N]) { return options[Between(0, N - 1)]; }

  std::string Operand() {
    static const std::string kPlain[] = {"0", "1", "2.5", "7", "12", "-", "3", "4", "5", "\"s\"", "\"a,b\"", "\"\"",
                                         "$a", "$b", "$m[1]", "$m[0]", "$@rval", "$@form", "\x82\xa0"};
    static const std::string kHazards[] = {
        "32768", "99999", "3000000000", "1E308", "1E999", "1E+3", "&H10", "\"x}y\"", "$m[$a]",
        "$m[9]", "$m[", "$@x", "abc", "\xff\x81", "$m[\"s\"]"};
    // One operand in six comes from the hazards: numbers too large, indices out of range or
    // unclosed, unknown names and stray bytes.
    return Chance(6) ? Pick(kHazards) : Pick(kPlain);
  }

  std::string Expression() {
    static const std::string kOperators[] = {"+", "-", "*", "/", "%", "^", "&", "|", "~", " "};
    std::string e = Operand();
    // Up to four operator and operand pairs are added; the " " entry joins two operands with only
    // a blank between them.
    for (int n = Between(0, 4); n > 0; --n) e += Pick(kOperators) + Operand();
    return e;
  }

  std::string Line() {
    std::string line;
    // Twelve forms, from 0 to 11; 11 falls to the default case, a bare expression.
    switch (Between(0, 11)) {
      case 0: line = "/msg " + Expression(); break;
      case 1: line = "/print " + Expression() + "," + Expression() + "," + Expression() + "," + Expression(); break;
      case 2: line = "/locate " + Expression() + "," + Expression(); break;
      case 3: line = "$a=" + Expression(); break;
      case 4: line = "$b = " + Expression() + " : $m[" + Expression() + "]=" + Expression(); break;
      case 5: line = "/array $m," + Expression(); break;
      case 6: line = "*label" + Operand(); break;
      case 7: line = "} ; " + Expression(); break;
      case 8: line = "/print " + Expression(); break;  // takes the following lines as arguments
      case 9: line = "\t/MSG " + Expression() + "," + Expression(); break;
      case 10: line = "$" + Operand() + "=" + Expression(); break;
      default: line = Expression(); break;
    }
    while (Chance(8)) line.insert(Between(0, static_cast<int>(line.size())), 1, static_cast<char>(Between(1, 255)));
    return line;
  }

  std::mt19937 random_;
};

TEST_F(BadInput, RandomScriptsRunOrEndWithABox) {
  RandomScripts scripts(20240613);
  for (int i = 0; i < 80; ++i) {
    std::string script = scripts.Next();
    Run(script, "random script " + std::to_string(i));
    // HasFailure covers every failure so far in this test. The first failing script is saved and
    // the loop stops, so the saved file is the one that failed first.
    if (HasFailure()) {
      harness::WriteFile(temp_.Path() / ("failed-" + std::to_string(i) + ".qrs"), script);
      temp_.Keep();
      std::cout << "failing script kept in " << temp_.Path() << "\n";
      break;
    }
  }
}

}  // namespace
