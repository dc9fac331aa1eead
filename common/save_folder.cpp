/*
 * Maps a game's folder to a save folder of its own under the data root and decides which writes go
 * there. PrepareSaveFolder fills a SaveFolder once per start script: the game folder, the save
 * folder (the chosen one, or the root plus an escaped name) and the folders under former names,
 * renaming one of them into place when the save folder is missing. GameRelative, WriteRedirected,
 * SavePlace and the InSaveFolder and InFormerFolder checks then read that struct, so
 * PrepareSaveFolder must run first.
 */
#include "save_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace paths {

namespace {

namespace fs = std::filesystem;

// A cut name has at most 180 + 1 + 16 = 197 bytes, so it stays under kMaxNameBytes and is never
// cut again.
constexpr size_t kMaxNameBytes = 200;
constexpr size_t kCutNameBytes = 180;

// The bytes '-', '%' and '~' are not kept, so in a name they can only come from the escaping; this
// is what keeps two paths from sharing a name. Non-ASCII bytes pass through unescaped.
bool KeptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c >= 0x80;
}

// The 64-bit FNV-1a hash of the whole uncut path, so two long paths that share their first 180
// bytes still end differently (barring a collision).
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Writes the low `digits` hex digits, upper case and most significant first, and drops higher
// bits: Hex(0x2F, 2) and Hex(0x12F, 2) both give "2F".
std::string Hex(uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(digits, '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 15];
  return out;
}

// Cuts a name at a byte that starts a character of it: not inside %XX or a UTF-8 sequence.
std::string CutName(const std::string& name, const std::string& whole) {
  // The caller has more than 200 bytes, so name[180] exists. Steps back while the byte at the cut
  // is a UTF-8 continuation byte or lies one or two bytes after a '%'. Example: with "%2F" at
  // bytes 179 to 181, cut 180 follows the '%' and moves to 179, so the cut falls before the '%'.
  size_t cut = kCutNameBytes;
  while (cut > 0 && ((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80 ||
                     name[cut - 1] == '%' || (cut >= 2 && name[cut - 2] == '%')))
    --cut;
  return name.substr(0, cut) + "~" + Hex(Fnv1a(whole), 16);
}

// Resolves against the current folder and normalizes without following links; when the current
// folder cannot be found, the name is only normalized.
fs::path Absolute(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(name), error);
  return (error ? fs::path(name) : path).lexically_normal();
}

// A lexical test: the folder itself (relative ".") counts as within it. An empty relative path
// means the two cannot be related, such as one absolute and one relative.
bool Within(const fs::path& path, const fs::path& folder) {
  fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Only permission and read-only failures count as a write the player cannot make; a missing file
// or any other error redirects nothing.
bool DeniedError() { return errno == EACCES || errno == EPERM || errno == EROFS; }

// A HOME that is unset, empty or relative gives way to the password entry, and "/" is the last
// resort.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

// The path with each "/" but a leading one as "-", other bytes escaped (save_folder.h).
std::string EscapedPath(const std::string& path) {
  std::string name;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // The leading "/" is dropped, so "/games/x/" gives "games-x-".
    if (c == '/') {
      if (i > 0) name += '-';
    } else if (KeptAsIs(c)) {
      name += static_cast<char>(c);
    } else {
      // Example: a space gives "%20" and a '-' gives "%2D", so "/a-b/" gives "a%2Db-" while
      // "/a/b/" gives "a-b-".
      name += '%' + Hex(c, 2);
    }
  }
  return name.size() > kMaxNameBytes ? CutName(name, path) : name;
}

// Existing folders of the root named after a start script in `gameFolder`: the former
// name of `startScript`, and any other whose rest after the game's name holds no "-"
// (a file of that folder) and no "~" (a cut name, which cannot be told apart).
std::vector<std::string> FormerFolders(const fs::path& root, const std::string& gameFolder,
                                       const std::string& startScript) {
  // `prefix` ends in "-", so the former name of a script lying directly in the game folder is
  // `prefix` plus that script's escaped file name.
  std::string prefix = SaveFolderName(gameFolder), own = FormerSaveFolderName(startScript);
  std::vector<std::string> found;
  std::error_code error;
  // A listing error, such as a root that does not exist yet, ends the loop with what was found so
  // far.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Example: for the game folder /g the prefix is "g-". "g-start.txt" matches, while
    // "g-sub-x.txt" (a script in a subfolder) and a name with "~" do not; the size test leaves out
    // "g-" itself.
    bool ours = name == own || (name.size() > prefix.size() && name.starts_with(prefix) &&
                                name.find_first_of("-~", prefix.size()) == std::string::npos);
    std::error_code notFolder;
    if (ours && it->is_directory(notFolder)) found.push_back(it->path().string());
  }
  // The order does not depend on the listing order, which is what makes "first in name order" well
  // defined.
  std::sort(found.begin(), found.end());
  return found;
}

// A former folder becomes the game's folder when that does not exist yet.
void MoveFormerFolder(SaveFolder& save, const std::string& own) {
  std::error_code error;
  // Nothing moves when the game's folder exists or its existence cannot be checked, so a folder
  // already in use is never replaced.
  if (save.former.empty() || fs::exists(save.folder, error) || error) return;
  auto first = std::find(save.former.begin(), save.former.end(), own);
  if (first == save.former.end()) first = save.former.begin();
  fs::rename(*first, save.folder, error);
  // After a failed rename the folder stays in `former` and is still read; after a successful one
  // it is the save folder and leaves the list.
  if (!error) save.former.erase(first);
}

// Links in both the folder and host's parent are resolved before the lexical test, so a link
// inside the folder that leads out fails. Either path not existing also gives false.
bool InFolder(const std::string& folder, const std::string& host) {
  std::error_code error;
  fs::path root = fs::canonical(folder, error);
  fs::path parent = error ? fs::path() : fs::canonical(fs::path(host).parent_path(), error);
  return !error && Within(parent, root);
}

}  // namespace

std::string SaveFolderName(const std::string& gameFolder) {
  // The "/" added at the end makes the name end in "-": "/home/p/game" gives "home-p-game-".
  std::string name = EscapedPath(gameFolder.ends_with('/') ? gameFolder : gameFolder + "/");
  return name.empty() ? "-" : name;  // the root folder
}

std::string FormerSaveFolderName(const std::string& startScript) { return EscapedPath(startScript); }

std::string SaveFolderRoot() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base = data && *data == '/' ? data : HomeFolder() + "/.local/share";
  return (fs::path(base) / "quorel").string();
}

void PrepareSaveFolder(SaveFolder& save, const std::string& startScript) {
  // Cleared first, so an empty start script leaves nothing behind from an earlier call.
  save.gameFolder.clear();
  save.folder.clear();
  save.former.clear();
  if (startScript.empty()) return;
  fs::path script = Absolute(startScript);
  save.gameFolder = script.parent_path().string();
  // A chosen folder is used as given, made absolute, and no former folders are searched or moved.
  if (!save.chosen.empty()) {
    save.folder = Absolute(save.chosen).string();
    return;
  }
  fs::path root = SaveFolderRoot();
  save.folder = (root / SaveFolderName(save.gameFolder)).string();
  save.former = FormerFolders(root, save.gameFolder, script.string());
  MoveFormerFolder(save, (root / FormerSaveFolderName(script.string())).string());
}

std::string GameRelative(const SaveFolder& save, const std::string& host) {
  // A trailing "/" names a folder, which has no file path here.
  if (save.gameFolder.empty() || host.empty() || host.back() == '/') return {};
  fs::path relative = Absolute(host).lexically_relative(save.gameFolder);
  // Example: for the game /g, the host /g/a/../b.txt gives "b.txt", while /h/c gives "../h/c" and
  // so nothing.
  if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
  return relative.string();
}

bool WriteRedirected(const SaveFolder& save, const std::string& host) {
  struct stat st;
  // An existing folder is never redirected; every other write is redirected once a folder has been
  // chosen.
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  if (!save.chosen.empty()) return true;
  // A file is replaced by a new one made beside it: its folder must be writable too.
  if (access(host.c_str(), F_OK) == 0 && access(host.c_str(), W_OK) != 0 && DeniedError()) return true;
  // An empty parent (a bare name) stands for the current folder.
  std::string parent = fs::path(host).parent_path().string();
  return access(parent.empty() ? "." : parent.c_str(), W_OK) != 0 && DeniedError();
}

bool InSaveFolder(const SaveFolder& save, const std::string& host) { return InFolder(save.folder, host); }

bool InFormerFolder(const SaveFolder& save, const std::string& host) {
  return std::any_of(save.former.begin(), save.former.end(),
                     [&](const std::string& folder) { return InFolder(folder, host); });
}

std::optional<std::string> SavePlace(const SaveFolder& save, const std::string& relative) {
  fs::path target = fs::path(save.folder) / relative;
  std::error_code error;
  // The folders are made before the test because InSaveFolder resolves the parent with canonical,
  // which fails on a path that does not exist.
  fs::create_directories(target.parent_path(), error);
  // Example: the relative path "../x" leads to the root's parent, so the failure names the save
  // folder and nothing is returned.
  std::string failure = error                                   ? error.message()
                        : InSaveFolder(save, target.string()) ? ""
                                                                : "it leads out of " + save.folder;
  if (failure.empty()) return target.string();
  std::cerr << "quorel: cannot use the save folder " << target.parent_path().string() << ": " << failure
            << "\n";
  return std::nullopt;
}

}  // namespace paths
