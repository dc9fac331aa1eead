#include "input/save_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace quorel {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxNameBytes = 200;
constexpr size_t kCutNameBytes = 180;

bool KeptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c >= 0x80;
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string Hex(uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(digits, '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 15];
  return out;
}

// Cuts a name at a byte that starts a character of it: not inside %XX or a UTF-8 sequence.
std::string CutName(const std::string& name, const std::string& whole) {
  size_t cut = kCutNameBytes;
  while (cut > 0 && ((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80 ||
                     (cut >= 1 && name[cut - 1] == '%') || (cut >= 2 && name[cut - 2] == '%')))
    --cut;
  return name.substr(0, cut) + "~" + Hex(Fnv1a(whole), 16);
}

fs::path Absolute(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(name), error);
  return (error ? fs::path(name) : path).lexically_normal();
}

// The path of `name` below the game's folder, or the empty path when it lies elsewhere.
fs::path InsideGame(const SaveFolder& save, const std::string& name) {
  if (save.gameFolder.empty() || save.folder.empty() || name.empty()) return {};
  fs::path relative = Absolute(name).lexically_relative(save.gameFolder);
  if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
  return relative;
}

bool DeniedError() { return errno == EACCES || errno == EPERM || errno == EROFS; }

// The write would be refused: the file, or the folder of a new file, is not writable.
bool CannotWrite(const std::string& name) {
  if (access(name.c_str(), F_OK) == 0) return access(name.c_str(), W_OK) != 0 && DeniedError();
  std::string parent = fs::path(name).parent_path().string();
  if (parent.empty()) parent = ".";
  return access(parent.c_str(), W_OK) != 0 && DeniedError();
}

bool Within(const fs::path& path, const fs::path& folder) {
  fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Makes the folders that `target` needs inside the save folder; the reason when that
// fails or when they would lead out of it (through a link), else the empty text.
std::string MakeFoldersFor(const SaveFolder& save, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  fs::path root, parent;
  if (!error) root = fs::canonical(save.folder, error);
  if (!error) parent = fs::canonical(target.parent_path(), error);
  if (error) return error.message();
  return Within(parent, root) ? "" : "it leads out of " + save.folder;
}

bool NamesFolder(const std::string& name) {
  struct stat st;
  return name.back() == '/' || (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

bool Exists(const fs::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

}  // namespace

std::string SaveFolderName(const std::string& startScript) {
  std::string name;
  for (size_t i = 0; i < startScript.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(startScript[i]);
    if (c == '/') {
      if (i > 0) name += '-';
    } else if (KeptAsIs(c)) {
      name += static_cast<char>(c);
    } else {
      name += '%' + Hex(c, 2);
    }
  }
  return name.size() > kMaxNameBytes ? CutName(name, startScript) : name;
}

std::string SaveFolderRoot() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base = data && *data == '/' ? data : HomeFolder() + "/.local/share";
  return (fs::path(base) / "quorel").string();
}

void PrepareSaveFolder(SaveFolder& save, const std::string& startScript) {
  fs::path script = Absolute(startScript);
  save.gameFolder = script.parent_path().string();
  save.folder = !save.chosen.empty()
                    ? Absolute(save.chosen).string()
                    : (fs::path(SaveFolderRoot()) / SaveFolderName(script.string())).string();
}

// A file once written to the save folder stays there, so that reads and writes agree.
std::string WriteTarget(const SaveFolder& save, const std::string& name) {
  fs::path relative = InsideGame(save, name);
  if (relative.empty() || NamesFolder(name)) return name;
  fs::path target = fs::path(save.folder) / relative;
  if (save.chosen.empty() && !Exists(target) && !CannotWrite(name)) return name;
  std::string failure = MakeFoldersFor(save, target);
  if (!failure.empty()) {
    std::cerr << "quorel: cannot use the save folder " << target.parent_path().string() << ": "
              << failure << "\n";
    return name;
  }
  return target.string();
}

std::string ReadSource(const SaveFolder& save, const std::string& name) {
  fs::path relative = InsideGame(save, name);
  if (relative.empty()) return name;
  fs::path copy = fs::path(save.folder) / relative;
  return Exists(copy) ? copy.string() : name;
}

}  // namespace quorel
