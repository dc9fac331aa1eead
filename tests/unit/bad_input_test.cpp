/*
 * Feeds random byte strings, plain and enciphered, to the script loader. Loading must either end
 * or raise a script error, and after a successful load the piece and label tables must keep their
 * shape. Running must then never end in a fatal box, and any stopping line must lie within the
 * script. The fixed seed makes every run repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/run.h"
#include "script_runner.h"
#include "scriptformat.h"

namespace quorel {
namespace {

using testing::Outcome;

// Random bytes, with the bytes that mean something to the loader made frequent.
std::string RandomBytes(std::mt19937& random) {
  static const std::string kMeaningful = "\r\n\t,:;{}\"*/$[]=+-^0123456789 \x81\xa0\xe0\xff";
  std::uniform_int_distribution<int> length(0, 3000), byte(0, 255), coin(0, 1);
  std::uniform_int_distribution<size_t> pick(0, kMeaningful.size() - 1);
  std::string bytes;
  for (int n = length(random); n > 0; --n)
    bytes.push_back(coin(random) ? kMeaningful[pick(random)] : static_cast<char>(byte(random) | 1));
  return bytes;
}

void CheckLoadedTables(const Interp& in, const std::string& what) {
  // The table ends with a piece holding a single NUL character, marked as a line end. The size
  // bound allows one piece beyond `kMaxPieces` for it.
  const Text end(1, u'\0');
  ASSERT_GE(in.pieces.size(), 2u) << what;
  ASSERT_LE(in.pieces.size(), static_cast<size_t>(kMaxPieces) + 1) << what;
  EXPECT_EQ(in.pieces.back().text, end) << what;
  EXPECT_TRUE(in.pieces.back().lineEnd) << what;
  auto ends = std::count_if(in.pieces.begin(), in.pieces.end(), [&](const Piece& p) { return p.text == end; });
  EXPECT_EQ(ends, 1) << what;
  EXPECT_LE(in.labels.size(), static_cast<size_t>(kMaxLabels)) << what;
  for (const Label& label : in.labels) {
    const Text& text = in.pieces[label.piece].text;
    // Each label must equal its piece's text after the leading spaces.
    EXPECT_EQ(text.substr(text.find_first_not_of(u' ')), label.name) << what;
  }
}

TEST(BadInput, AnyBytesLoadIntoWellFormedTablesAndRunToAnEnd) {
  std::mt19937 random(7);
  for (int i = 0; i < 400; ++i) {
    std::string bytes = RandomBytes(random);
    bool encipher = i % 2 == 1;
    std::string what = "input " + std::to_string(i);
    // Odd-numbered inputs are enciphered, with a key from 144 to 243.
    testing::TempScript script(encipher ? scriptformat::encipher(bytes, 144 + i % 100) : bytes);
    Interp in;
    testing::UseCoreCommands(in);
    in.enciphered = encipher ? 1 : 0;
    // The first pass only loads; the second loads again and runs.
    Outcome loaded = testing::LoadAndRun(in, script, false);
    if (loaded.kind != Outcome::kEnded) {
      EXPECT_EQ(loaded.kind, Outcome::kScriptError) << what;
      continue;
    }
    CheckLoadedTables(in, what);
    Outcome ran = testing::LoadAndRun(in, script, true);
    if (ran.kind == Outcome::kEnded) continue;
    ASSERT_NE(ran.kind, Outcome::kFatalBox) << what;
    int32_t line = ShownLine(in);
    EXPECT_GE(line, 1) << what;
    // The shown line may be at most two more than the number of CR bytes in the input.
    EXPECT_LE(line, 2 + static_cast<int32_t>(std::count(bytes.begin(), bytes.end(), '\r'))) << what;
  }
}

}  // namespace
}  // namespace quorel
