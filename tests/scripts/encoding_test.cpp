// Plain scripts in each encoding and line-end form, the guess between UTF-8 and code
// page 932, --encoding, and the editor line of an error on standard error.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "harness.h"
#include "utf8.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProjectDir = fs::path(FIXTURE_DIR).parent_path().parent_path();

class Encodings : public testing::Test {
 protected:
  harness::RunResult Quorel(std::vector<std::string> args) {
    args.insert(args.begin(), QUOREL_BIN);
    auto r = harness::Run(args, dir_);
    EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
    return r;
  }
  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
};

// The first line of standard error, and the line the box shows.
std::string FirstLine(const std::string& text) {
  auto lines = harness::SplitLines(text);
  return lines.empty() ? "" : lines[0];
}
std::string BoxLine(const std::string& err) {
  size_t at = err.find("実行中の場所：");
  return at == std::string::npos ? "" : err.substr(at, err.find("行目", at) + 6 - at);
}

// One script with an error on line 4, saved in every form quorel reads: the box and the
// editor line both name line 4.
TEST_F(Encodings, AnErrorOnLine4IsOnLine4InEveryForm) {
  const std::string text = "/msg \"一行目\"\n$a = 1\n; 三行目\n/color 300,0,0\n/msg \"never\"\n";
  struct Form {
    const char* name;
    bool utf8, mark, lf;
  } forms[] = {
      {"UTF-8 with the mark, CR LF", true, true, false},
      {"UTF-8 with the mark, LF", true, true, true},
      {"UTF-8 without the mark, CR LF", true, false, false},
      {"UTF-8 without the mark, LF", true, false, true},
      {"code page 932, CR LF", false, true, false},
  };
  for (const Form& f : forms) {
    fixture::Expectation e;
    e.utf8 = f.utf8, e.mark = f.mark, e.lf = f.lf;
    auto bytes = fixture::ScriptBytes(text, e);
    ASSERT_TRUE(bytes);
    harness::WriteFile(dir_ / "s.qrs", *bytes);
    auto r = Quorel({"--headless", "--transcript", "t.txt", "s.qrs"});
    EXPECT_EQ(r.exitCode, 1) << f.name;
    EXPECT_EQ(FirstLine(r.err), "s.qrs:4: error: 赤成分が0～255の範囲外です。 [/color 300,0,0]") << f.name;
    EXPECT_EQ(BoxLine(r.err), "実行中の場所：4行目") << f.name << "\n" << r.err;
    EXPECT_NE(harness::ReadFile(dir_ / "t.txt").find("一行目"), std::string::npos) << f.name;
  }
}

// A code page 932 script with LF line ends is one line, as it always was.
TEST_F(Encodings, CodePage932WithLineFeedsIsOneLine) {
  harness::WriteFile(dir_ / "s.qrs", "; only a comment\n/msg \"x\"\n");
  auto r = Quorel({"--headless", "--transcript", "t.txt", "s.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(harness::ReadFile(dir_ / "t.txt"), "title\tQuorel Ver0.98.2\n");
  r = Quorel({"--headless", "--transcript", "t.txt", "--encoding", "utf-8", "s.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(harness::ReadFile(dir_ / "t.txt"), "title\tQuorel Ver0.98.2\ntext\t0\t0\t0\tx\n");
}

// --encoding holds for the start script and every script it links.
TEST_F(Encodings, EncodingOptionHoldsForLinkedScripts) {
  harness::WriteFile(dir_ / "a.qrs", "/msg \"a\"\n/link \"b.qrs\"\n");
  harness::WriteFile(dir_ / "b.qrs", "/msg \"b\"\n/msg \"\x82\xA0\"\n");
  auto r = Quorel({"--headless", "--transcript", "t.txt", "--encoding", "utf-8", "a.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(harness::ReadFile(dir_ / "t.txt"),
            "title\tQuorel Ver0.98.2\ntext\t0\t0\t0\ta\ntext\t0\t0\t17\tb\ntext\t0\t0\t34\t\xEF\xBF\xBD\xEF\xBF\xBD\n");
  harness::WriteFile(dir_ / "c.qrs", "/msg \"\xE3\x81\x82\"\r\n");
  r = Quorel({"--headless", "--transcript", "t.txt", "--encoding", "cp932", "c.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // 縺 is the code page 932 pair E3 81; 82 22 is no character and takes the quote.
  EXPECT_EQ(harness::ReadFile(dir_ / "t.txt"), "title\tQuorel Ver0.98.2\ntext\t0\t0\t0\t縺\xEF\xBF\xBD\n");
  for (const char* bad : {"utf8", "shift_jis", ""}) {
    r = Quorel({"--headless", "--encoding", bad, "c.qrs"});
    EXPECT_EQ(r.exitCode, 2) << bad;
  }
  EXPECT_EQ(Quorel({"--headless", "c.qrs", "--encoding"}).exitCode, 2);
}

// qrs2qrx takes a UTF-8 script by the same rules and writes CR LF line ends, so the
// enciphered script runs as the plain one did.
TEST_F(Encodings, EncoderWritesUtf8ScriptsWithCrLf) {
  harness::WriteFile(dir_ / "u.qrs", "/msg \"一\"\n/msg \"二\"\r\n/msg \"三\"\n");
  auto enc = harness::Run({QRS2QRX_BIN, "--headless", "u.qrs"}, dir_);
  ASSERT_EQ(enc.exitCode, 0) << enc.err;
  std::string file = harness::ReadFile(dir_ / "u.qrx");
  ASSERT_GT(file.size(), 9u);
  auto key = static_cast<uint8_t>(file.back());
  std::string plain;
  for (size_t i = 8; i + 1 < file.size(); ++i) plain.push_back(static_cast<char>(file[i] ^ key));
  EXPECT_EQ(plain, *harness::ToScriptBytes("/msg \"一\"\n/msg \"二\"\n/msg \"三\"\n"));
  auto r = Quorel({"--headless", "--transcript", "t.txt", "u.qrx"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(harness::ReadFile(dir_ / "t.txt"),
            "title\tQuorel Ver0.98.2\ntext\t0\t0\t0\t一\ntext\t0\t0\t17\t二\ntext\t0\t0\t34\t三\n");

  // ASCII alone is code page 932 unless --encoding says otherwise: its bytes stay.
  harness::WriteFile(dir_ / "a.qrs", "/msg 1\n");
  enc = harness::Run({QRS2QRX_BIN, "--headless", "--encoding", "utf-8", "a.qrs"}, dir_);
  ASSERT_EQ(enc.exitCode, 0) << enc.err;
  file = harness::ReadFile(dir_ / "a.qrx");
  EXPECT_EQ(file.size(), 9u + 8u);
  EXPECT_EQ(harness::Run({QRS2QRX_BIN, "--headless", "--encoding", "latin1", "a.qrs"}, dir_).exitCode, 2);
}

// A statement whose arguments run on into the next line, or off the end of the file,
// is named on standard error at the line of its command word; the box counts as
// the original did.
TEST_F(Encodings, ErrorLineIsTheLineOfTheCommandWord) {
  struct Case {
    const char* what;
    std::string script;
    std::string errorLine;
    std::string boxLine;
  } cases[] = {
      {"one argument short, the next line taken", "/msg \"before\"\n/boxf 0,10,10,50\n/msg \"after\"\n",
       "s.qrs:2: error: 0で除算しようとしました。 [/boxf 0,10,10,50,/msg \"after\"]", "実行中の場所：3行目"},
      {"arguments off the end of a three-line file: the run goes on over the empty pieces",
       "/msg 1\n/msg 2\n/boxf 0,10,10\n", "s.qrs:3: error: fault 9: インデックスが有効範囲にありません。",
       "発生場所: 5行目"},
  };
  for (const Case& c : cases) {
    harness::WriteFile(dir_ / "s.qrs", *harness::ToScriptBytes(c.script));
    auto r = Quorel({"--headless", "s.qrs"});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(FirstLine(r.err), c.errorLine) << c.what;
    EXPECT_NE(r.err.find(c.boxLine), std::string::npos) << c.what << "\n" << r.err;
    // --trace names the same line.
    Quorel({"--headless", "--trace", "trace.txt", "s.qrs"});
    std::string trace = harness::ReadFile(dir_ / "trace.txt");
    EXPECT_NE(trace.find(c.errorLine.substr(0, 8) + " /boxf"), std::string::npos) << c.what << "\n" << trace;
  }
}

// Code page 932 text with Japanese in it is never valid UTF-8: not one script of the
// project (fixtures, their linked scripts, the examples and the game) is taken for it.
TEST(EncodingGuess, NoCodePage932ScriptOfTheProjectLooksLikeUtf8) {
  int japanese = 0, scripts = 0;
  for (const fs::path& root : {fs::path(FIXTURE_DIR), kProjectDir / "examples"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".qrs") continue;
      fs::path expect = entry.path();
      expect.replace_extension(".expect");
      std::string text = harness::ReadFile(entry.path());
      if (fs::exists(expect) && fixture::ParseExpect(expect).utf8) continue;
      // Fixtures are UTF-8 text that the runner converts; the small examples are
      // stored as code page 932 scripts already.
      auto bytes = harness::ToScriptBytes(text);
      if (!bytes) bytes = text;
      ++scripts;
      if (std::any_of(bytes->begin(), bytes->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        ++japanese;
      EXPECT_FALSE(utf8::looksLikeUtf8(*bytes)) << entry.path();
    }
  }
  EXPECT_GE(scripts, 150);
  EXPECT_GE(japanese, 10);
}

}  // namespace
