// File names as scripts and command lines write them, turned into names on disk.
//
// "\" separates folders like "/"; a component that does not exist as written is
// matched without regard to letter case (ASCII and full-width Latin letters), and an
// entry whose bytes are code page 932 rather than UTF-8 matches by its characters.
// Among several matches the exact spelling wins, else the first in byte order.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "save_folder.h"

namespace paths {

// Host bytes of a text: UTF-8, with U+DC00..U+DCFF standing for the raw bytes
// that were not UTF-8 (see FromHostBytes).
std::string HostBytes(std::u16string_view text);
// Text of host bytes: UTF-8 decoded, every byte that is not part of valid UTF-8
// kept as U+DC00 + byte (with the byte after it when it leads a code page 932
// pair), so that HostBytes gives the same bytes back.
std::u16string FromHostBytes(std::string_view bytes);
// The text of an entry name on disk: UTF-8 when it is valid UTF-8, else code page 932.
std::u16string EntryText(std::string_view bytes);
// A path from the command line as an absolute, lexically normal text, its
// bytes kept as FromHostBytes keeps them.
std::u16string CommandLinePath(const std::string& arg);
// The text with every "\" written as "/".
std::u16string WithSlashes(std::u16string_view text);
// Letter case folded as Windows folds file names (ASCII and full-width Latin).
std::u16string FoldCase(std::u16string_view text);
// The name as Windows takes it: blanks and dots at the end of its last name dropped
// (a last name "." or "..", or a name that ends in a separator, stays). A last name of
// nothing but blanks and dots leaves the empty text, which names no file.
std::u16string WindowsName(std::u16string_view name);

class Resolver {
 public:
  // The game's folder, the start script's (host bytes; empty: none): a relative name
  // is taken from it, as Windows started a game in its own folder. A name that is not
  // there is read from the current folder, and written there when its folder is
  // only there.
  void SetStartFolder(std::string folder);
  const std::string& StartFolder() const { return startFolder_; }
  // The game whose files are redirected to its save folder (save_folder.h), by its
  // start script's host bytes; empty: none. ChooseSaveFolder comes first. The same
  // start script again (a restart) keeps the folders found for it the first time.
  void SetGame(const std::string& startScript);
  void ChooseSaveFolder(std::string folder) { save_.chosen = std::move(folder); }

  // Both take the name as WindowsName gives it.
  // The entry on disk a name reads: found is false when nothing matches, and
  // host is then the name as far as it could be matched, so that opening it
  // fails as the name written would. The game's copy in its save folder comes first,
  // then one in a folder under a former name of it.
  struct Found {
    std::string host;
    bool found;
  };
  Found ForReading(std::u16string_view name);
  // Where a name is written: an existing entry that matches, else a new entry
  // spelled as the script wrote it in a folder that matches. Nothing when the
  // folder cannot be found or the new name cannot be made (it holds ":"). A file of
  // the game that the player cannot write in place goes to the save folder, and so
  // does one whose copy is in a folder under a former name.
  std::optional<std::string> ForWriting(std::u16string_view name);
  // Why the last ForWriting gave nothing: ENOENT for a folder not found, EACCES
  // when the save folder it must use cannot be made or leads out of itself.
  int WriteError() const { return writeError_; }
  // Tells the cache that the program itself created this entry.
  // Names are looked up again after it, and after any lookup that misses.
  void Created(const std::string& host);
  // Forgets every name and folder listing found, as a new resolver knows none.
  void ForgetFound();

 private:
  struct Listing {
    std::vector<std::string> names;                            // in byte order
    std::vector<std::pair<std::u16string, size_t>> folded;     // folded text, index; in order
  };

  // A lookup, and how many of the name's components matched when it failed.
  struct Lookup {
    Found found;
    size_t matched;
  };
  bool InGameFolder(std::u16string_view name) const;
  // The name in the game's folder (inGame), else as given: from the current folder.
  Lookup Find(std::u16string_view name, bool inGame);
  Lookup Look(const std::string& base, std::u16string_view name);
  std::optional<std::string> Place(std::u16string_view name);
  std::optional<std::string> InSaveFolderOrRefused(const std::string& relative);
  // The game's file `host` as written to the save folder or one under a former name.
  std::optional<std::string> SavedCopy(const std::string& host);
  std::string LookForCopy(const std::string& host);
  // Walks the first `count` components below `base`; found when every one matched.
  // `matched` tells how many did.
  Found Walk(const std::string& base, const std::vector<std::u16string>& parts, bool absolute,
             size_t count, size_t* matched = nullptr);
  std::optional<std::string> Match(const std::string& folder, const std::u16string& part);
  const Listing& ListingOf(const std::string& folder, bool fresh);
  void Forget(const std::string& folder);

  std::string startFolder_;
  int writeError_ = 0;
  SaveFolder save_;
  std::string preparedGame_;  // the last start script SetGame prepared, and its folders
  SaveFolder prepared_;
  std::map<std::string, Listing> listings_;
  std::unordered_map<std::u16string, std::string> found_;  // "g" or "c" + names read before -> entries
  std::unordered_map<std::string, std::string> copies_;    // game files -> saved copy or ""
};

}  // namespace paths
