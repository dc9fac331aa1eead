// Where a game's writes go and where its reads look, through the path resolver with a
// chosen save folder (the unwritable game folder is run by
// tests/scripts/save_folder_test.cpp as another user).
#include "save_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "paths.h"

namespace paths {
namespace {

namespace fs = std::filesystem;

// SaveFolderName drops the leading '/', turns each further '/' into '-', drops a trailing '/', and
// always ends in '-'. It escapes '-', space, '%' and '~' as %XX and keeps non-ASCII and a leading
// dot as they are. Escaping '-' is what tells "/a-b/c" from "/a/b-c": without it both would give
// "a-b-c-". "/" alone gives "-".
TEST(SaveFolderName, IsReadableAndTellsPathsApart) {
  const struct { const char* path; const char* name; } cases[] = {
      {"/usr/share/quorel/game", "usr-share-quorel-game-"},
      {"/usr/share/quorel/game/", "usr-share-quorel-game-"},
      {"/a-b/c", "a%2Db-c-"},
      {"/a/b-c", "a-b%2Dc-"},
      {"/my games/100%", "my%20games-100%25-"},
      {"/home/太郎/ゲーム", "home-太郎-ゲーム-"},
      {"/.hidden/~x", ".hidden-%7Ex-"},
      {"/", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveFolderName(c.path), c.name) << c.path;
  // The former name, after the start script, begins with its folder's and never ends in "-".
  EXPECT_EQ(FormerSaveFolderName("/usr/share/quorel/game/start.qrx"), "usr-share-quorel-game-start.qrx");
  EXPECT_EQ(FormerSaveFolderName("/a/b-c.qrs"), "a-b%2Dc.qrs");
}

// Each "ゲ-" adds 6 bytes to the name, so forty of them come to about 240 bytes, which is past the
// 200-byte limit and forces the cut.
TEST(SaveFolderName, ALongPathIsCutWithAHashAndNoBrokenEscape) {
  std::string base = "/";
  for (int i = 0; i < 40; ++i) base += "ゲ-";  // each character 3 bytes, each "-" 3 bytes escaped
  std::string a = SaveFolderName(base + "/a"), b = SaveFolderName(base + "/b");
  EXPECT_LE(a.size(), 200u);
  // The two paths differ only in a last part that the cut drops, so only the hash can tell them
  // apart.
  EXPECT_NE(a, b);
  size_t tilde = a.rfind('~');
  ASSERT_NE(tilde, std::string::npos);
  // The tail is the '~' and the 16 characters after it.
  EXPECT_EQ(a.size() - tilde, 17u);
  std::string kept = a.substr(0, tilde);
  // Neither of the last two kept bytes is '%', so the cut never leaves a partial "%2" or "%"
  // escape in front of the '~'.
  EXPECT_TRUE(kept.size() < 3 || (kept[kept.size() - 1] != '%' && kept[kept.size() - 2] != '%'));
  // The kept part depends only on the shared start of the path, so the two names agree up to the
  // hash.
  EXPECT_EQ(a.substr(0, 40), b.substr(0, 40));
}

// Sets an environment variable, or unsets it when the value is null, for the object's lifetime.
// The destructor puts back the earlier value or the earlier absence.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The value from getenv may be overwritten by a later setenv, so it is copied into old_ before
    // the variable changes.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvVar() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  // The name is not copied, so the caller's string must outlive the object. String literals do.
  const char* name_;
  std::string old_;
  // This tells "was unset" apart from "was set to empty", so an empty variable is restored as
  // empty rather than removed.
  bool had_ = false;
};

// The root is $XDG_DATA_HOME/quorel only when that variable holds an absolute path. A relative,
// empty or unset value falls back to $HOME/.local/share/quorel.
TEST(SaveFolderRoot, FollowsXdgDataHomeWhenAbsolute) {
  EnvVar home("HOME", "/home/player");
  {
    // The inner scope restores the variable before the loop sets it again.
    EnvVar data("XDG_DATA_HOME", "/data/here");
    EXPECT_EQ(SaveFolderRoot(), "/data/here/quorel");
  }
  // The null pointer unsets the variable through EnvVar.
  for (const char* notUsable : {"relative/dir", "", static_cast<const char*>(nullptr)}) {
    EnvVar data("XDG_DATA_HOME", notUsable);
    EXPECT_EQ(SaveFolderRoot(), "/home/player/.local/share/quorel");
  }
}

// Each test gets a fresh folder under /tmp that holds game/maps and game/start.qrs. The saves
// folder is only named by the tests, not made here.
class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/quorel-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "game" / "maps");
    Touch(dir_ / "game" / "start.qrs");
  }
  // Removes everything a test made under dir_, the saves, xdg and link folders included.
  void TearDown() override { fs::remove_all(dir_); }

  static void Touch(const fs::path& path, const std::string& text = "x") {
    std::ofstream(path) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The save folder is chosen before the game is set.
  void Start(Resolver& paths, const fs::path& chosen) {
    paths.ChooseSaveFolder(chosen.string());
    paths.SetGame((dir_ / "game" / "start.qrs").string());
  }
  std::string Game(const std::string& name) { return (dir_ / "game" / name).string(); }
  // Resolver takes UTF-16 names, so host byte paths are converted first.
  static std::u16string U(const std::string& name) { return FromHostBytes(name); }
  // Gives the place under dir_/saves where a write is expected to be sent.
  std::string Saved(const std::string& name) { return (dir_ / "saves" / name).string(); }

  fs::path dir_;
};

TEST_F(SaveFolderTest, AChosenFolderTakesEveryWriteInsideTheGamesTree) {
  Resolver paths;
  Start(paths, dir_ / "saves");
  EXPECT_EQ(paths.ForWriting(U(Game("score.txt"))), Saved("score.txt"));
  // The name normalizes to x/a.txt, and the game has no folder x.
  EXPECT_EQ(paths.ForWriting(U(Game("maps/../x/./a.txt"))), std::nullopt)
      << "a folder missing in the game stays missing";
  // A backslash counts as a separator, and "MAPS" matches the game's "maps" without regard to
  // case. The saved path uses the spelling found on disk.
  EXPECT_EQ(paths.ForWriting(U(Game("MAPS\\m.txt"))), Saved("maps/m.txt"))
      << "the game's folder as found on disk";
  // The write made the subfolder in the chosen folder on the way.
  EXPECT_TRUE(fs::is_directory(dir_ / "saves" / "maps"));
  // Relative to the working folder, as scripts may name files.
  std::string relative = fs::relative(dir_ / "game" / "maps" / "r.txt").string();
  EXPECT_EQ(paths.ForWriting(U(relative)), Saved("maps/r.txt"));
}

TEST_F(SaveFolderTest, NamesOutsideTheGamesTreeAreWrittenWhereTheyName) {
  Resolver paths;
  Start(paths, dir_ / "saves");
  fs::create_directories(dir_ / "gamex");
  // Both ".." names climb out of the game folder. "gamex" begins with the same letters as "game"
  // but is a sibling, so being inside is judged by folder, not by string prefix. The game's own
  // maps folder is also returned as named.
  for (std::string name : {Game("../outside.txt"), Game("maps/../../outside.txt"),
                           (dir_ / "gamex" / "a.txt").string(), Game("maps")})
    EXPECT_EQ(paths.ForWriting(U(name)), name);
  // No copies or folders were made in the save folder for these names.
  EXPECT_FALSE(fs::exists(dir_ / "saves" / "outside.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "saves" / "maps"));
}

TEST_F(SaveFolderTest, ReadsFindTheWrittenCopyFirstInAnyLetterCase) {
  Resolver paths;
  Start(paths, dir_ / "saves");
  Touch(dir_ / "game" / "score.txt");
  // Before any copy is saved, a read finds the game's own file.
  EXPECT_EQ(paths.ForReading(U(Game("score.txt"))).host, Game("score.txt"));
  std::optional<std::string> target = paths.ForWriting(U(Game("Save.DAT")));
  ASSERT_EQ(target, Saved("Save.DAT"));
  Touch(*target);
  // Created tells the resolver that the saved copy now exists. The reads below expect it to be
  // found only after this call.
  paths.Created(*target);
  // Any letter case, and a ".." that stays inside the game, reach the saved copy, for reads and
  // for later writes alike.
  for (const char* spelled : {"Save.DAT", "save.dat", "maps/../SAVE.dat"}) {
    Resolver::Found found = paths.ForReading(U(Game(spelled)));
    EXPECT_TRUE(found.found) << spelled;
    EXPECT_EQ(found.host, *target) << spelled;
    EXPECT_EQ(paths.ForWriting(U(Game(spelled))), *target) << spelled;
  }
  // "../save.dat" lies outside the game, so the saved copy does not answer for it.
  EXPECT_FALSE(paths.ForReading(U(Game("../save.dat"))).found);
}

// Without ChooseSaveFolder, a writable game folder is written in place. The XDG save folder named
// by SaveFolderName takes over a file only when it already holds a copy of it.
TEST_F(SaveFolderTest, AWritableGameFolderKeepsItsFilesUnlessACopyIsSavedAlready) {
  EnvVar data("XDG_DATA_HOME", (dir_ / "xdg").c_str());
  Resolver paths;
  paths.SetGame(Game("start.qrs"));
  // This is the save folder the resolver would look for under the XDG root.
  const fs::path save = dir_ / "xdg" / "quorel" / SaveFolderName((dir_ / "game").string());
  EXPECT_EQ(paths.ForWriting(U(Game("score.txt"))), Game("score.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "xdg")) << "nothing made for a writable folder";
  fs::create_directories(save);
  Touch(save / "score.txt");  // as a run with --save-dir or an unwritable folder left it
  // SetGame runs again after the copy is made. The expectations below rely on that call, not on
  // the earlier one.
  paths.SetGame(Game("start.qrs"));
  EXPECT_EQ(paths.ForWriting(U(Game("score.txt"))), (save / "score.txt").string());
  EXPECT_EQ(paths.ForReading(U(Game("score.txt"))).host, (save / "score.txt").string());
  // An empty game leaves no save folder, so names are read where they point.
  paths.SetGame({});
  EXPECT_EQ(paths.ForReading(U(Game("score.txt"))).host, Game("score.txt")) << "no game, no save folder";
}

// The game's own folder is never written in the save folder's place.
TEST_F(SaveFolderTest, ASaveFolderThatCannotBeMadeRefusesTheWriteAndSaysWhy) {
  // A plain file stands where the save folder's parent should be, so that folder can never be
  // created.
  Touch(dir_ / "file");
  Resolver paths;
  Start(paths, dir_ / "file" / "saves");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(paths.ForWriting(U(Game("score.txt"))), std::nullopt);
  EXPECT_EQ(paths.WriteError(), EACCES);
  std::string err = ::testing::internal::GetCapturedStderr();
  // The message names the folder that could not be made, and it is exactly one line.
  EXPECT_NE(err.find((dir_ / "file" / "saves").string()), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(SaveFolderTest, ALinkInTheSaveFolderCannotLeadOutOfIt) {
  Resolver paths;
  Start(paths, dir_ / "saves");
  fs::create_directories(dir_ / "saves");
  fs::create_directories(dir_ / "elsewhere");
  // saves/maps is a link to a folder outside the save folder.
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "saves" / "maps");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(paths.ForWriting(U(Game("maps/a.txt"))), std::nullopt);
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(paths.WriteError(), EACCES);
  Touch(dir_ / "elsewhere" / "b.txt");  // a copy seen through the link is not written either
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(paths.ForWriting(U(Game("maps/b.txt"))), std::nullopt);
  ::testing::internal::GetCapturedStderr();
  // A folder missing in the game refuses with ENOENT instead of EACCES. WriteError reports the
  // latest refusal.
  EXPECT_EQ(paths.ForWriting(U(Game("none/c.txt"))), std::nullopt);
  EXPECT_EQ(paths.WriteError(), ENOENT) << "a folder missing in the game";
}

// Saves made when the folder was named after the start script: the start script's own
// folder becomes the game's, another start script's is read where it is.
TEST_F(SaveFolderTest, FoldersUnderTheFormerNamesAreStillRead) {
  EnvVar data("XDG_DATA_HOME", (dir_ / "xdg").c_str());
  const fs::path root = dir_ / "xdg" / "quorel";
  // Former names built from two spellings of the start script and from one in a subfolder, each
  // with its own folder.
  const fs::path byQrs = root / FormerSaveFolderName(Game("START.QRS"));
  const fs::path byQrx = root / FormerSaveFolderName(Game("START.QRX"));
  const fs::path bySub = root / FormerSaveFolderName(Game("maps/start.qrs"));
  const fs::path save = root / SaveFolderName((dir_ / "game").string());
  for (const fs::path& folder : {byQrs, byQrx, bySub}) fs::create_directories(folder);
  Touch(byQrs / "score.txt", "qrs");
  Touch(byQrx / "score.txt", "qrx");
  Touch(byQrx / "items.txt", "qrx");
  Touch(bySub / "other.txt", "sub");
  // The start script must exist for SetGame to take it.
  Touch(dir_ / "game" / "START.QRS");

  Resolver paths;
  // Setting this start script's game moves its former folder into the game's save folder.
  paths.SetGame(Game("START.QRS"));
  EXPECT_FALSE(fs::exists(byQrs)) << "moved";
  EXPECT_EQ(Read(save / "score.txt"), "qrs");
  EXPECT_EQ(paths.ForReading(U(Game("score.txt"))).host, (save / "score.txt").string());
  // A file found only in the other start script's former folder is read there, and "ITEMS" still
  // matches "items".
  EXPECT_EQ(paths.ForReading(U(Game("ITEMS.txt"))).host, (byQrx / "items.txt").string()) << "read in place";
  EXPECT_FALSE(paths.ForReading(U(Game("other.txt"))).found) << "a subfolder's start script is another game";
  // Writing a file read in place puts it in the game's folder, though the game folder is writable.
  std::optional<std::string> items = paths.ForWriting(U(Game("items.txt")));
  EXPECT_EQ(items, (save / "items.txt").string());
  Touch(*items, "new");
  // Created makes later reads, including the other Resolver's, find the new saved copy.
  paths.Created(*items);

  Resolver other;  // started by the other start script: the same folder, no second move
  other.SetGame(Game("START.QRX"));
  // The other script's former folder is left in place.
  EXPECT_TRUE(fs::exists(byQrx));
  // score.txt was moved in by the first game, so the second one finds it in the shared folder.
  EXPECT_EQ(other.ForReading(U(Game("score.txt"))).host, (save / "score.txt").string());
  EXPECT_EQ(other.ForReading(U(Game("items.txt"))).host, (save / "items.txt").string());

  // A restart of the first game keeps the folders it found, the former ones too.
  Touch(byQrx / "only.txt", "qrx");
  paths.SetGame({});
  EXPECT_EQ(paths.ForReading(U(Game("only.txt"))).host, Game("only.txt")) << "no game: read as named";
  paths.SetGame(Game("START.QRS"));
  // The restart reads it from the former folder, which the first SetGame kept in use.
  EXPECT_EQ(paths.ForReading(U(Game("only.txt"))).host, (byQrx / "only.txt").string());
  EXPECT_EQ(paths.ForWriting(U(Game("score.txt"))), (save / "score.txt").string());
}

}  // namespace
}  // namespace paths
