/*
 * Loads scripts from temporary files and checks the table of pieces they are cut into, plus
 * labels, the script folder and the limits on pieces and labels. Each piece is its text and a
 * flag, false when ',', ':' or '{' closed it and true otherwise. Every table ends with a
 * one-character NUL piece. Enciphered files must load to the same pieces as their plain bytes. A
 * limit breach ends the run with a script error whose box names the file, line, running command
 * and message.
 */
#include <gtest/gtest.h>

#include "core/run.h"
#include "core/startup.h"
#include "cp932.h"
#include "script_runner.h"
#include "scriptformat.h"

namespace quorel {
namespace {

using testing::LoadAndRun;
using testing::Outcome;
using testing::Pieces;
using testing::TempScript;
using PieceList = std::vector<std::pair<Text, bool>>;

// The end piece, a single NUL character.
const Text kEnd(1, u'\0');

// Writes the bytes to a temporary script, enciphering them with scriptformat::encipher when asked,
// and sets the interpreter's enciphered flag to match. It then loads and runs the script, expects
// a normal end, and returns the piece table.
std::vector<std::pair<Text, bool>> LoadPieces(Interp& in, const std::string& bytes, bool encipher = false) {
  TempScript script(encipher ? scriptformat::encipher(bytes, 200) : bytes);
  in.enciphered = encipher ? 1 : 0;
  Outcome o = LoadAndRun(in, script, false);
  EXPECT_EQ(o.kind, Outcome::kEnded) << testing::Utf8(o.message);
  return Pieces(in);
}

struct PieceCase {
  const char* name;
  std::string bytes;
  PieceList pieces;
};

// The byte after a CR is dropped without being examined, so "\r,b" keeps b without the comma. A
// zero byte ends the input, and tabs become blanks. ';' cuts to the line end even inside quotes,
// while ',' and ':' inside quotes do not cut. A code page 932 lead byte takes whatever byte
// follows as its second byte, even a separator, a CR or the end byte.
const PieceCase kPieceCases[] = {
    {"examples of the piece table",
     "/if $a==1 {\r\n/print 0,0,0,\"x:y\"\r\n}\r\n$a = 1 : $b = 2 ; set: both\r\n",
     {{u"/if $a==1 {", false}, {u"", true}, {u"/print 0", false}, {u"0", false}, {u"0", false},
      {u"\"x:y\"", true}, {u"}", true}, {u"$a = 1 ", false}, {u" $b = 2 ", true}, {kEnd, true}}},
    {"empty file", "", {{kEnd, true}}},
    {"first byte zero", std::string("\0/msg 1\r\n", 9), {{kEnd, true}}},
    {"nothing after a zero byte is read", std::string("ab\0cd,e", 7), {{u"ab", true}, {kEnd, true}}},
    {"last line without line end", "/a 1,2", {{u"/a 1", false}, {u"2", true}, {kEnd, true}}},
    {"last line ended by CR alone", "x\r", {{u"x", true}, {kEnd, true}}},
    {"the byte after CR is dropped unlooked-at", "a\r,b\r\rc",
     {{u"a", true}, {u"b", true}, {u"c", true}, {kEnd, true}}},
    {"LF alone is an ordinary character", "a\nb,c\n", {{u"a\nb", false}, {u"c\n", true}, {kEnd, true}}},
    {"tab becomes a blank, blanks are kept", "\t/msg\t1  ", {{u" /msg 1  ", true}, {kEnd, true}}},
    {"empty pieces between separators", "a,,b:", {{u"a", false}, {u"", false}, {u"b", false}, {kEnd, true}}},
    {"quotes keep separators", "\"a,b:c\",d", {{u"\"a,b:c\"", false}, {u"d", true}, {kEnd, true}}},
    {"brace inside quotes ends the piece", "\"a{b\"", {{u"\"a{", false}, {u"b\"", true}, {kEnd, true}}},
    {"brace inside a comment ends the piece", "; note {x}: /cls\r\n",
     {{u"", false}, {u"x}", false}, {u" /cls", true}, {kEnd, true}}},
    {"semicolon cuts even inside quotes", "$s=\"a;b\"\r\n", {{u"$s=\"a", true}, {kEnd, true}}},
    {"comment keeps separators", "x ;a,b:c\r\ny", {{u"x ", true}, {u"y", true}, {kEnd, true}}},
    {"two-byte character", "\x82\xa0\x8a\xbf", {{u"あ漢", true}, {kEnd, true}}},
    {"half-width katakana is one byte", "\xb1,\xdf", {{u"ｱ", false}, {u"ﾟ", true}, {kEnd, true}}},
    {"a lead byte takes a separator as its second byte", "\x81,\x82\r\x7f:\xa0\"x",
     {{Text{cp932::decodePair(0x81, ','), cp932::decodePair(0x82, '\r'), cp932::decodePair(0x7f, ':'),
            cp932::decodePair(0xa0, '"'), u'x'},
       true},
      {kEnd, true}}},
    {"a lead byte at the end takes the end byte", "a\xe0",
     {{Text{u'a', cp932::decodePair(0xe0, 0)}, true}, {kEnd, true}}},
};

TEST(Loader, CutsBytesIntoPieces) {
  for (const PieceCase& c : kPieceCases) {
    Interp in;
    EXPECT_EQ(LoadPieces(in, c.bytes), c.pieces) << c.name;
    EXPECT_EQ(in.pieceCursor, 0) << c.name;
    EXPECT_EQ(in.sourceLine, 1) << c.name;
  }
}

TEST(Loader, EncipheredFilesLoadAsTheirPlainText) {
  for (const PieceCase& c : kPieceCases) {
    Interp in;
    // Every plain case, enciphered, must give the same table.
    EXPECT_EQ(LoadPieces(in, c.bytes, true), c.pieces) << c.name;
  }
}

TEST(Loader, EncipheredReadingSkipsTheByteAfterCRUndecoded) {
  // The byte behind an enciphered CR is stored unchanged: any value is dropped.
  std::string file = scriptformat::encipher("a\r?b", 150);
  // Sets the byte that follows the enciphered CR to zero. That byte is skipped without decoding,
  // so the zero does not end the input and b is still read.
  file[8 + 2] = '\0';
  TempScript script(file);
  Interp in;
  in.enciphered = 1;
  ASSERT_EQ(LoadAndRun(in, script, false).kind, Outcome::kEnded);
  EXPECT_EQ(Pieces(in), (PieceList{{u"a", true}, {u"b", true}, {kEnd, true}}));
}

TEST(Loader, EncipheredFileWithoutEndByteEndsAtTheEndOfTheFile) {
  std::string file = scriptformat::encipher("x,y", 170);
  // Removes the final byte, so loading has to stop at the end of the file and still yield the same
  // pieces.
  file.pop_back();
  TempScript script(file);
  Interp in;
  in.enciphered = 1;
  ASSERT_EQ(LoadAndRun(in, script, false).kind, Outcome::kEnded);
  EXPECT_EQ(Pieces(in), (PieceList{{u"x", false}, {u"y", true}, {kEnd, true}}));
}

TEST(Loader, WrongMagicEndsWithTheNotEncipheredBox) {
  // Three plain inputs, one of them empty, loaded as .qrx files with the enciphered flag set. None
  // has the enciphered format, so each ends in a fatal message box.
  for (std::string bytes : {std::string("/msg 1\r\n"), std::string("Quo"), std::string()}) {
    TempScript script(bytes, ".qrx");
    Interp in;
    in.enciphered = 1;
    Outcome o = LoadAndRun(in, script, false);
    EXPECT_EQ(o.kind, Outcome::kFatalBox) << bytes;
    EXPECT_EQ(o.message, u"このファイルはQuorel用の暗号化ファイルではありません！");
  }
}

TEST(Startup, EncipheredFlagFollowsTheExtensionOfTheFileName) {
  // Only the extension of the last name counts, compared without regard to case. A folder named
  // .qrx, or a further extension after .qrx, gives 0.
  struct Case { const char16_t* path; int flag; } cases[] = {
      {u"/a/GAME.QRX", 1}, {u"/a/game.qrx", 1}, {u"/a/game.qrs", 0}, {u"/a/game.txt", 0},
      {u"/my.games/game", 0}, {u"/my.qrx/game", 0}, {u"/a/game.qrx.qrs", 0}, {u"game.Qrx", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(EncipheredFlagFor(c.path), c.flag) << testing::Utf8(c.path);
}

TEST(Loader, SetsTheFolderOfTheScript) {
  TempScript script("");
  Interp in;
  ASSERT_EQ(LoadAndRun(in, script, false).kind, Outcome::kEnded);
  Text path = script.Path();
  // The folder keeps its trailing slash: everything up to and including the last '/'.
  Text folder = path.substr(0, path.rfind(u'/') + 1);
  EXPECT_EQ(in.scriptFolder, folder);
  // The same folder is also stored, as a string, in the kSlotForm variable slot.
  EXPECT_EQ(ValueText(in.vars.Slot(kSlotForm)), folder);
  EXPECT_TRUE(in.vars.Slot(kSlotForm).isString);
}

TEST(Loader, MissingFileIsFaultFileNotFound) {
  Interp in;
  // LoadScript alone, given a path in a folder that does not exist, must throw the file-not-found
  // fault.
  in.scriptPath = u"/nonexistent-folder/none.qrs";
  try {
    LoadScript(in);
    ADD_FAILURE() << "loaded a missing file";
  } catch (const RuntimeFault& f) {
    EXPECT_EQ(f.number, kFaultFileNotFound);
  }
}

TEST(Loader, RecordsLabelsWithTheirPieceAndLine) {
  Interp in;
  LoadPieces(in, "/msg 1\r\n*start\r\n  *pad  \r\n*same:/go *start,*x\r\n\t*tab\r\nx *no ; *no\r\n");
  struct Expected { Text name; int32_t piece; int32_t line; };
  std::vector<Expected> expected = {{u"*start", 2, 3}, {u"*pad  ", 3, 4}, {u"*same", 4, 4},
                                    {u"*x", 6, 5},     {u"*tab", 7, 6}};
  ASSERT_EQ(in.labels.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(in.labels[i].name, expected[i].name) << i;
    EXPECT_EQ(in.labels[i].piece, expected[i].piece) << i;
    EXPECT_EQ(in.labels[i].line, expected[i].line) << i;
  }
}

TEST(Loader, LabelLineAgreesWithTheRunTimeLineCount) {
  Interp in;
  LoadPieces(in, "a\r\nb,*l\r\nc\r\n*m\r\n");
  for (const Label& label : in.labels) {
    while (in.pieceCursor < label.piece) NextPiece(in);
    EXPECT_EQ(in.sourceLine, label.line) << testing::Utf8(label.name);
  }
}

// Plain n-fold concatenation for building large scripts.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const Text kPieceLimit = u"スクリプトの記述量が多すぎます。\rスクリプトを分割するか、記述量を減らして下さい。";

TEST(Loader, TenThousandPiecesIncludingTheEndPieceLoad) {
  Interp in;
  // 9999 lines give 9999 pieces, and the end piece makes exactly 10000, which still loads.
  auto pieces = LoadPieces(in, Repeat("a\r\n", 9999));
  ASSERT_EQ(pieces.size(), 10000u);
  EXPECT_EQ(pieces.back().first, kEnd);
}

TEST(Loader, PieceLimitStopsWithTheLinesOfTheLoad) {
  struct Case { std::string bytes; int32_t line; } cases[] = {
      {Repeat("a\r\n", 10000), 10000},  // the end piece is the one too many
      {Repeat("a,", 10000) + "b", 1},
      {"x\r\n" + Repeat("a,", 10005) + "\r\n", 2},
  };
  for (const Case& c : cases) {
    TempScript script(c.bytes);
    Interp in;
    // Set so that the box lists /link as the running command.
    in.currentCommand = u"/link";
    Outcome o = LoadAndRun(in, script, false);
    ASSERT_EQ(o.kind, Outcome::kScriptError);
    EXPECT_EQ(o.message, kPieceLimit);
    EXPECT_EQ(ShownLine(in), c.line);
    EXPECT_EQ(o.boxText, u"実行中スクリプトファイル名：" + script.Path() + u"\r実行中の場所：" +
                             DecimalText(c.line) + u"行目\r実行中の命令：/link\rエラーの内容：" + kPieceLimit +
                             u"\r\rスクリプトファイルを調べて下さい。強制終了します。");
  }
}

// Builds n label lines, *l1 through *ln.
std::string Labels(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "*l" + std::to_string(i) + "\r\n";
  return out;
}

TEST(Loader, ThousandLabelsLoadAndOneMoreStops) {
  Interp in;
  LoadPieces(in, Labels(1000));
  EXPECT_EQ(in.labels.size(), 1000u);

  TempScript script(Labels(1001) + "/msg 1\r\n");
  Interp over;
  Outcome o = LoadAndRun(over, script, false);
  ASSERT_EQ(o.kind, Outcome::kScriptError);
  EXPECT_EQ(o.message, u"ラベルの数が多すぎます。\r1つのスクリプトファイルで使用できるラベルは 1000個までです。");
  EXPECT_EQ(ShownLine(over), 1001);
  EXPECT_NE(o.boxText.find(u"\r実行中の命令：\r"), Text::npos) << "the command stays empty at startup";
}

}  // namespace
}  // namespace quorel
