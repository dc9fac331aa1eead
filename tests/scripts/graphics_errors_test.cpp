// Every message and fault of the graphics commands, and the order of their checks.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPage = "ページ番号が0～7の範囲外です。";
constexpr const char* kOverflow = "オーバーフローしました。";
constexpr const char* kBadPicture = "ピクチャが不正です。";

struct Case {
  const char* script;   // one line
  const char* command;  // the command a script error names; nullptr for a run-time fault
  std::string message;  // script error message, or "N\tdescription" of a fault
};

// The box line of a script error on line 1, in the transcript's escaping.
std::string ScriptErrorBox(const fs::path& script, const std::string& command, const std::string& message) {
  return "box\t48\tエラー\t実行中スクリプトファイル名：" + script.string() +
         "\\r実行中の場所：1行目\\r実行中の命令：" + command + "\\rエラーの内容：" + message +
         "\\r\\rスクリプトファイルを調べて下さい。強制終了します。";
}

// The start of a run-time fault's box line: number and description.
std::string FaultBoxStart(const std::string& numberAndDescription) {
  size_t tab = numberAndDescription.find('\t');
  return "box\t48\tエラー " + numberAndDescription.substr(0, tab) + "\t" +
         numberAndDescription.substr(tab + 1) + "\\r\\nファイル: ";
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

class GraphicsErrors : public testing::TestWithParam<Case> {};

TEST_P(GraphicsErrors, EndTheRunWithTheirMessage) {
  const Case& c = GetParam();
  harness::TempDir temp;
  fs::copy(fs::path(FIXTURE_DIR) / "graphics" / "bad_pictures", temp.Path());
  fs::path script = temp.Path() / "t.qrs";
  auto bytes = harness::ToScriptBytes(std::string(c.script) + "\n/msg \"not reached\"\n");
  ASSERT_TRUE(bytes);
  harness::WriteFile(script, *bytes);
  fs::path transcript = temp.Path() / "transcript";
  auto r = harness::Run({QUOREL_BIN, "--headless", "--transcript", transcript.string(), script.string()},
                        temp.Path());
  EXPECT_FALSE(r.timedOut);
  EXPECT_FALSE(harness::HasSanitizerReport(r.err)) << r.err;
  EXPECT_EQ(r.exitCode, 1);
  auto lines = harness::SplitLines(harness::ReadFile(transcript));
  ASSERT_EQ(lines.size(), 2u) << r.err;
  if (c.command) {
    EXPECT_EQ(lines[1], ScriptErrorBox(script, c.command, c.message));
  } else {
    EXPECT_EQ(lines[1].rfind(FaultBoxStart(c.message), 0), 0u) << lines[1];
  }
}

const Case kCases[] = {
    // /screen: the page before the width, the width before the height; sizes past the cap
    {"/screen 9,0,0", "/screen", kPage},
    {"/screen 0,0,0", "/screen", "スクリーンの幅は1以上を指定して下さい。"},
    {"/screen 1,1,-1", "/screen", "スクリーンの高さは1以上を指定して下さい。"},
    {"/screen 0,32767,32767", nullptr,
     "480\tページの画像を作成できません。(32767×32767ピクセル、1ページの上限は67108864ピクセル)"},
    {"/screen 1,8193,8192", nullptr,
     "480\tページの画像を作成できません。(8193×8192ピクセル、1ページの上限は67108864ピクセル)"},
    {"/screen 1,32768,1", nullptr, std::string("6\t") + kOverflow},
    // colours: red, green, blue in that order, after rounding halves to even
    {"/color 300,300,300", "/color", "赤成分が0～255の範囲外です。"},
    {"/color 255.5,0,0", "/color", "赤成分が0～255の範囲外です。"},
    {"/color 0,-1,0", "/color", "緑成分が0～255の範囲外です。"},
    {"/bcolor 0,0,256", "/bcolor", "青成分が0～255の範囲外です。"},
    // fonts: the size before the style; sizes past 2160 points
    {"/font \"x\",0,9", "/font", "フォントサイズは1以上を指定して下さい。"},
    {"/font \"x\",1,-1", "/font", "フォントの形式は0～3の範囲内で指定して下さい。"},
    {"/font \"x\",1,4", "/font", "フォントの形式は0～3の範囲内で指定して下さい。"},
    {"/font \"x\",2161,0", nullptr, "380\tプロパティの値が不正です。(フォントサイズは2160ポイントまでです)"},
    // drawing: page numbers, /circle's missing page, 16-bit corners, 32-bit /point
    {"/line -1,0,0,1,1", "/line", kPage},
    {"/boxf 8,0,0,1,1", "/boxf", kPage},
    {"/pset 9,1,1", "/pset", kPage},
    {"/paint 8,0,0", "/paint", kPage},
    {"/point 8,0,0", "/point", kPage},
    {"/circle 9,1,1,1", nullptr, "340\tページ9は存在しません。"},
    {"/pset 0,40000,0", nullptr, std::string("6\t") + kOverflow},
    {"/line 0,32767,0,1,1", nullptr, std::string("6\t") + kOverflow},
    {"/box 0,0,-32768,1,-1", nullptr, std::string("6\t") + kOverflow},
    {"/point 0,0,2147483648", nullptr, std::string("6\t") + kOverflow},
    // copies: source before destination; every argument is read before any page is checked
    {"/copy 8,0,0,1,1,0,0,0", "/copy", kPage},
    {"/copy 0,0,0,1,1,8,0,0", "/copy", kPage},
    {"/copy 8,0,0,1,1,9,0,40000", nullptr, std::string("6\t") + kOverflow},
    {"/scopy 1,0,0,1,1,-1,0,0,1,1", "/scopy", kPage},
    {"/mcopy 1,8,0,0,1,1,0,0,0", "/mcopy", kPage},
    {"/mscopy 1,1,0,0,1,1,1,0,0,1,70000", nullptr, std::string("6\t") + kOverflow},
    // /pload reports its own failures as script errors; the page is checked before the file
    {"/pload 8,\"nope.bmp\",0,0", "/pload", kPage},
    {"/pload 0,\"nope.bmp\",0,0", "/pload", "\"nope.bmp\"というファイルは存在しません。"},
    {"/pload 0,\".\",0,0", "/pload", "\".\"というファイルは存在しません。"},
    {"/pload 8,\"corrupt.gif\",40000,0", "/pload", kOverflow},
    {"/pload 0,\"corrupt.gif\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"empty.png\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"truncated.png\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"trunc.jpg\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"trunc.gif\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"trunc.bmp\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"trunc.ico\",0,0", "/pload", kBadPicture},
    {"/pload 0,\"huge.png\",0,0", "/pload", "画像が大きすぎます。(読み込める画像は67108864ピクセルまでです)"},
    // /picsave failures are run-time faults
    {"/picsave 8,\"x.bmp\"", "/picsave", kPage},
    {"/picsave 0,\"nodir/x.bmp\"", nullptr, "76\tパスが見つかりません。"},
};

INSTANTIATE_TEST_SUITE_P(Table, GraphicsErrors, testing::ValuesIn(kCases));

}  // namespace
