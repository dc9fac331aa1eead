#include "export_web.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cp932.h"
#include "paths.h"

namespace webexport {

namespace {

namespace fs = std::filesystem;

const char kUsage[] = "usage: quorel --export-web GAME_FOLDER OUT_FOLDER\n";

std::string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

bool HasPlayer(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "index.html", ec) && fs::is_regular_file(folder / "quorel.wasm", ec);
}

std::string JsonString(const std::string& utf8) {
  std::string s = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') s += '\\', s += static_cast<char>(c);
    else if (c < 0x20) { char b[8]; std::snprintf(b, sizeof b, "\\u%04x", c); s += b; }
    else s += static_cast<char>(c);
  }
  return s + "\"";
}

// The entry's name as the page asks for it: UTF-8, code page 932 names decoded.
std::string WebName(const fs::path& relative) {
  std::string name;
  for (const fs::path& part : relative) {
    if (!name.empty()) name += '/';
    name += cp932::toUtf8(paths::EntryText(part.string()));
  }
  return name;
}

bool StartScriptIn(const fs::path& game) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(game, ec))
    if (entry.is_regular_file(ec) && paths::FoldCase(paths::EntryText(entry.path().filename().string())) == u"start.qrx")
      return true;
  return false;
}

// The page names the game it plays: the exported site's own.
bool NameTheGame(const fs::path& page) {
  std::ifstream in(page, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string html = text.str();
  size_t body = html.find("<body>");
  if (body == std::string::npos) return false;
  html.replace(body, 6, "<body data-game=\"game/\">");
  std::ofstream out(page, std::ios::binary | std::ios::trunc);
  out << html;
  return static_cast<bool>(out);
}

}  // namespace

std::string PlayerFolder() {
  fs::path installed = fs::path(ProgramFolder()) / ".." / "share" / "quorel" / "web";
  if (HasPlayer(installed)) return fs::weakly_canonical(installed).string();
#ifdef QUOREL_WEB_PLAYER_BUILD
  if (HasPlayer(QUOREL_WEB_PLAYER_BUILD)) return QUOREL_WEB_PLAYER_BUILD;
#endif
  return {};
}

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.size() != 2) {
    std::fputs(kUsage, err);
    return 2;
  }
  fs::path game = args[0], site = args[1];
  std::error_code ec;
  if (!fs::is_directory(game, ec)) {
    std::fprintf(err, "quorel: %s is not a folder\n", args[0].c_str());
    return 1;
  }
  if (!StartScriptIn(game)) {
    std::fprintf(err, "quorel: %s holds no start.qrx\n", args[0].c_str());
    return 1;
  }
  std::string player = PlayerFolder();
  if (player.empty()) {
    std::fputs("quorel: the web player is not installed (build it with make web)\n", err);
    return 1;
  }
  fs::create_directories(site, ec);
  fs::copy(player, site, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec || !NameTheGame(site / "index.html")) {
    std::fprintf(err, "quorel: cannot write the player into %s: %s\n", args[1].c_str(), ec.message().c_str());
    return 1;
  }
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(game, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = WebName(fs::relative(it->path(), game));
    fs::path target = site / "game" / fs::u8path(name);
    fs::create_directories(target.parent_path(), ec);
    if (!ec) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
    if (ec) break;
    names.push_back(name);
  }
  if (ec) {
    std::fprintf(err, "quorel: cannot copy the game into %s: %s\n", args[1].c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());
  std::ofstream list(site / "game" / "files.json", std::ios::binary | std::ios::trunc);
  list << "[";
  for (size_t i = 0; i < names.size(); ++i) list << (i ? ",\n " : "") << JsonString(names[i]);
  list << "]\n";
  if (!list) {
    std::fprintf(err, "quorel: cannot write %s/game/files.json\n", args[1].c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", (site / "index.html").string().c_str());
  return 0;
}

}  // namespace webexport
