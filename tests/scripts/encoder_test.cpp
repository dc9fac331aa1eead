// qrs2qrx through its command line, and its files through quorel.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitleLine = "title\tQuorel Ver0.98.2";
constexpr const char* kNotEncipheredBox =
    "box\t16\tエラー\tこのファイルはQuorel用の暗号化ファイルではありません！";

// "\\r" is a literal backslash and r in the printed box, not a carriage return. The line ends with
// a real newline.
std::string DoneBox(const std::string& source, const std::string& output) {
  return "box\t64\tQrs2Qrx 暗号化完了\t" + source + "を暗号化して、\\r" + output + "に保存しました。\n";
}

class Encoder : public testing::Test {
 protected:
  // Runs the encoder headless on one argument, with dir_ as its folder.
  harness::RunResult Encode(const std::string& arg) {
    return harness::Run({QRS2QRX_BIN, "--headless", arg}, dir_);
  }
  // Runs a script in the folder; its transcript lines, exit status in `exitCode`.
  std::vector<std::string> RunScript(const std::string& name, int& exitCode) {
    // The transcript is named after the script, so runs of different scripts keep separate files.
    fs::path transcript = temp_.Path() / ("transcript-" + name);
    auto r = harness::Run({QUOREL_BIN, "--headless", "--transcript", transcript.string(), name}, dir_);
    // A sanitizer report fails the test, but the transcript and status are still returned for the
    // caller's own checks.
    EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
    exitCode = r.exitCode;
    return harness::SplitLines(harness::ReadFile(transcript));
  }
  void WriteScript(const std::string& name, const std::string& utf8) {
    auto bytes = harness::ToScriptBytes(utf8);
    ASSERT_TRUE(bytes);
    harness::WriteFile(dir_ / name, *bytes);
  }
  std::string Read(const std::string& name) { return harness::ReadFile(dir_ / name); }

  harness::TempDir temp_;
  fs::path dir_ = temp_.Path();
};

TEST_F(Encoder, TwoEncodingsDifferFromTheKeyOnAndRunAlike) {
  WriteScript("hello.qrs", "/msg \"こんにちは\"\n$a = 6 * 7\n/msg $a\n/msg \"end\"\n");
  std::string plain = Read("hello.qrs");
  ASSERT_EQ(Encode("hello.qrs").exitCode, 0);
  std::string first = Read("hello.qrx");
  // second starts equal to first, so the loop below encodes at least once more.
  std::string second = first;
  // Keys are drawn at random from 100 values: a repeat is allowed, twenty are not.
  for (int tries = 0; tries < 20 && second[6] == first[6]; ++tries) {
    ASSERT_EQ(Encode("hello.qrs").exitCode, 0);
    second = Read("hello.qrx");
  }
  // An enciphered file is nine bytes longer than its source: an eight-byte header ("Quorel", one
  // more byte, then a zero) and one trailing byte.
  ASSERT_EQ(first.size(), plain.size() + 9);
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(first.substr(0, 6), "Quorel");
  EXPECT_EQ(second.substr(0, 6), "Quorel");
  EXPECT_EQ(first[7], '\0');
  EXPECT_EQ(second[7], '\0');
  // From offset 6 on, every byte except the header zero at 7 must differ between the two files.
  for (size_t i = 6; i < first.size(); ++i) {
    if (i == 7) continue;  // the zero byte of the header
    EXPECT_NE(first[i], second[i]) << "offset " << i;
  }
  for (const std::string& file : {first, second}) {
    // The trailing byte is the key. It must lie in 144..243, which is 100 values.
    int key = static_cast<uint8_t>(file.back());
    EXPECT_GE(key, 144);
    EXPECT_LE(key, 243);
  }

  harness::WriteFile(dir_ / "a.qrx", first);
  harness::WriteFile(dir_ / "b.qrx", second);
  int plainExit = -1, firstExit = -1, secondExit = -1;
  // The plain script's four lines (the title plus three messages) are the reference. Both
  // enciphered copies must reproduce them and exit 0.
  auto expected = RunScript("hello.qrs", plainExit);
  ASSERT_EQ(plainExit, 0);
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(RunScript("a.qrx", firstExit), expected);
  EXPECT_EQ(RunScript("b.qrx", secondExit), expected);
  EXPECT_EQ(firstExit, 0);
  EXPECT_EQ(secondExit, 0);
}

TEST_F(Encoder, EmptySourceGivesNineBytesThatRunAsAnEmptyScript) {
  harness::WriteFile(dir_ / "empty.qrs", "");
  ASSERT_EQ(Encode("empty.qrs").exitCode, 0);
  // An empty source gives only header and key, 0 + 9 bytes. Running it shows just the title.
  EXPECT_EQ(Read("empty.qrx").size(), 9u);
  int exitCode = -1;
  EXPECT_EQ(RunScript("empty.qrx", exitCode), std::vector<std::string>{kTitleLine});
  EXPECT_EQ(exitCode, 0);
}

TEST_F(Encoder, FileNamedQrxWithoutTheMagicGivesTheNotEncipheredBox) {
  // Plain text, an empty file with an upper-case extension, and a file cut off inside the magic
  // are all judged by their .qrx name. Each must give the not-enciphered box and status 1.
  const std::pair<const char*, std::string> cases[] = {
      {"plain.qrx", "/msg \"a\"\r\n"},
      {"EMPTY.QRX", ""},
      {"short.qrx", "Quor"},
  };
  for (const auto& [name, bytes] : cases) {
    harness::WriteFile(dir_ / name, bytes);
    int exitCode = -1;
    auto lines = RunScript(name, exitCode);
    EXPECT_EQ(exitCode, 1) << name;
    EXPECT_EQ(lines, (std::vector<std::string>{kTitleLine, kNotEncipheredBox})) << name;
  }
}

TEST_F(Encoder, OutputGoesBesideTheSourceWithItsExtensionReplaced) {
  struct Case {
    std::string arg, source, output;
  };
  // A dot in a folder name is not an extension. A name with no extension gets .qrx appended. Only
  // the last extension is replaced. Quotes around the argument are stripped.
  const Case cases[] = {
      {"game.qrs", "game.qrs", "game.qrx"},
      {"games.old/game.qrs", "games.old/game.qrs", "games.old/game.qrx"},
      {"games.old/notes", "games.old/notes", "games.old/notes.qrx"},
      {"game.part2.qrs", "game.part2.qrs", "game.part2.qrx"},
      {"\"my game.txt\"", "my game.txt", "my game.qrx"},
  };
  fs::create_directory(dir_ / "games.old");
  for (const Case& c : cases) {
    harness::WriteFile(dir_ / c.source, "/msg 1\r\n");
    auto r = Encode(c.arg);
    EXPECT_EQ(r.exitCode, 0) << c.arg << "\n" << r.err;
    EXPECT_EQ(r.out, DoneBox(c.source, c.output));
    // Each source "/msg 1\r\n" is 8 bytes, so each output is 8 + 9 = 17.
    EXPECT_EQ(Read(c.output).size(), 8u + 9u) << c.output;
  }
}

TEST_F(Encoder, OlderLongerOutputIsReplacedWhole) {
  harness::WriteFile(dir_ / "game.qrx", std::string(1000, 'x'));
  harness::WriteFile(dir_ / "game.qrs", "abc");
  ASSERT_EQ(Encode("game.qrs").exitCode, 0);
  // Three source bytes plus 9 gives 12. The old 1000-byte file must not leave a tail.
  EXPECT_EQ(Read("game.qrx").size(), 12u);
}

TEST_F(Encoder, MissingSourceFailsWithoutWritingAnything) {
  auto r = Encode("missing.qrs");
  // The box goes to standard error with the source name, and no output file may appear.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("box\t16\tエラー\tmissing.qrs", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "missing.qrx"));
}

TEST_F(Encoder, CommandLineUsage) {
  // No script, two scripts, and an unknown option each end with status 2.
  EXPECT_EQ(harness::Run({QRS2QRX_BIN, "--headless"}, dir_).exitCode, 2);
  EXPECT_EQ(harness::Run({QRS2QRX_BIN, "--headless", "a.qrs", "b.qrs"}, dir_).exitCode, 2);
  EXPECT_EQ(harness::Run({QRS2QRX_BIN, "--bogus", "a.qrs"}, dir_).exitCode, 2);
  auto version = harness::Run({QRS2QRX_BIN, "--version"}, dir_);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find("0.98.2"), std::string::npos);
}

}  // namespace
