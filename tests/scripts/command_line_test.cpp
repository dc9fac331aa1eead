// The programs' command lines: usage errors, --help and --version, the start script and
// the open dialog that replaces it (also after a script file went missing),
// and a desktop that cannot be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// Sets or removes an environment variable for the programs a test starts.
class EnvironmentVariable {
 public:
  // Any current value is saved in old_ before it is changed, so the destructor can restore it. A
  // null value removes the variable instead of setting it. setenv and unsetenv change this test
  // process's own environment.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // At scope end the saved value is put back if there was one; otherwise the variable is removed,
  // so a variable that did not exist before is gone again afterwards.
  ~EnvironmentVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // name_ keeps the caller's pointer rather than a copy, so that string must outlive this object.
  // The string literals used in the tests do.
  const char* name_;
  std::optional<std::string> old_;
};

class CommandLine : public testing::Test {
 protected:
  // Each test gets the same script twice: once under a plain name, and once under a name that
  // begins with a dash, which is used to check that "--" lets a file name look like an option.
  void SetUp() override {
    auto bytes = harness::ToScriptBytes("/msg \"hi\"\n");
    ASSERT_TRUE(bytes);
    harness::WriteFile(dir_ / "hi.qrs", *bytes);
    harness::WriteFile(dir_ / "-dash.qrs", *bytes);
  }
  // The program path is prepended, so callers pass only options and a script. dir_ is given as the
  // run's folder: Transcript() later reads dir_/"t" after runs that pass the relative name "t".
  harness::RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), QUOREL_BIN);
    return harness::Run(args, dir_);
  }
  // Each test passes "--transcript t" itself. This reads that file back as separate lines.
  std::vector<std::string> Transcript() {
    return harness::SplitLines(harness::ReadFile(dir_ / "t"));
  }

  harness::TempDir temp_;
  // dir_ is initialised from temp_. This works only because temp_ is declared first, and members
  // are initialised in declaration order.
  fs::path dir_ = temp_.Path();
};

TEST_F(CommandLine, UsageErrorsEndWithStatusTwo) {
  // Each case is malformed in a different way: an unknown option, two scripts, --transcript
  // without its value, a missing answers file, a transcript in a folder that does not exist, and
  // "--headless" after "--", which counts as a second script.
  const std::vector<std::string> cases[] = {
      {"--bogus", "hi.qrs"},
      {"--headless", "hi.qrs", "hi.qrs"},
      {"--headless", "hi.qrs", "--transcript"},
      {"--headless", "--answers", "no-such-answers", "hi.qrs"},
      {"--headless", "--transcript", "no-such-folder/t", "hi.qrs"},
      {"--headless", "--", "hi.qrs", "--headless"},
  };
  for (const auto& args : cases) {
    auto r = Run(args);
    // args.back() labels a failing case by its last argument.
    EXPECT_EQ(r.exitCode, 2) << args.back() << "\n" << r.err;
    EXPECT_NE(r.err, "") << args.back();
  }
}

TEST_F(CommandLine, ZoomOutsideOneToEightIsAUsageErrorNamingTheOption) {
  // The rejected values cover the bounds 0 and 9, a non-number, a fraction, a negative, a leading
  // zero ("03") and an empty value. Each error must name --zoom so the user knows which value was
  // wrong.
  for (const char* zoom : {"0", "9", "x", "2.5", "-1", "03", ""}) {
    auto r = Run({"--headless", "--zoom", zoom, "hi.qrs"});
    EXPECT_EQ(r.exitCode, 2) << zoom << "\n" << r.err;
    EXPECT_NE(r.err.find("--zoom"), std::string::npos) << zoom << "\n" << r.err;
  }
  // --zoom given last, with no value after it, is also a usage error that names the option.
  auto missing = Run({"--headless", "hi.qrs", "--zoom"});
  EXPECT_EQ(missing.exitCode, 2) << missing.err;
  EXPECT_NE(missing.err.find("--zoom"), std::string::npos) << missing.err;
  // Both bounds, 1 and 8, are accepted, also together with --fullscreen. The last transcript line
  // is still the message at page 0, position 0,0.
  for (const char* zoom : {"1", "8"}) {
    auto r = Run({"--headless", "--zoom", zoom, "--fullscreen", "--transcript", "t", "hi.qrs"});
    EXPECT_EQ(r.exitCode, 0) << zoom << "\n" << r.err;
    EXPECT_EQ(Transcript().back(), "text\t0\t0\t0\thi") << zoom;
  }
}

TEST_F(CommandLine, HelpAndVersion) {
  // --help writes to standard output and exits with status 0. The loop checks that each listed
  // option and key appears in the help text.
  auto help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--transcript FILE"), std::string::npos) << help.out;
  for (const char* part : {"--zoom N", "three quarters", "Ctrl+plus", "--fullscreen", "Alt+Enter", "F11",
                           "Gamepads"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  auto version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find("0.98.2"), std::string::npos) << version.out;
}

TEST_F(CommandLine, DoubleDashEndsTheOptions) {
  // After "--" the dash-named file is taken as a script, not an option. The transcript then holds
  // only the title and that script's one message.
  auto r = Run({"--headless", "--transcript", "t", "--", "-dash.qrs"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\thi"}));
  // A "--" with nothing behind it names no script.
  r = Run({"--headless", "--transcript", "t", "--"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A line starting with "box\t" would be a message box. With nothing after "--", none may appear,
  // and the status is still 0.
  for (const std::string& line : Transcript()) EXPECT_NE(line.rfind("box\t", 0), 0u) << line;
}

TEST_F(CommandLine, WithoutAScriptItRunsTheEncipheredStartScriptBesideTheProgram) {
  // The program is copied into its own folder, and a start script is enciphered there before its
  // plain source is deleted. Only start.qrx then sits beside the copy, and it prints $@form, which
  // must come out as that folder with a trailing slash.
  fs::path app = dir_ / "app";
  fs::create_directory(app);
  fs::copy_file(QUOREL_BIN, app / "quorel");
  auto bytes = harness::ToScriptBytes("/msg $@form\n");
  ASSERT_TRUE(bytes);
  harness::WriteFile(app / "start.qrs", *bytes);
  ASSERT_EQ(harness::Run({QRS2QRX_BIN, "--headless", "start.qrs"}, app).exitCode, 0);
  fs::remove(app / "start.qrs");
  // The copy runs from dir_ and is given no script, so only its own location can lead it to
  // app/start.qrx.
  auto r = harness::Run({(app / "quorel").string(), "--headless", "--transcript", "t"}, dir_);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2",
                                                    "text\t0\t0\t0\t" + fs::canonical(app).string() + "/"}));
}

TEST_F(CommandLine, AStartScriptThatCannotBeOpenedForAnotherReasonIsARunTimeFault) {
  fs::path app = dir_ / "app";
  fs::create_directory(app);
  fs::copy_file(QUOREL_BIN, app / "quorel");
  // Opening a symlink that points at itself fails for a reason other than non-existence. That must
  // be a run-time fault (status 1 and an error box), not the open dialog used for a missing file.
  fs::create_symlink("start.qrx", app / "start.qrx");  // a loop: not a missing file
  auto r = harness::Run({(app / "quorel").string(), "--headless", "--transcript", "t"}, dir_);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  auto lines = Transcript();
  // The transcript must hold exactly two lines: the title and the error box.
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[1].rfind("box\t48\tエラー ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("\\r\\nファイル: \\r\\n発生場所: 1行目\\r\\n発生文: "), std::string::npos) << lines[1];
}

// The start flow when start.qrx is missing: the open dialog in the program folder.
class StartDialog : public CommandLine {
 protected:
  // app_ gets a copy of the program but no start script, so every run without a script argument
  // ends in the open dialog.
  void SetUp() override {
    CommandLine::SetUp();
    fs::create_directory(app_);
    fs::copy_file(QUOREL_BIN, app_ / "quorel");
  }
  // Each answer is written as one line of the answers file. AChosenFileThatIsMissingAsksAgain
  // shows the answers are used in order, one per dialog. An empty script runs the start flow.
  harness::RunResult RunApp(const std::vector<std::string>& answers, std::string script = "") {
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    harness::WriteFile(dir_ / "answers", text);
    std::vector<std::string> args = {(app_ / "quorel").string(), "--headless", "--transcript", "t",
                                     "--answers", "answers"};
    if (!script.empty()) args.push_back(script);
    return harness::Run(args, dir_);
  }
  void WriteScript(const std::string& name, const std::string& utf8) {
    auto bytes = harness::ToScriptBytes(utf8);
    ASSERT_TRUE(bytes);
    harness::WriteFile(dir_ / name, *bytes);
  }
  // The dialog's transcript line: the file filter, then the program's canonical folder with a
  // trailing slash as the starting folder.
  std::string DialogLine() {
    return "filedialog\topen\tQuorelスクリプトファイル(*.qrs,*.qrx)|*.qrs;*.qrx|テキストファイル(*.txt)|*.txt\t" +
           fs::canonical(app_).string() + "/";
  }

  // app_ is built from dir_, which the base class has already set.
  fs::path app_ = dir_ / "app";
};

TEST_F(StartDialog, CancelledEndsWithoutAMessage) {
  // Four answer lists, the first one empty, each leave the dialog without a runnable file. Each
  // must end with status 0, and nothing may follow the dialog line, not even an error box.
  for (const std::vector<std::string>& answers : {std::vector<std::string>{},
                                                  {"cancel"}, {"ok"}, {"text:hi.qrs"}}) {
    auto r = RunApp(answers);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", DialogLine()}));
  }
}

TEST_F(StartDialog, TheChosenFileRuns) {
  auto r = RunApp({"file:" + (dir_ / "hi.qrs").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", DialogLine(), "text\t0\t0\t0\thi"}));
}

TEST_F(StartDialog, AChosenFileThatIsMissingAsksAgain) {
  // The first chosen file does not exist, so the dialog is shown a second time before the second
  // choice runs.
  auto r = RunApp({"file:" + (dir_ / "gone.qrs").string(), "file:" + (dir_ / "hi.qrs").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", DialogLine(), DialogLine(),
                                                    "text\t0\t0\t0\thi"}));
}

TEST_F(StartDialog, ALinkToAMissingFileAsksForAScriptAndStartsItAfresh) {
  // Before the link: $@stat, the caption, the font of page 0, a picture on page 1 and the
  // music are set, a variable is declared, the print position moved, a data file written.
  WriteScript("main.qrs",
              "/dialog \"d\",0,\"t\"\n/title \"kept\"\n/font \"ＭＳ ゴシック\",24,0\n/screen 1,10,10\n"
              "/color 255,0,0\n/boxf 1,0,0,10,10\n/music \"tune.mid\",1\n$v=5\n/msg \"before\"\n"
              "/open \"data.txt\",1\n$w=\"kept\"\n/write $w\n"
              "/gosub sub\n*sub\n/link $@form+\"missing.qrs\"\n/msg \"not run\"\n");
  WriteScript("second.qrs",
              "/msg \"stat=\"+$@stat+\" v=[\"+$v+\"]\"\n/point 1,5,5\n/msg \"r=\"+$@rval\n/ret\n");
  // The "ok" answer is used by main.qrs's /dialog box. The file answer picks second.qrs when /link
  // finds missing.qrs absent.
  auto r = RunApp({"ok", "file:" + (dir_ / "second.qrs").string()}, "main.qrs");
  // Status 1 comes from second.qrs's /ret, which finds the subroutine stack emptied.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  auto lines = Transcript();
  std::string shown = harness::ReplaceAll(harness::ReadFile(dir_ / "t"), "\t", " ");
  auto dialog = std::find(lines.begin(), lines.end(), DialogLine());
  // Together, the two bounds require exactly four lines from the dialog line to the end: the
  // dialog, two messages and the /ret error.
  ASSERT_LE(lines.end() - dialog, 4) << shown;
  ASSERT_GE(lines.end() - dialog, 4) << shown;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "title\tkept"), 1) << shown;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "box\t0\tt\td"), 1) << shown;
  // The music played on: nothing stopped it before the new script ran.
  auto play = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("music\tplay", 0) == 0; });
  ASSERT_LT(play, dialog) << shown;
  for (auto l = play; l != lines.end(); ++l) EXPECT_NE(l->rfind("music\tstop", 0), 0u) << *l;
  // Page 0 was cleared (printing starts at the top again) but keeps its bigger font.
  EXPECT_EQ(dialog[1], "text\t0\t0\t0\tstat=1 v=[0]");
  std::vector<std::string> fields;
  std::stringstream second(dialog[2]);
  for (std::string f; std::getline(second, f, '\t');) fields.push_back(f);
  ASSERT_EQ(fields.size(), 5u) << dialog[2];
  // fields[3] is the y of the second message. A step greater than 17 shows that page 0 kept its
  // 24-point font.
  EXPECT_GT(std::stoi(fields[3]), 17) << dialog[2];
  // /point reads the red box drawn on page 1, so r=255 shows page 1 was not cleared.
  EXPECT_EQ(fields[4], "r=255");
  // The subroutine stack was emptied with the rest of the run state.
  EXPECT_NE(dialog[3].find("/ret"), std::string::npos) << dialog[3];
  // The data written before the link reaches the file with a CR LF ending.
  EXPECT_EQ(harness::ReadFile(dir_ / "data.txt"), "kept\r\n");
}

TEST_F(StartDialog, ALinkToAMissingFileCancelledEndsWithoutAMessage) {
  // Cancelling the dialog after a failed /link ends quietly with status 0, just like a cancelled
  // start dialog.
  WriteScript("main.qrs", "/link \"missing.qrs\"\n");
  auto r = RunApp({}, "main.qrs");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", DialogLine()}));
}

TEST_F(CommandLine, WithoutAReachableDisplayItSaysSoOnceAndRunsHeadless) {
  // With WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, only DISPLAY matters. It is tried unset and
  // as ":987". Each run must not time out, must print the notice, must show no qt.qpa messages,
  // and must still write the normal transcript.
  EnvironmentVariable noWayland("WAYLAND_DISPLAY", nullptr);
  EnvironmentVariable noPlatform("QT_QPA_PLATFORM", nullptr);
  for (const char* display : {static_cast<const char*>(nullptr), ":987"}) {
    EnvironmentVariable x("DISPLAY", display);
    // The previous pass's transcript is removed, so a run that writes none cannot pass on old
    // content.
    fs::remove(dir_ / "t");
    auto r = Run({"--transcript", "t", "hi.qrs"});
    const char* name = display ? display : "(none)";
    EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.err;
    EXPECT_FALSE(r.timedOut) << name;
    const std::string said = "quorel: no display found, running headless\n";
    EXPECT_NE(r.err.find(said), std::string::npos) << name << "\n" << r.err;
    EXPECT_EQ(r.err.find("qt.qpa"), std::string::npos) << name << "\n" << r.err;
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"title\tQuorel Ver0.98.2", "text\t0\t0\t0\thi"})) << name;
  }
}

TEST_F(CommandLine, TheEncoderWithoutAReachableDisplayPrintsItsBox) {
  EnvironmentVariable noWayland("WAYLAND_DISPLAY", nullptr);
  EnvironmentVariable noPlatform("QT_QPA_PLATFORM", nullptr);
  EnvironmentVariable x("DISPLAY", ":987");
  // Without --headless and with no reachable display, the encoder prints its completion box to
  // standard output and still writes hi.qrx.
  auto r = harness::Run({QRS2QRX_BIN, "hi.qrs"}, dir_);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "box\t64\tQrs2Qrx 暗号化完了\thi.qrsを暗号化して、\\rhi.qrxに保存しました。\n");
  EXPECT_EQ(r.err.find("qt.qpa"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "hi.qrx"));
}

}  // namespace
