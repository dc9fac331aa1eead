// The tools for script authors: quorel --check, --trace, the error line on standard
// error for a script named by a relative path, and qrs2qrx on UTF-8 scripts.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

class AuthoringTools : public testing::Test {
 protected:
  // Writes UTF-8 text with LF line ends as a code page 932 script with CR LF line ends.
  void WriteScript(const std::string& name, const std::string& utf8) {
    auto bytes = harness::ToScriptBytes(utf8);
    ASSERT_TRUE(bytes) << name;
    // Parent folders are made first so that names such as "games/bad.qrs" and "sub/b.qrs" can be
    // written. An ASSERT inside a void helper returns only from this helper, so the calling test
    // goes on with whatever a.qrs held before.
    fs::create_directories((dir_ / name).parent_path());
    harness::WriteFile(dir_ / name, *bytes);
  }
  harness::RunResult Quorel(std::vector<std::string> args) {
    // The binary path becomes the first argument, and dir_ is the working folder, so relative
    // script names like "a.qrs" resolve inside the temporary folder.
    args.insert(args.begin(), QUOREL_BIN);
    auto r = harness::Run(args, dir_);
    // Every run is scanned for a sanitizer report; this is an EXPECT, so the result is still
    // returned and the caller's own checks still run.
    EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
    return r;
  }

  harness::TempDir temp_;
  // dir_ is initialised from temp_, which works only because temp_ is declared first and members
  // are built in declaration order.
  fs::path dir_ = temp_.Path();
};

struct CheckCase {
  const char* what;
  std::string script;  // checked as a.qrs
  // Each expected line of standard error is compared in order; an empty list means --check must
  // print nothing.
  std::vector<std::string> lines;
  // In the table, 1 goes with any error line, and 0 goes with warnings only or silence.
  int exitCode;
};

// One script per kind of problem; every line of standard error is compared.
TEST_F(AuthoringTools, CheckReportsEachKindOfProblem) {
  // One case reads both $scroe and $SCROE but expects a single warning, so names are matched
  // without regard to case and each is reported once. Results of /rnd and /mouse, /repeat
  // counters, /array names and $@ variables all count as stored.
  const CheckCase cases[] = {
      {"a clean script",
       "*top\n/repeat $i,1,2\n/if $i==1 {\n/print 0,0,0,\"x\"\n} else {\n/gosub sub\n}\n/loop\n/exit\n*sub\n/ret\n",
       {}, 0},
      {"unknown command word", "/msg 1\n/Foo 1\n",
       {"a.qrs:2: error: /Foo という命令は存在しません。 [/Foo 1]"}, 1},
      {"unknown command word longer than any known", "/PrintPrintPrintPrint 1\n",
       {"a.qrs:1: error: /PrintPrintPrintPrint という命令は存在しません。 [/PrintPrintPrintPrint 1]"}, 1},
      {"/go to a missing label", "*here\n/go there\n",
       {"a.qrs:2: error: *thereというラベルは存在しません [/go there]"}, 1},
      {"/gosub to a missing label, with a blank in the name", "*sub\n/ret\n/gosub  sub\n/gosub sub2\n",
       {"a.qrs:4: error: *sub2というラベルは存在しません [/gosub sub2]"}, 1},
      {"/link to a missing file", "/link $@form+\"gone.qrs\"\n",
       {"a.qrs:1: error: {DIR}/gone.qrs: ファイルが見つかりません。 [/link $@form+\"gone.qrs\"]"}, 1},
      {"/link to a missing file relative to the working folder", "/link \"gone.qrs\"\n",
       {"a.qrs:1: error: gone.qrs: ファイルが見つかりません。 [/link \"gone.qrs\"]"}, 1},
      {"a /link name made at run time is not checked", "$f=\"gone.qrs\"\n/link $f\n", {}, 0},
      {"a block never closed", "/if $@stat==1 {\n/msg 1\n/if $@stat==2 {\n/msg 2\n}\n",
       {"a.qrs:1: error: [ } ]が存在しません。 [/if $@stat==1 {]"}, 1},
      {"a \"}\" that closes nothing", "/msg 1\n}\n",
       {"a.qrs:2: warning: \"}\" closes no block [}]"}, 0},
      {"/repeat without /loop", "/repeat $i,1,3\n/msg $i\n",
       {"a.qrs:1: error: /repeat without /loop [/repeat $i,1,3]"}, 1},
      {"/loop without /repeat", "/msg 1\n/loop\n",
       {"a.qrs:2: warning: ループが指定されていません。 [/loop]"}, 0},
      {"arguments taken from the next line", "/print 0,5\n5,\"x\"\n",
       {"a.qrs:1: warning: /print: arguments run on into the next line [/print 0,5,5,\"x\"]"}, 0},
      {"arguments missing at the end", "/msg 1\n/print 0,0\n",
       {"a.qrs:2: error: /print: the script ends before its last argument [/print 0,0]"}, 1},
      {"a variable read that nothing stores, once", "$score = 1\n/msg $scroe\n/print 0,0,0,$SCROE\n",
       {"a.qrs:2: warning: $scroe is read but no statement stores it (it reads as 0) [/msg $scroe]"}, 0},
      {"reserved variables, result variables and loop counters count as stored",
       "/rnd $r,1,6\n/mouse $x,$y[$r]\n/msg $r+$x+$@stat\n/repeat $i,1,2\n/msg $i\n/loop\n/array $a,3\n$a[$i]=$a[1]\n",
       {}, 0},
      {"more arguments than the command takes", "/msg \"a\",\"b\"\n/cls now\n/msg 1 : /msg 2\n",
       {"a.qrs:1: warning: /msg takes 1 argument; the ones behind them are passed over [/msg \"a\",\"b\"]",
        "a.qrs:2: warning: /cls takes 0 arguments; the ones behind them are passed over [/cls now]"}, 0},
      {"an else written apart", "/if $@stat==0 {\n/msg 1\n}\nelse {\n/msg 2\n}\n",
       {"a.qrs:4: warning: an else is \"} else {\" alone on its line, in lower case with plain blanks; "
        "as written it is passed over and the else branch runs too [else {]"}, 0},
      {"an else with a full-width blank", "/if $@stat==0 {\n/msg 1\n}\u3000else {\n/msg 2\n}\n",
       {"a.qrs:3: warning: an else is \"} else {\" alone on its line, in lower case with plain blanks; "
        "as written it is passed over and the else branch runs too [}\u3000else {]"}, 0},
      {"a label with trailing blanks", "*top \n/msg 1\n",
       {"a.qrs:1: warning: the label \"*top \" ends with blanks, so no jump to *top finds it"}, 0},
      {"a quote left open", "/msg \"abc\n/msg \"a;b\"\n",
       {"a.qrs:1: warning: a double quote is left open (inside quotes too, a \";\" starts a comment and a \"{\" "
        "ends the piece) [/msg \"abc]",
        "a.qrs:2: warning: a double quote is left open (inside quotes too, a \";\" starts a comment and a \"{\" "
        "ends the piece) [/msg \"a]"}, 0},
      {"problems in line order",  "/bad\n/if 1==1 {\n/go x\n",
       {"a.qrs:1: error: /bad という命令は存在しません。 [/bad]",
        "a.qrs:2: error: [ } ]が存在しません。 [/if 1==1 {]",
        "a.qrs:3: error: *xというラベルは存在しません [/go x]"}, 1},
  };
  for (const CheckCase& c : cases) {
    // Every case overwrites the same a.qrs, so no case depends on the one before it.
    WriteScript("a.qrs", c.script);
    auto r = Quorel({"--check", "a.qrs"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    // The temporary folder is replaced by {DIR}, because a /link built from $@form reports the
    // full path. For example, "/link $@form+"gone.qrs"" is expected as "{DIR}/gone.qrs", while a
    // bare "gone.qrs" stays relative.
    EXPECT_EQ(harness::SplitLines(harness::ReplaceAll(r.err, dir_.string(), "{DIR}")), c.lines) << c.what;
  }
}

// Line ends: LF alone leaves a code page 932 line open, and --check says so; UTF-8
// ends its lines at LF.
TEST_F(AuthoringTools, CheckWarnsAboutLineFeedsInCodePage932) {
  const std::string warning =
      ": warning: an LF without CR does not end a line in a code page 932 script, so the lines from here "
      "run together; save the file with CR LF line ends or as UTF-8 with the byte-order mark, or run with --encoding utf-8";
  const std::pair<std::string, std::string> cases[] = {
      {"/msg 1\n/msg 2\n", "a.qrs:1" + warning},
      {"/msg 1\r\n/msg \"\x82\xA0\"\n/msg 3\r\n", "a.qrs:2" + warning},
      {"/msg \"\xE3\x81\x82\"\n/msg 2\n", ""},
      {"\xEF\xBB\xBF/msg 1\n/msg 2\n", ""},
  };
  for (const auto& [bytes, line] : cases) {
    harness::WriteFile(dir_ / "a.qrs", bytes);
    auto r = Quorel({"--check", "a.qrs"});
    EXPECT_EQ(r.exitCode, 0) << bytes;
    // A bare LF is only a warning, so the exit status stays 0. Standard error is either empty or
    // exactly that one line with its newline.
    EXPECT_EQ(r.err, line.empty() ? "" : line + "\n") << bytes;
  }
  harness::WriteFile(dir_ / "a.qrs", "/msg 1\n/msg 2\n");
  // The same bare-LF bytes are silent once --encoding utf-8 is given.
  auto r = Quorel({"--check", "--encoding", "utf-8", "a.qrs"});
  EXPECT_EQ(r.err, "");
}

// What a linked script stores counts for the script that links it.
TEST_F(AuthoringTools, CheckCountsVariablesStoredInLinkedScripts) {
  // $back is stored only in b.qrs and $none is stored nowhere, so only $none may be reported in
  // main.qrs.
  WriteScript("main.qrs", "/link $@form+\"b.qrs\"\n/msg $back+$none\n");
  WriteScript("b.qrs", "$back=1\n/retlnk\n");
  auto r = Quorel({"--check", "main.qrs"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "main.qrs:2: warning: $none is read but no statement stores it (it reads as 0) [/msg $back+$none]\n");
}

TEST_F(AuthoringTools, CheckReportsTheLoadersLimitsWithTheirRunTimeMessages) {
  std::string pieces;
  for (int i = 0; i < 10000; ++i) pieces += "$a=1\n";
  WriteScript("pieces.qrs", pieces);
  auto r = Quorel({"--check", "pieces.qrs"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "pieces.qrs:10000: error: スクリプトの記述量が多すぎます。 スクリプトを分割するか、記述量を減らして下さい。\n");

  std::string labels;
  for (int i = 0; i <= 1000; ++i) labels += "*l" + std::to_string(i) + "\n";
  WriteScript("labels.qrs", labels);
  r = Quorel({"--check", "labels.qrs"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "labels.qrs:1001: error: ラベルの数が多すぎます。 1つのスクリプトファイルで使用できるラベルは 1000個までです。\n");

  WriteScript("plain.qrx", "/msg 1\n");
  r = Quorel({"--check", "plain.qrx"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "plain.qrx:1: error: このファイルはQuorel用の暗号化ファイルではありません！\n");
}

// Linked scripts are checked once each, also when they link back; their lines name them
// as /link named them.
TEST_F(AuthoringTools, CheckFollowsConstantLinksOnce) {
  // main.qrs links b.qrs twice, and b.qrs links back to main.qrs. A single error line for /nope
  // shows that b.qrs is checked once and the loop back does not repeat it.
  WriteScript("main.qrs", "/link $@form+\"sub/b.qrs\"\n/link $@form+\"sub/b.qrs\"\n");
  WriteScript("sub/b.qrs", "/msg 1\n/nope\n/link $@form+\"../main.qrs\"\n");
  auto r = Quorel({"--check", "main.qrs"});
  EXPECT_EQ(r.exitCode, 1);
  // The file is named as "{DIR}/sub/b.qrs" because $@form holds the full folder of main.qrs.
  EXPECT_EQ(harness::ReplaceAll(r.err, dir_.string(), "{DIR}"),
            "{DIR}/sub/b.qrs:2: error: /nope という命令は存在しません。 [/nope]\n");
}

// The examples use most commands with all their arguments: a wrong count of arguments
// for a command would show here as a false problem.
TEST_F(AuthoringTools, CheckFindsNoProblemInTheExamples) {
  // The examples folder lies two levels above FIXTURE_DIR; each start.qrs is copied under its
  // example's name so that all of them share dir_.
  const fs::path examples = fs::path(FIXTURE_DIR).parent_path().parent_path() / "examples";
  for (const char* example : {"hello", "drawing", "sprites", "datafile", "keys", "dialogs"}) {
    fs::copy_file(examples / example / "start.qrs", dir_ / (std::string(example) + ".qrs"));
    auto r = Quorel({"--check", std::string(example) + ".qrs"});
    EXPECT_EQ(r.exitCode, 0) << example;
    EXPECT_EQ(r.err, "") << example;
  }
  // The compiled start.qrx next to the binary is checked by its absolute path.
  const fs::path game = fs::path(QUOREL_BIN).parent_path() / "start.qrx";
  auto r = Quorel({"--check", game.string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(AuthoringTools, CheckRunsNothing) {
  // The script would create and write data.txt if it ran; an empty stdout and no data.txt show
  // that --check only reads.
  WriteScript("w.qrs", "/open \"data.txt\",1\n/write \"x\"\n/close\n/msg \"hi\"\n");
  auto r = Quorel({"--check", "w.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "data.txt"));
}

TEST_F(AuthoringTools, CheckOfAMissingOrUnreadableFileIsOneLine) {
  auto r = Quorel({"--check", "none.qrs"});
  EXPECT_EQ(r.exitCode, 1);
  // A missing file gives a fixed single line and exit 1.
  EXPECT_EQ(r.err, "quorel: cannot read none.qrs: ファイルが見つかりません。\n");
  fs::create_directory(dir_ / "folder.qrs");
  r = Quorel({"--check", "folder.qrs"});
  EXPECT_EQ(r.exitCode, 1);
  // For a folder only the prefix is fixed, because the reason text after it is not pinned down
  // here.
  EXPECT_EQ(harness::SplitLines(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("quorel: cannot read folder.qrs: ", 0), 0u) << r.err;
  // --check with no file is a usage error, exit 2, unlike the exit 1 of a script problem.
  EXPECT_EQ(Quorel({"--check"}).exitCode, 2);
}

// The error line names the script as it was given on the command line.
TEST_F(AuthoringTools, ErrorLineNamesTheScriptAsGiven) {
  WriteScript("games/bad.qrs", "/msg 1\n/color 300,0,0\n");
  // The colour value 300 fails at run time under --headless. The first line of standard error must
  // name "games/bad.qrs" as typed, not a resolved path.
  auto r = Quorel({"--headless", "games/bad.qrs"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(harness::SplitLines(r.err).at(0),
            "games/bad.qrs:2: error: 赤成分が0～255の範囲外です。 [/color 300,0,0]")
      << r.err;
}

TEST_F(AuthoringTools, TraceShowsStatementsAndStoredValues) {
  WriteScript("t.qrs",
              "$n = 0\n"
              "/repeat $i,1,2\n"
              "/gosub add\n"
              "/loop\n"
              "/str $s,$n\n"
              "/exit\n"
              "*add\n"
              "$n=$n+$i : /ret\n");
  auto r = Quorel({"--headless", "--trace", "trace.txt", "t.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Statements appear as "file:line: text", each followed by the values it stored, indented two
  // spaces. The trace opens with $@form, which ends in a slash. Every /loop is listed, but only
  // the one that repeats stores $i. /str gives " 3", with a leading blank for the number: the sum
  // 0+1+2.
  std::vector<std::string> expected = {
      "  $@form = \"" + dir_.string() + "/\"",
      "t.qrs:1: $n = 0", "  $n = 0",
      "t.qrs:2: /repeat $i,1,2", "  $i = 1",
      "t.qrs:3: /gosub add",
      "t.qrs:8: $n=$n+$i ", "  $n = 1",
      "t.qrs:8: /ret",
      "t.qrs:4: /loop", "  $i = 2",
      "t.qrs:3: /gosub add",
      "t.qrs:8: $n=$n+$i ", "  $n = 3",
      "t.qrs:8: /ret",
      "t.qrs:4: /loop",
      "t.qrs:5: /str $s,$n", "  $s = \" 3\"",
      "t.qrs:6: /exit",
  };
  EXPECT_EQ(harness::SplitLines(harness::ReadFile(dir_ / "trace.txt")), expected);
}

TEST_F(AuthoringTools, TraceToAPathThatCannotBeWrittenIsAUsageError) {
  WriteScript("t.qrs", "/msg 1\n");
  // A trace file that cannot be created is a usage error, exit 2, and the message names the path.
  // --trace given last with no path after it also exits 2.
  auto r = Quorel({"--headless", "--trace", "no-such-folder/trace.txt", "t.qrs"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no-such-folder/trace.txt"), std::string::npos) << r.err;
  EXPECT_EQ(Quorel({"--headless", "t.qrs", "--trace"}).exitCode, 2);
}

// A character that code page 932 lacks, or a byte that is no UTF-8, stops qrs2qrx with
// a failure naming its line; nothing is written. A script is UTF-8 by its mark or by its
// bytes alike.
TEST_F(AuthoringTools, EncoderStopsAtACharacterOutsideCodePage932) {
  // The UTF-8 byte-order mark, put in front of the first three scripts and the fifth.
  const std::string mark = "\xEF\xBB\xBF";
  const std::pair<std::string, std::string> cases[] = {
      {mark + "/msg \"ok\"\r\n/msg \"caf\xC3\xA9\"\r\n", "2行目の文字「é」"},
      {mark + "/msg \"ok\"\r\n\r\n/msg \"\xF0\x9F\x98\x80\"\r\n", "3行目の文字「😀」"},
      {mark + "/msg \"\xE3\x81\"\r\n", "1行目"},
      {"/msg \"\xE3\x81\x82\"\n\n/msg \"caf\xC3\xA9\"\n", "3行目の文字「é」"},
      // A DEL byte would be read from the .qrx as the first byte of two.
      {mark + "/msg \"ok\"\n/msg \"a\x7F\"\n", "2行目の文字「\x7F」"},
  };
  for (const auto& [bytes, named] : cases) {
    harness::WriteFile(dir_ / "u.qrs", bytes);
    // qrs2qrx runs in dir_ and takes the relative name. On failure it must exit 1 and leave no
    // u.qrx behind.
    auto r = harness::Run({QRS2QRX_BIN, "--headless", "u.qrs"}, dir_);
    EXPECT_EQ(r.exitCode, 1) << named;
    EXPECT_NE(r.err.find("u.qrsの" + named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "u.qrx")) << named;
  }
}

}  // namespace

namespace {

// The options a program's usage text names.
std::set<std::string> UsageOptions(const std::string& usage) {
  std::set<std::string> options;
  // The pattern matches "--", a lower-case letter, then lower-case letters or hyphens. For
  // example, "--encoding utf-8" yields "--encoding". The set drops repeats.
  std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
    options.insert(it->str());
  return options;
}

// Every option of the usage texts has its place in the man page and in the manual.
TEST(AuthoringDocs, ManPagesAndTheManualListEveryOption) {
  const fs::path project = fs::path(FIXTURE_DIR).parent_path().parent_path();
  const std::string manual = harness::ReadFile(project / "docs" / "manual.md");
  for (const auto& [program, page] : {std::pair<std::string, std::string>{QUOREL_BIN, "quorel.1"},
                                      {QRS2QRX_BIN, "qrs2qrx.1"}}) {
    std::string man = harness::ReadFile(project / "packaging" / page);
    auto options = UsageOptions(harness::Run({program, "--help"}, project).out);
    // At least three options are required, so that an empty or changed --help text cannot pass
    // with nothing looped over.
    EXPECT_GE(options.size(), 3u) << page;
    for (const std::string& o : options) {
      // Man pages write each hyphen as "\-", so "--check" is searched for as "\-\-check".
      EXPECT_NE(man.find(harness::ReplaceAll(o, "-", "\\-")), std::string::npos) << o << " is not in " << page;
      // The manual must show each option right after a backtick, as code.
      EXPECT_NE(manual.find("`" + o), std::string::npos) << o << " is not in the manual";
    }
  }
}

}  // namespace
