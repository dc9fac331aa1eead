// Plain scripts read as UTF-8: by the byte-order mark, by their bytes, or as the
// command line says; their lines end at LF and CR LF.
#include <gtest/gtest.h>

#include "core/run.h"
#include "cp932.h"
#include "script_runner.h"
#include "scriptformat.h"

namespace quorel {
namespace {

using PieceList = std::vector<std::pair<Text, bool>>;

// The loader's last piece is a single zero character with a line end, and every case lists it
// last.
const Text kEnd(1, u'\0');
// The UTF-8 byte-order mark.
const std::string kMark = "\xEF\xBB\xBF";

struct Utf8Case {
  const char* name;
  std::string bytes;
  PieceList pieces;
};

// In each case ',' and ':' end a piece without a line end, while a line break ends one with it.
// Each bad byte of a UTF-8 sequence becomes its own U+FFFD.
const Utf8Case kCases[] = {
    {"characters of several bytes; separators as in any script", kMark + "あ,\xE6\xBC\xA2:\xC3\xA9\r\n",
     {{u"あ", false}, {u"漢", false}, {u"é", true}, {kEnd, true}}},
    {"the mark alone is an empty script", kMark, {{kEnd, true}}},
    {"a character beyond U+FFFF is a surrogate pair", kMark + "\xF0\x9F\x98\x80", {{u"\U0001F600", true}, {kEnd, true}}},
    {"overlong forms and stray continuation bytes: one U+FFFD a byte", kMark + "\xC0\x80,\x80\xBF",
     {{u"\uFFFD\uFFFD", false}, {u"\uFFFD\uFFFD", true}, {kEnd, true}}},
    {"beyond U+10FFFF and surrogates", kMark + "\xF4\x90\x80\x80,\xED\xA0\x80",
     {{u"\uFFFD\uFFFD\uFFFD\uFFFD", false}, {u"\uFFFD\uFFFD\uFFFD", true}, {kEnd, true}}},
    {"a sequence cut short leaves the separator, the line end and the end to their rules",
     kMark + "a\xE3\x81,b\xE3\r\nc\xF0\x9F", {{u"a\uFFFD\uFFFD", false}, {u"b\uFFFD", true}, {u"c\uFFFD\uFFFD", true}, {kEnd, true}}},
    {"a zero byte still ends the script", kMark + std::string("x\0y", 3), {{u"x", true}, {kEnd, true}}},
    {"invalid UTF-8 without the mark is code page 932", "\x82\xA0", {{u"あ", true}, {kEnd, true}}},
    {"valid UTF-8 with a three-byte character needs no mark; characters code page 932 lacks stay",
     "\xE3\x81\x82,\xC3\xA9\r\n", {{u"あ", false}, {u"é", true}, {kEnd, true}}},
    {"ASCII alone is code page 932: an LF is a character", "a\nb", {{u"a\nb", true}, {kEnd, true}}},
    {"in UTF-8 a DEL is a character of its own, not a lead byte taking the line end",
     kMark + "s\x7F\nt", {{u"s\x7F", true}, {u"t", true}, {kEnd, true}}},
    {"two-byte sequences alone are not enough", "\xC3\xA9",
     {{Text{cp932::decodeSingle(0xC3), cp932::decodeSingle(0xA9)}, true}, {kEnd, true}}},
    {"UTF-8 lines end at LF and CR LF; a lone CR takes the byte behind it", kMark + "a\nb\r\nc\rXd\n\n",
     {{u"a", true}, {u"b", true}, {u"c", true}, {u"d", true}, {u"", true}, {kEnd, true}}},
    {"an LF in quotes ends the line too", "\"\xE3\x81\x82,\nb", {{u"\"あ,", true}, {u"b", true}, {kEnd, true}}},
    {"a mark cut short is code page 932 text", "\xEF\xBB", {{Text(1, cp932::decodePair(0xEF, 0xBB)), true}, {kEnd, true}}},
};

TEST(Utf8Loader, ReadsUtf8AfterTheMark) {
  for (const Utf8Case& c : kCases) {
    Interp in;
    testing::TempScript script(c.bytes);
    // The script is only loaded, not run, so the pieces are those the loader made.
    testing::Outcome o = testing::LoadAndRun(in, script, false);
    EXPECT_EQ(o.kind, testing::Outcome::kEnded) << c.name;
    // Pieces starts from entry 1, as the lists here do.
    EXPECT_EQ(testing::Pieces(in), c.pieces) << c.name;
  }
}

// --encoding overrides the guess, not the mark.
TEST(Utf8Loader, TheCommandLineOverridesTheGuess) {
  // Forcing UTF-8 turns code page 932 bytes into U+FFFD. Forcing code page 932 changes a file
  // without the mark, but a file with the mark is still read as UTF-8.
  struct Case {
    scriptformat::Encoding encoding;
    std::string bytes;
    Text first;
  } cases[] = {
      {scriptformat::Encoding::kUtf8, "a\nb", u"a"},
      {scriptformat::Encoding::kUtf8, "\x82\xA0\n", u"\uFFFD\uFFFD"},
      {scriptformat::Encoding::kCodePage932, "\xE3\x81\x82\nb", Text{cp932::decodePair(0xE3, 0x81), cp932::decodePair(0x82, 0x0A), u'b'}},
      {scriptformat::Encoding::kCodePage932, kMark + "\xE3\x81\x82\nb", u"あ"},
  };
  for (const Case& c : cases) {
    Interp in;
    // The encoding must be set before the load to take effect.
    in.encoding = c.encoding;
    testing::TempScript script(c.bytes);
    testing::LoadAndRun(in, script, false);
    EXPECT_EQ(testing::Pieces(in).front().first, c.first) << c.bytes;
  }
}

// The mark is not part of the first piece: a label on the first line is found.
TEST(Utf8Loader, MarkIsNotPartOfTheFirstPiece) {
  Interp in;
  testing::TempScript script(kMark + "*top\r\n$a=1\r\n");
  testing::LoadAndRun(in, script, false);
  // The label is found only if the mark was dropped before the first piece.
  ASSERT_EQ(in.labels.size(), 1u);
  EXPECT_EQ(in.labels[0].name, u"*top");
}

// An enciphered script is code page 932 whatever its bytes: a mark is not looked for.
TEST(Utf8Loader, EncipheredScriptsIgnoreTheMark) {
  Interp in;
  in.enciphered = 1;
  testing::TempScript script(scriptformat::encipher(kMark + "\x82\xA0", 200), ".qrx");
  testing::LoadAndRun(in, script, false);
  // The mark's three bytes come out as code page 932 characters, followed by the decoded "あ".
  EXPECT_EQ(testing::Pieces(in).front().first,
            (Text{cp932::decodePair(0xEF, 0xBB), cp932::decodeSingle(0xBF), u'あ'}));
}

}  // namespace
}  // namespace quorel
