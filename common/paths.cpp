/*
 * Turns file names written the Windows way into host paths. Each component is matched against
 * cached, sorted folder listings, first exactly and then by folded case, and entry names that are
 * not UTF-8 are read as code page 932. Resolver keeps three caches: folder listings, names already
 * found, and saved copies of the game's files. SetStartFolder, SetGame, Created and ForgetFound
 * clear these caches when the state they depend on changes. Reads look at a save-folder copy
 * first, then the game's folder, then the current folder. Raw bytes that are not UTF-8 travel
 * through the text as U+DC00 plus the byte.
 */
#include "paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "cp932.h"
#include "utf8.h"

namespace paths {

namespace {

// When a cache reaches its cap, it is emptied whole rather than trimmed.
constexpr size_t kMaxCachedFolders = 256;
constexpr size_t kMaxCachedNames = 4096;

// The cache key of a folder: "." for the current one, no trailing "/".
std::string Key(const std::string& folder) {
  // Trailing slashes are dropped, so "a/b//" and "a/b" share one listing; a name made only of
  // slashes stays "/".
  if (folder.empty()) return ".";
  size_t end = folder.find_last_not_of('/');
  return end == std::string::npos ? "/" : folder.substr(0, end + 1);
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

struct Name {
  std::vector<std::u16string> parts;
  bool absolute = false;
  bool trailing = false;  // ends in a separator
};

Name Split(std::u16string_view text) {
  Name name;
  name.absolute = !text.empty() && IsSeparator(text.front());
  name.trailing = !text.empty() && IsSeparator(text.back());
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    // Empty components from doubled or edge separators are skipped: "\\a\\\\b\\" gives the parts a
    // and b, and is both absolute and trailing.
    if (end > i) name.parts.emplace_back(text.substr(i, end - i));
    i = end + 1;
  }
  return name;
}

// Split(text).parts.size(), without making the parts.
size_t PartCount(std::u16string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) count += !IsSeparator(text[i]) && (i == 0 || IsSeparator(text[i - 1]));
  return count;
}

std::string Join(const std::string& folder, std::string_view entry) {
  std::string path;
  path.reserve(folder.size() + 1 + entry.size());
  path += folder;
  if (!folder.empty() && folder.back() != '/') path += '/';
  path += entry;
  return path;
}

bool Exists(const std::string& host) {
  struct stat st;
  // Uses lstat, so a symbolic link counts as existing even when its target is gone.
  return lstat(host.c_str(), &st) == 0;
}

// The length of the valid UTF-8 sequence at i and its code point; 0 when invalid.
size_t Utf8Sequence(std::string_view bytes, size_t i, char32_t& c) {
  size_t n = utf8::decodeAt(bytes, i, c);
  // decodeAt reports a bad byte as one byte of U+FFFD; a real U+FFFD takes three bytes, so it
  // stays valid.
  return n == 1 && c == 0xFFFD ? 0 : n;
}

bool IsUtf8(std::string_view bytes) {
  char32_t c;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = Utf8Sequence(bytes, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// HostBytes of the text, appended to `out`; with `slashes`, as of WithSlashes(text).
void AppendHostBytes(std::string& out, std::u16string_view text, bool slashes) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = utf8::nextUtf16(text, i);
    // U+DC00..U+DCFF turn back into the raw bytes that FromHostBytes kept, so names that were not
    // UTF-8 reach the disk unchanged; other lone surrogates become U+FFFD.
    if (c >= 0xDC00 && c <= 0xDCFF)
      out.push_back(static_cast<char>(c - 0xDC00));  // a byte kept from a non-UTF-8 name
    else if (c == u'\\' && slashes)
      out.push_back('/');
    else
      utf8::appendUtf8(out, utf8::isSurrogate(c) ? 0xFFFD : c);
  }
}

}  // namespace

std::string HostBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHostBytes(out, text, false);
  return out;
}

std::u16string FromHostBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    size_t n = Utf8Sequence(bytes, i, c);
    if (n == 0) {
      // A code page 932 pair stays whole: its second byte may be "\\".
      uint8_t b = static_cast<uint8_t>(bytes[i]);
      // Each byte that cannot be decoded maps to U+DC00 + byte. For example, 0x95 0x5C becomes
      // U+DC95 U+DC5C rather than a lead byte followed by a separator.
      out.push_back(static_cast<char16_t>(0xDC00 + b));
      ++i;
      if (cp932::isLeadByte(b) && i < bytes.size())
        out.push_back(static_cast<char16_t>(0xDC00 + static_cast<uint8_t>(bytes[i++])));
      continue;
    }
    i += n;
    utf8::appendUtf16(out, c);
  }
  return out;
}

std::u16string EntryText(std::string_view bytes) {
  // A name is read as UTF-8 only if every byte fits; one stray byte sends the whole name through
  // code page 932.
  return IsUtf8(bytes) ? FromHostBytes(bytes) : cp932::decode(bytes);
}

std::u16string CommandLinePath(const std::string& arg) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(arg, error);
  if (error) return FromHostBytes(arg);
  return FromHostBytes(absolute.lexically_normal().native());
}

std::u16string WithSlashes(std::u16string_view text) {
  std::u16string out(text);
  std::replace(out.begin(), out.end(), u'\\', u'/');
  return out;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // Full-width Ａ..Ｚ (U+FF21..U+FF3A) fold to ａ..ｚ, which lie 0x20 higher, just as in ASCII.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    else if (c >= u'Ａ' && c <= u'Ｚ') c = static_cast<char16_t>(c + 0x20);
  }
  return out;
}

std::u16string WindowsName(std::u16string_view name) {
  if (name.empty() || IsSeparator(name.back())) return std::u16string(name);
  size_t last = name.size();
  while (last > 0 && !IsSeparator(name[last - 1])) --last;
  std::u16string_view lastName = name.substr(last);
  if (lastName == u"." || lastName == u"..") return std::u16string(name);
  size_t end = name.find_last_not_of(u" .");
  // end < last means the blanks and dots run back past the start of the last name. In "a\\. ." end
  // is 1 and last is 2, so the result is empty; "foo. ." keeps "foo".
  if (end == std::u16string_view::npos || end < last) return {};
  return std::u16string(name.substr(0, end + 1));
}

void Resolver::SetStartFolder(std::string folder) {
  startFolder_ = std::move(folder);
  // Cached names found in the game's folder were found under the old start folder.
  found_.clear();
}

Resolver::Found Resolver::ForReading(std::u16string_view written) {
  std::u16string name = WindowsName(written);
  if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return {"", false};
  bool inGame = InGameFolder(name);
  Lookup game = Find(name, inGame);
  // A saved copy is looked for even when the game's own file is missing, using the path as far as
  // it matched.
  if (auto copy = SavedCopy(game.found.host)) return {*copy, true};
  if (game.found.found || !inGame) return std::move(game.found);
  // Not in the game's folder: the current folder's, for names given relative to it.
  Lookup here = Find(name, false);
  if (here.found.found) {
    if (auto copy = SavedCopy(here.found.host)) return {*copy, true};
    return here.found;
  }
  // When neither lookup finds the name, the one that matched more components is returned, so
  // opening it fails as the deeper path would; a tie keeps the game's folder.
  return here.matched > game.matched ? here.found : game.found;
}

std::optional<std::string> Resolver::ForWriting(std::u16string_view written) {
  // Set before the call, because every empty result from Place is reported as ENOENT unless
  // InSaveFolderOrRefused changes it.
  writeError_ = ENOENT;
  std::optional<std::string> host = Place(WindowsName(written));
  if (!host) return host;
  std::string relative = GameRelative(save_, *host);
  if (auto copy = SavedCopy(*host)) {
    if (InSaveFolder(save_, *copy)) return *copy;
    // Written anew in the save folder, which reads look in first; a copy reached
    // through a link that leads out of it is refused there.
    return InSaveFolderOrRefused(relative);
  }
  // When there is no path relative to the game, or WriteRedirected says no, the write goes to host
  // itself.
  if (relative.empty() || !WriteRedirected(save_, *host)) return host;
  return InSaveFolderOrRefused(relative);
}

// The game's folder is never written in the save folder's place: when that cannot
// be used, the write is refused as the game's own folder would refuse it.
std::optional<std::string> Resolver::InSaveFolderOrRefused(const std::string& relative) {
  std::optional<std::string> place = SavePlace(save_, relative);
  if (!place) writeError_ = EACCES;
  return place;
}

void Resolver::SetGame(const std::string& startScript) {
  copies_.clear();
  // A restart with the same script and the same chosen folder reuses the folders prepared before,
  // instead of preparing them again.
  if (!startScript.empty() && startScript == preparedGame_ && save_.chosen == prepared_.chosen) {
    save_ = prepared_;
    return;
  }
  PrepareSaveFolder(save_, startScript);
  if (startScript.empty()) return;
  preparedGame_ = startScript;
  prepared_ = save_;
}

void Resolver::ForgetFound() {
  listings_.clear();
  found_.clear();
  copies_.clear();
}

// Remembered, as files appear in the save folder only through this program (Created).
std::optional<std::string> Resolver::SavedCopy(const std::string& host) {
  if (save_.gameFolder.empty()) return std::nullopt;
  auto it = copies_.find(host);
  // A remembered copy that has disappeared is looked up again. A remembered absence is trusted,
  // because Created clears this cache whenever the program makes a file.
  if (it == copies_.end() || (!it->second.empty() && !Exists(it->second))) {
    if (copies_.size() >= kMaxCachedNames) copies_.clear();
    it = copies_.insert_or_assign(host, LookForCopy(host)).first;
  }
  if (it->second.empty()) return std::nullopt;
  return it->second;
}

std::string Resolver::LookForCopy(const std::string& host) {
  // With no former folders and no save folder on disk, there is nowhere a copy could be.
  if (save_.former.empty() && !Exists(save_.folder)) return {};  // no folder to hold one
  std::string relative = GameRelative(save_, host);
  if (relative.empty()) return {};
  Name split = Split(FromHostBytes(relative));
  Found copy = Walk(save_.folder, split.parts, false, split.parts.size());
  // Former folders are tried in order, only until an existing copy is found.
  for (size_t i = 0; !(copy.found && Exists(copy.host)) && i < save_.former.size(); ++i)
    copy = Walk(save_.former[i], split.parts, false, split.parts.size());
  return copy.found && Exists(copy.host) ? copy.host : std::string();
}

bool Resolver::InGameFolder(std::u16string_view name) const {
  // Applies to relative names only, and only when there is a start folder; callers pass a
  // non-empty name.
  return !startFolder_.empty() && !IsSeparator(name.front());
}

Resolver::Lookup Resolver::Find(std::u16string_view name, bool inGame) {
  std::u16string key;
  key.reserve(name.size() + 1);
  // The prefix keeps lookups of the same name in the game's folder and in the current folder
  // apart.
  key += inGame ? u'g' : u'c';
  key += name;
  if (auto it = found_.find(key); it != found_.end()) {
    if (Exists(it->second)) return {{it->second, true}, 0};
    found_.erase(it);
  }
  // Only hits are cached, so a miss is looked up again next time.
  Lookup lookup = Look(inGame ? startFolder_ : std::string(), name);
  if (lookup.found.found) {
    if (found_.size() >= kMaxCachedNames) found_.clear();
    found_.emplace(std::move(key), lookup.found.host);
  }
  return lookup;
}

Resolver::Lookup Resolver::Look(const std::string& base, std::u16string_view name) {
  bool absolute = !name.empty() && IsSeparator(name.front());
  // The name as written, "\\" as "/", under the base folder.
  std::string literal = absolute ? std::string() : Join(base, {});
  literal.reserve(literal.size() + name.size());
  AppendHostBytes(literal, name, true);
  // The name as written wins before any case folding, and all its parts count as matched.
  if (Exists(literal)) return {{std::move(literal), true}, PartCount(name)};
  Name split = Split(name);
  if (split.parts.empty()) return {{literal, false}, 0};
  for (int attempt = 0; attempt < 2; ++attempt) {
    size_t matched = 0;
    Found found = Walk(base, split.parts, split.absolute, split.parts.size(), &matched);
    if (!found.found) return {found, matched};  // as far as it matched
    // The trailing separator stays, so a name that ends in one exists only as a folder.
    if (split.trailing) found.host += '/';
    if (Exists(found.host)) return {found, matched};
    // The walk matched listed entries that no longer exist, so every listing is dropped and the
    // walk is tried once more.
    listings_.clear();  // an entry went away since it was listed
  }
  return {{literal, false}, 0};
}

std::optional<std::string> Resolver::Place(std::u16string_view name) {
  if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  bool inGame = InGameFolder(name);
  Lookup existing = Find(name, inGame);
  if (existing.found.found) return existing.found.host;
  Name split = Split(name);
  if (split.parts.empty()) return existing.found.host;
  const std::u16string& entry = split.parts.back();
  // ':' is refused only in the new entry's name; folder components must match entries that already
  // exist.
  if (entry.find(u':') != std::u16string::npos) return std::nullopt;
  size_t folders = split.parts.size() - 1;
  Found folder = Walk(inGame ? startFolder_ : std::string(), split.parts, split.absolute, folders);
  if (!folder.found && inGame) {
    // A folder the game's lacks: the current folder's, for names given relative to it.
    Lookup here = Find(name, false);
    if (here.found.found) return here.found.host;
    folder = Walk("", split.parts, false, folders);
  }
  if (!folder.found) return std::nullopt;
  std::string host = Join(folder.host, HostBytes(entry));
  if (split.trailing) host += '/';
  return host;
}

void Resolver::Created(const std::string& host) {
  found_.clear();
  copies_.clear();
  // The search starts at the second-last byte, which skips a trailing '/'. "a/b/" forgets "a",
  // "/x" forgets "/", and "file" forgets the current folder.
  size_t slash = host.find_last_of('/', host.size() > 1 ? host.size() - 2 : 0);
  if (slash == std::string::npos) Forget("");
  else Forget(slash == 0 ? "/" : host.substr(0, slash));
}

Resolver::Found Resolver::Walk(const std::string& base, const std::vector<std::u16string>& parts,
                               bool absolute, size_t count, size_t* matched) {
  std::string folder = absolute ? "/" : base;
  for (size_t i = 0; i < count; ++i) {
    if (matched) *matched = i;
    const std::u16string& part = parts[i];
    std::optional<std::string> entry;
    // "." and ".." are passed through as written and are never matched against a listing.
    if (part == u"." || part == u"..") entry = HostBytes(part);
    else entry = Match(folder, part);
    if (!entry) {
      // On a miss, the remaining parts are appended as written, so host names the path as far as
      // it matched.
      for (; i < count; ++i) folder = Join(folder, HostBytes(parts[i]));
      return {folder, false};
    }
    folder = Join(folder, *entry);
  }
  if (matched) *matched = count;
  return {folder, true};
}

std::optional<std::string> Resolver::Match(const std::string& folder, const std::u16string& part) {
  std::string spelled = HostBytes(part);
  std::u16string folded = FoldCase(part);
  // A folder not yet cached is listed fresh once; a cached folder is listed again only after a
  // miss.
  bool fresh = !listings_.count(Key(folder));
  for (;;) {
    const Listing& listing = ListingOf(folder, fresh);
    if (std::binary_search(listing.names.begin(), listing.names.end(), spelled)) return spelled;
    // Of the names that fold alike, the first in byte order.
    auto it = std::lower_bound(listing.folded.begin(), listing.folded.end(), std::make_pair(folded, size_t{0}));
    if (it != listing.folded.end() && it->first == folded) return listing.names[it->second];
    if (fresh) return std::nullopt;
    fresh = true;  // a miss lists the folder again
  }
}

const Resolver::Listing& Resolver::ListingOf(const std::string& folder, bool fresh) {
  std::string key = Key(folder);
  auto it = listings_.find(key);
  if (it != listings_.end() && !fresh) return it->second;
  std::vector<std::string> names;
  if (DIR* dir = opendir(key.c_str())) {
    while (const dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(std::move(n));
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  // An unchanged listing keeps its folded index, so every name is not folded again.
  if (it != listings_.end() && it->second.names == names) return it->second;  // nothing changed
  if (it == listings_.end() && listings_.size() >= kMaxCachedFolders) listings_.clear();
  Listing& listing = listings_[key];
  listing = Listing{};
  listing.names = std::move(names);
  listing.folded.reserve(listing.names.size());
  // Names are decoded with EntryText before folding, so a code page 932 entry matches by its
  // characters.
  for (size_t i = 0; i < listing.names.size(); ++i) listing.folded.emplace_back(FoldCase(EntryText(listing.names[i])), i);
  std::sort(listing.folded.begin(), listing.folded.end());
  return listing;
}

void Resolver::Forget(const std::string& folder) { listings_.erase(Key(folder)); }

}  // namespace paths
