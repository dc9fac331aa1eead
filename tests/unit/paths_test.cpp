// The path layer on a real folder: "\" paths, letter case, code page 932 names,
// the deterministic winner, writes, the game folder and the cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cp932.h"
#include "paths.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder, named by the process id, under the temp folder. The current
// folder moves into its game subfolder so that relative names resolve there. TearDown moves back
// before removing everything, and files_ is a new Resolver each time, so no cache carries over
// between tests.
class Paths : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quorel_paths_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "game");
    old_ = fs::current_path();
    fs::current_path(root_ / "game");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  // Creates or overwrites a one-byte file under the given host bytes.
  static void Touch(const std::string& host) { std::ofstream(host) << "x"; }

  fs::path root_, old_;
  paths::Resolver files_;
};

// Host names built with this are stored as code page 932 bytes instead of UTF-8.
std::string Raw932(const std::u16string& text) { return cp932::encode(text); }

TEST_F(Paths, ReadsMatchEveryComponentByCaseAndSeparator) {
  fs::create_directories("Data/Sub");
  Touch("Data/Sub/Title.BMP");
  Touch("Data/Ｆｕｌｌ.txt");
  fs::create_directories(Raw932(u"表ソ能"));  // second bytes are 0x5C
  Touch(Raw932(u"表ソ能") + "/" + Raw932(u"絵.bmp"));
  fs::create_directories("表示");
  Touch("表示/画像.bmp");
  // Each component matches regardless of letter case, full-width letters included, and of "\" or
  // doubled separators. A 0x5C second byte in a code page 932 name is not a separator. "." and
  // ".." stay as written, while the names around them take their stored spelling.
  struct Case {
    std::u16string name;
    std::string host;
  } cases[] = {
      {u"Data/Sub/Title.BMP", "Data/Sub/Title.BMP"},
      {u"data\\sub\\title.bmp", "Data/Sub/Title.BMP"},
      {u"DATA\\\\SUB//TITLE.bmp", "Data/Sub/Title.BMP"},
      {u"data/ｆｕｌｌ.TXT", "Data/Ｆｕｌｌ.txt"},
      {u"表ソ能\\絵.BMP", Raw932(u"表ソ能") + "/" + Raw932(u"絵.bmp")},
      {u"表示\\画像.BMP", "表示/画像.bmp"},
      {u"./data/../Data/sub/title.bmp", "./Data/../Data/Sub/Title.BMP"},
  };
  for (const Case& c : cases) {
    paths::Resolver::Found f = files_.ForReading(c.name);
    EXPECT_TRUE(f.found) << cp932::toUtf8(c.name);
    EXPECT_EQ(f.host, c.host) << cp932::toUtf8(c.name);
  }
  paths::Resolver::Found missing = files_.ForReading(u"data\\none.bmp");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.host, "Data/none.bmp");  // opening it fails as "not found" in an existing folder
  // Empty names and names holding a NUL are never found.
  EXPECT_FALSE(files_.ForReading(u"").found);
  EXPECT_FALSE(files_.ForReading(std::u16string(u"Data\0x", 6)).found);
}

TEST_F(Paths, ExactSpellingWinsElseTheFirstInByteOrder) {
  Touch("save.TXT");
  Touch("Save.txt");
  Touch("SAVE.txt");
  EXPECT_EQ(files_.ForReading(u"Save.txt").host, "Save.txt");
  // Byte order puts SAVE.txt before Save.txt before save.TXT, since 'A' sorts below 'a'. The
  // repeated lookups show that the choice stays fixed, and writing picks the same existing file.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(files_.ForReading(u"save.txt").host, "SAVE.txt");
  EXPECT_EQ(files_.ForWriting(u"sAVE.txt"), std::optional<std::string>("SAVE.txt"));
  // The same name stored as UTF-8 and as code page 932: the UTF-8 bytes are its exact spelling.
  Touch("表.bmp");
  Touch(Raw932(u"表.bmp"));
  EXPECT_EQ(files_.ForReading(u"表.bmp").host, "表.bmp");
  EXPECT_EQ(files_.ForReading(u"表.BMP").host, Raw932(u"表.bmp")) << "0x95 sorts before 0xE8";
}

TEST_F(Paths, WritesGoInPlaceOrAsSpelledAndNeverMakeSeparatorNames) {
  fs::create_directories("Save");
  Touch("Save/Score.TXT");
  fs::create_directories("Shot");
  // A write reuses an existing file's spelling and takes a new name as spelled inside a matched
  // folder. It is refused for a drive-letter path, a missing folder or a name with a colon.
  EXPECT_EQ(files_.ForWriting(u"save\\score.txt"), std::optional<std::string>("Save/Score.TXT"));
  EXPECT_EQ(files_.ForWriting(u"shot\\New Snap.bmp"), std::optional<std::string>("Shot/New Snap.bmp"));
  EXPECT_EQ(files_.ForWriting(u"C:\\game\\save.txt"), std::nullopt);
  EXPECT_EQ(files_.ForWriting(u"none\\save.txt"), std::nullopt);
  EXPECT_EQ(files_.ForWriting(u"a:b.txt"), std::nullopt);
}

TEST_F(Paths, ARelativeNameIsTakenFromTheGameFolderThenFromTheCurrentOne) {
  const std::string game = (root_ / "game").string() + "/";
  fs::create_directories("Data");
  Touch("Data/Title.bmp");
  fs::create_directories(root_ / "elsewhere" / "Data");
  fs::create_directories(root_ / "elsewhere" / "Extra");
  fs::current_path(root_ / "elsewhere");
  Touch("Data/Title.bmp");
  Touch("Only.txt");
  // With a start folder set, each read tries the game folder first and then the current one. A
  // miss in both is reported under the game folder. The exception is when only the current folder
  // has the leading folders: then the host path goes as far as that match went.
  files_.SetStartFolder(game);
  struct Read {
    std::u16string name;
    std::string host;
    bool found;
  } reads[] = {
      {u"data\\title.bmp", game + "Data/Title.bmp", true},  // the game's, though the current folder has one
      {u"ONLY.txt", "Only.txt", true},                       // only here: found here
      {u"DATA\\none.bmp", game + "Data/none.bmp", false},   // fails as a file missing in the game's folder
      {u"extra\\none.txt", "Extra/none.txt", false},        // its folder only here: as far as it matched
      {(root_ / "elsewhere" / "only.txt").u16string(), (root_ / "elsewhere" / "Only.txt").string(), true},
  };
  for (const Read& r : reads) {
    paths::Resolver::Found f = files_.ForReading(r.name);
    EXPECT_EQ(f.host, r.host) << cp932::toUtf8(r.name);
    EXPECT_EQ(f.found, r.found) << cp932::toUtf8(r.name);
  }
  EXPECT_FALSE(files_.ForReading(u"/data/title.bmp").found) << "an absolute name stays absolute";
  // Writes land in the game's folder, an existing file here or not; a folder only here is used here.
  using Host = std::optional<std::string>;
  EXPECT_EQ(files_.ForWriting(u"new.txt"), Host(game + "new.txt"));
  EXPECT_EQ(files_.ForWriting(u"only.txt"), Host(game + "only.txt"));
  EXPECT_EQ(files_.ForWriting(u"DATA\\title.bmp"), Host(game + "Data/Title.bmp"));
  EXPECT_EQ(files_.ForWriting(u"extra\\new.txt"), Host("Extra/new.txt"));
  EXPECT_EQ(files_.ForWriting(u"none\\new.txt"), std::nullopt);
}

TEST_F(Paths, TheCacheSeesEntriesMadeSinceItWasFilled) {
  fs::create_directories("Data");
  Touch("Data/A.bmp");
  EXPECT_TRUE(files_.ForReading(u"data/a.bmp").found);
  // A miss lists the folder again, so a file made after the first lookup is found. An entry
  // removed since then is not reported as found.
  Touch("Data/B.bmp");  // made behind the cache's back: the miss lists the folder again
  EXPECT_EQ(files_.ForReading(u"data/b.bmp").host, "Data/B.bmp");
  fs::remove("Data/A.bmp");  // gone behind its back: not reported as found
  EXPECT_FALSE(files_.ForReading(u"data/a.bmp").found);
}

TEST_F(Paths, BlanksAndDotsEndingTheLastNameAreDropped) {
  fs::create_directories("Save. ");
  Touch("Save. /Score.txt");
  Touch("data.txt");
  // Trailing blanks and dots are dropped from the last name only, so the folder "Save. " still
  // matches. A last name made only of blanks and dots names nothing, for reads and writes alike.
  EXPECT_EQ(files_.ForReading(u"DATA.TXT. .").host, "data.txt");
  EXPECT_EQ(files_.ForReading(u"save. \\score.txt ").host, "Save. /Score.txt") << "only the last name";
  EXPECT_EQ(files_.ForWriting(u"new.txt  "), std::optional<std::string>("new.txt"));
  EXPECT_EQ(files_.ForWriting(u"data.txt."), std::optional<std::string>("data.txt"));
  EXPECT_FALSE(files_.ForReading(u" . ").found);
  EXPECT_EQ(files_.ForWriting(u"save. \\. ."), std::nullopt);
}

TEST(PathText, WindowsNameDropsTheEndOfTheLastNameOnly) {
  const struct {
    std::u16string name, windows;
  } cases[] = {
      {u"data.txt ", u"data.txt"},     {u"data.txt.", u"data.txt"},
      {u"a\\b.txt. . ", u"a\\b.txt"},  {u"a. \\b.txt", u"a. \\b.txt"},
      {u"a. \\", u"a. \\"},            {u"a/..", u"a/.."},
      {u".", u"."},                    {u".hidden", u".hidden"},
      {u"a b.txt", u"a b.txt"},        {u" . .", u""},
      {u"a\\ ..", u""},               {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::WindowsName(c.name), c.windows) << cp932::toUtf8(c.name);
}

TEST(PathText, HostBytesKeepBytesThatAreNotUtf8) {
  std::string bytes = "/tmp/\x95\x5C/\xff.qrs";
  std::u16string text = paths::FromHostBytes(bytes);
  EXPECT_EQ(paths::HostBytes(text), bytes);
  // The pair's two raw bytes keep indices 5 and 6, so a search for '/' starting at 6 finds the
  // real separator at 7.
  EXPECT_EQ(paths::WithSlashes(text).find(u'/', 6), 7u) << "the 0x5C of a code page 932 pair is no separator";
  EXPECT_EQ(paths::HostBytes(u"表/x"), "表/x");
  // Entry names decode to the same text whether stored as code page 932 or UTF-8.
  EXPECT_EQ(paths::EntryText(Raw932(u"表")), u"表");
  EXPECT_EQ(paths::EntryText("表"), u"表");
  // FoldCase lowers ASCII and full-width letters alike and leaves blanks alone.
  EXPECT_EQ(paths::FoldCase(u"ＡＢｃ ABc"), u"ａｂｃ abc");
}

}  // namespace
