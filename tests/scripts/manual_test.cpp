// The examples of the authors' manual (docs/manual.md), run through the real binary.
// Every fenced `quorel` block is a script; the `expect` block right behind it (with an
// optional `answers` block in between) holds the transcript that follows the start caption,
// and the directives of a fixture's .expect file (an `exit N` line, default 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "fixture.h"
#include "harness.h"
#include "utf8.h"

namespace {

namespace fs = std::filesystem;

// Every transcript starts with this line, so RunsAsShown puts it ahead of the expect block's lines
// before comparing.
const char kStartCaption[] = "title\tQuorel Ver0.98.2";

struct Example {
  std::string name;     // the section heading, made fit for a test name
  int line = 0;         // of the opening fence of the script block
  std::string script;   // UTF-8, LF line ends
  std::string answers;  // empty: no --answers
  std::string expect;
  std::string problem;  // set when the blocks do not pair up
};

struct Block {
  std::string info;
  std::string body;
  int line = 0;
  bool directlyAfterPrevious = false;  // only blank lines between it and the block before
};

// Each run of characters that isalnum rejects becomes one "_", with none at either end: " Text
// out" gives "Text_out", and a heading with nothing usable gives "Manual".
std::string TestNameOf(const std::string& heading) {
  std::string name;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name.push_back(c);
    } else if (!name.empty() && name.back() != '_') {
      name.push_back('_');
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Manual" : name;
}

// Reads the manual's fenced blocks with the heading each stands under; a problem string
// for a fence that is never closed.
struct Scan {
  std::vector<std::pair<std::string, Block>> blocks;  // heading, block
  std::string problem;
};

Scan ScanBlocks(const std::string& markdown) {
  Scan scan;
  std::string heading;
  // False at the start, so the first block of a file never counts as directly after another.
  bool onlyBlanksSinceBlock = false;
  std::optional<Block> open;
  int number = 0;
  for (const std::string& line : harness::SplitLines(markdown)) {
    ++number;
    if (open) {
      // Any line starting with ``` closes the open block, whatever follows the backticks.
      if (line.rfind("```", 0) == 0) {
        scan.blocks.emplace_back(heading, *open);
        open.reset();
        // Set when a block closes; any later non-blank line that is not a fence, a heading
        // included, clears it before the next block opens.
        onlyBlanksSinceBlock = true;
      } else {
        open->body += line + "\n";
      }
    } else if (line.rfind("```", 0) == 0) {
      // The info string is what follows the backticks, such as "quorel" or "expect".
      open = Block{line.substr(3), "", number, onlyBlanksSinceBlock};
    } else {
      // The heading keeps the space after the hashes ("## A" gives " A"); TestNameOf drops it.
      if (line.rfind('#', 0) == 0) heading = line.substr(line.find_first_not_of('#'));
      if (line.find_first_not_of(" \t") != std::string::npos) onlyBlanksSinceBlock = false;
    }
  }
  if (open) scan.problem = "line " + std::to_string(open->line) + ": fence never closed";
  return scan;
}

std::vector<Example> ReadExamples(const std::string& markdown) {
  Scan scan = ScanBlocks(markdown);
  std::vector<Example> examples;
  std::map<std::string, int> seen;
  // Numbers repeats of a heading: the second example under "Text out" is named "Text_out_2", which
  // keeps the parameter names unique.
  auto add = [&](Example e, const std::string& heading) {
    std::string base = TestNameOf(heading);
    int n = ++seen[base];
    e.name = n == 1 ? base : base + "_" + std::to_string(n);
    examples.push_back(std::move(e));
  };
  const auto& blocks = scan.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto& [heading, block] = blocks[i];
    // An answers or expect block reached here was not taken by a quorel block, so it becomes an
    // example that fails and names its line.
    if (block.info == "answers" || block.info == "expect") {
      Example stray;
      stray.line = block.line;
      stray.problem = "line " + std::to_string(block.line) + ": an " + block.info + " block without its quorel block";
      add(stray, heading);
      continue;
    }
    if (block.info != "quorel") continue;
    Example e;
    e.line = block.line;
    e.script = block.body;
    auto follows = [&](size_t k, const char* info) {
      // Pairing needs the right info string and only blank lines since the previous block; any
      // prose between them breaks it.
      return k < blocks.size() && blocks[k].second.info == info && blocks[k].second.directlyAfterPrevious;
    };
    size_t k = i + 1;
    if (follows(k, "answers")) e.answers = blocks[k++].second.body;
    if (follows(k, "expect")) {
      e.expect = blocks[k].second.body;
      // Moves onto the consumed expect block; the loop's increment then goes to the block after
      // it.
      i = k;
    } else {
      e.problem = "line " + std::to_string(block.line) + ": a quorel block without an expect block right behind it";
      // k - 1 passes over an answers block already taken, so it is not reported again as stray;
      // with no answers block this leaves i unchanged.
      i = k - 1;
    }
    add(e, heading);
  }
  // An unclosed fence, or a manual without examples, still yields one failing test named for the
  // manual instead of none.
  if (!scan.problem.empty() || examples.empty()) {
    Example broken;
    broken.problem = scan.problem.empty() ? "no examples found" : scan.problem;
    add(broken, "Manual");
  }
  return examples;
}

std::vector<Example> ManualExamples() {
  std::string manual = harness::ReadFile(MANUAL_FILE);
  // An empty read becomes a single failing example, so the problem shows up as a test failure.
  if (manual.empty()) {
    Example missing;
    missing.name = "Manual";
    missing.problem = std::string("cannot read ") + MANUAL_FILE;
    return {missing};
  }
  return ReadExamples(manual);
}

// The expect block as a fixture's .expect file; "exit 0" when it names no status.
fixture::Expectation ParseExpectBlock(const std::string& block, const fs::path& dir) {
  std::string text = block;
  // ParseExpect demands an exit line; one is added only when no line starts with "exit ", since a
  // second exit line would be rejected as unknown.
  if (!std::regex_search(text, std::regex("(^|\n)exit "))) text = "exit 0\n" + text;
  fs::path file = dir / "example.expect";
  // ParseExpect reads files, so the block is written into the temporary folder, outside the run
  // folder.
  harness::WriteFile(file, text);
  return fixture::ParseExpect(file);
}

class ManualExample : public testing::TestWithParam<Example> {};

TEST_P(ManualExample, RunsAsShown) {
  const Example& ex = GetParam();
  ASSERT_TRUE(ex.problem.empty()) << MANUAL_FILE << ": " << ex.problem;
  harness::TempDir temp;
  fixture::Expectation e;
  // A parse error ends the test through FAIL and names the line of the script block.
  try {
    e = ParseExpectBlock(ex.expect, temp.Path());
  } catch (const std::exception& bad) {
    FAIL() << "expect block of line " << ex.line << ": " << bad.what();
  }
  // The script runs in a subfolder of its own, so the transcript, the answers and example.expect
  // stay outside the folder whose path becomes {DIR} and whose files are checked.
  fs::path dir = temp.Path() / "run";
  fs::create_directory(dir);
  fs::path script = dir / "example.qrs";
  auto bytes = fixture::ScriptBytes(ex.script, e);
  ASSERT_TRUE(bytes) << "line " << ex.line << ": the script does not fit code page 932";
  harness::WriteFile(script, *bytes);
  if (e.encipher) {
    harness::RunResult enc = harness::Run({QRS2QRX_BIN, "--headless", script.string()}, dir);
    ASSERT_EQ(enc.exitCode, 0) << "qrs2qrx failed:\n" << enc.err;
    script.replace_extension(".qrx");
  }

  fs::path transcript = temp.Path() / "transcript";
  std::vector<std::string> argv = {QUOREL_BIN, "--headless", "--transcript", transcript.string()};
  if (!ex.answers.empty()) {
    harness::WriteFile(temp.Path() / "answers", ex.answers);
    argv.insert(argv.end(), {"--answers", (temp.Path() / "answers").string()});
  }
  argv.push_back(script.string());
  harness::RunResult r = harness::Run(argv, dir);

  // The run folder's path is replaced by {DIR}, so expect blocks do not depend on the temporary
  // folder's name.
  auto actual = harness::SplitLines(harness::ReplaceAll(harness::ReadFile(transcript), dir.string(), "{DIR}"));
  std::vector<std::string> expected = {kStartCaption};
  expected.insert(expected.end(), e.transcript.begin(), e.transcript.end());
  EXPECT_FALSE(r.timedOut) << "killed after " << harness::kTimeoutSeconds << " s";
  EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
  EXPECT_EQ(r.exitCode, e.exitCode) << "exit status of the example at line " << ex.line;
  // EXPECT_TRUE with Diff shows a line-by-line difference instead of printing two whole vectors.
  EXPECT_TRUE(actual == expected) << "example at line " << ex.line << " (- manual, + program):\n"
                                  << harness::Diff(expected, actual);
  for (const fixture::FileCheck& check : e.files) {
    fs::path p = dir / check.path;
    if (!check.content) {
      EXPECT_FALSE(fs::exists(p)) << check.path << " should not exist";
    } else {
      EXPECT_EQ(harness::ReadFile(p), *check.content) << "bytes of " << check.path;
    }
  }
  // A clean example gives --check nothing to say, and one that shows a mistake says
  // what --check writes about it.
  std::vector<std::string> answers;
  // The traced run gets the same answers file as the transcript run.
  if (!ex.answers.empty()) answers = {"--answers", (temp.Path() / "answers").string()};
  // The check always names example.qrs, the written script, even when the run used the enciphered
  // copy.
  EXPECT_EQ(fixture::CompareToolOutput(e, "example.qrs", dir, answers, true), "")
      << "example at line " << ex.line;
  if (HasFailure()) std::cout << "standard error:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualExample, testing::ValuesIn(ManualExamples()),
                         [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

// The command words of the interpreter's command table, read from its source.
std::vector<std::string> CommandWords() {
  std::string table = harness::ReadFile(COMMAND_TABLE_FILE);
  // Only lowercase command words written as u"/word" literals in the table file are found.
  std::regex word("u\"(/[a-z]+)\"");
  std::vector<std::string> words;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back((*it)[1]);
  return words;
}

// The command words that start a statement of a script: at a line start, behind ":" or "{".
std::set<std::string> WordsUsed(const std::string& script) {
  std::set<std::string> used;
  // A word inside text or an argument does not count; only one at a line start or after ":" or
  // "{", past any spaces and tabs, does.
  std::regex statement("(^|[\n:{])[ \t]*(/[A-Za-z]+)");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), statement); it != std::sregex_iterator(); ++it) {
    std::string w = (*it)[2];
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    used.insert(w);
  }
  return used;
}

TEST(Manual, EveryCommandHasItsSectionAndAnExample) {
  std::string manual = harness::ReadFile(MANUAL_FILE);
  std::set<std::string> used;
  for (const Example& ex : ReadExamples(manual)) used.merge(WordsUsed(ex.script));
  std::vector<std::string> words = CommandWords();
  ASSERT_FALSE(words.empty()) << "no command words found in " << COMMAND_TABLE_FILE;
  for (const std::string& w : words) {
    // Each word needs a heading line made of exactly "### " and the word.
    EXPECT_NE(manual.find("\n### " + w + "\n"), std::string::npos) << w << " has no section of its own";
    EXPECT_TRUE(used.count(w)) << w << " is used by no example";
  }
}

// The examples saved as code page 932 are never taken for UTF-8, whatever Japanese
// they hold.
TEST(Manual, NoCodePage932ExampleLooksLikeUtf8) {
  int japanese = 0;
  for (const Example& ex : ManualExamples()) {
    auto bytes = harness::ToScriptBytes(ex.script);
    // Scripts that do not fit code page 932, and examples marked utf8, are not saved as code page
    // 932, so they are skipped.
    if (!bytes || std::regex_search(ex.expect, std::regex("(^|\n)utf8"))) continue;
    if (std::any_of(bytes->begin(), bytes->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      ++japanese;
    EXPECT_FALSE(utf8::looksLikeUtf8(*bytes)) << "example at line " << ex.line;
  }
  // At least five scripts with bytes of 0x80 or more make sure the check covered Japanese text at
  // all.
  EXPECT_GE(japanese, 5);
}

// The Japanese texts of every script error the interpreter raises: the literal parts
// of each message, split at its line breaks.
std::set<std::string> ScriptErrorTexts(const fs::path& sources) {
  std::set<std::string> texts;
  // Each match runs from the call to the first ";", so every literal among its arguments is
  // collected.
  std::regex raise("(RaiseScriptError\\(|ScriptErrorRaised\\{)[^;]*");
  std::regex literal("u\"([^\"]*)\"");
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    if (entry.path().extension() != ".cpp") continue;
    std::string code = harness::ReadFile(entry.path());
    for (auto it = std::sregex_iterator(code.begin(), code.end(), raise); it != std::sregex_iterator(); ++it) {
      std::string call = it->str();
      for (auto l = std::sregex_iterator(call.begin(), call.end(), literal); l != std::sregex_iterator(); ++l) {
        std::string text = (*l)[1];
        // An escaped \r inside a literal separates lines of the message, so each part must appear
        // in the manual on its own; only parts holding a byte of 0x80 or more are kept.
        for (const std::string& part : harness::SplitLines(harness::ReplaceAll(text, "\\r", "\n")))
          if (std::any_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            texts.insert(part);
      }
    }
  }
  return texts;
}

TEST(Manual, MessagesListEveryScriptError) {
  std::string manual = harness::ReadFile(MANUAL_FILE);
  size_t section = manual.find("\n# Messages\n");
  ASSERT_NE(section, std::string::npos) << "the manual has no Messages section";
  std::string messages = manual.substr(section);
  // The sources are searched from two folders above the command table file.
  auto texts = ScriptErrorTexts(fs::path(COMMAND_TABLE_FILE).parent_path().parent_path());
  // A floor of 40 texts catches a pattern that silently stops matching.
  EXPECT_GE(texts.size(), 40u);
  for (const std::string& text : texts) EXPECT_NE(messages.find(text), std::string::npos) << text;
}

TEST(Manual, ScriptBlocksMustPairWithExpectBlocks) {
  const std::string q = "```quorel\n/msg 1\n```\n", a = "```answers\nok\n```\n",
                    x = "```expect\ntext\t0\t0\t0\t 1\n```\n";
  struct Case {
    std::string markdown;
    bool good;
  } cases[] = {
      {"## A\n" + q + "\n" + x, true},
      {"## A\n" + q + a + x, true},
      {"## A\n" + q, false},
      {"## A\n" + q + "prose between\n" + x, false},
      {"## A\n" + q + a, false},
      {"## A\n" + x, false},
      {"## A\n" + q + "```expect\n", false},
      {"## A\nno blocks at all\n", false},
  };
  for (const Case& c : cases) {
    std::vector<Example> examples = ReadExamples(c.markdown);
    bool good = std::all_of(examples.begin(), examples.end(), [](const Example& e) { return e.problem.empty(); });
    EXPECT_EQ(good, c.good) << c.markdown;
  }
  // Two examples under one heading, the first with answers and the second after a blank line, must
  // be named Text_out and Text_out_2.
  std::vector<Example> two = ReadExamples("## Text out\n" + q + a + x + "\n" + q + x);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].name, "Text_out");
  EXPECT_EQ(two[1].name, "Text_out_2");
  EXPECT_EQ(two[0].answers, "ok\n");
  EXPECT_EQ(two[1].expect, "text\t0\t0\t0\t 1\n");
}

// Lets an example's name show in failures.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name << " (line " << e.line << ")"; }

}  // namespace
