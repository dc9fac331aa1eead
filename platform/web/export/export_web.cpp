/*
 * Builds a static web site that plays a game folder in the browser. The installed web player is
 * copied in, and its index.html is marked with the game's start script, save key and keys. The
 * game's files go under game/, with files.json listing them. Run parses the arguments, then
 * WriteSite builds the site straight into OUT, or with --zip into a staging folder OUT.site that
 * ZipSite packs and that is then removed. Files the game cannot need are skipped and reported, the
 * fonts may be refitted to the game's characters, and offline.json plus a version stamp in sw.js
 * let the service worker cache the site.
 */
#include "export_web.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "cp932.h"
#include "paths.h"
#include "scriptformat.h"
#include "utf8.h"

namespace webexport {

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: quorel --export-web [--zip] [--keys KEYS] [--title TITLE] [--save-key KEY] GAME_FOLDER OUT\n";
// Game sites that take a zip of an HTML5 game take at most this many files.
constexpr size_t kZipFileLimit = 1000;

struct Request {
  bool zip = false;
  std::string keys, title, saveKey;
  fs::path game, out;
};

std::optional<Request> Parse(const std::vector<std::string>& args) {
  Request r;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Picks the field that a value-taking option fills. Such an option given last, or any other
    // word starting with "--", makes the whole command line invalid; for example "--title X g o"
    // gives the title X, the game g and the output o.
    std::string* value = a == "--keys" ? &r.keys : a == "--title" ? &r.title : a == "--save-key" ? &r.saveKey : nullptr;
    if (a == "--zip") r.zip = true;
    else if (value && i + 1 < args.size()) *value = args[++i];
    else if (value || a.rfind("--", 0) == 0) return std::nullopt;
    else rest.push_back(a);
  }
  // Exactly two plain arguments are required: the game folder, then the output.
  if (rest.size() != 2) return std::nullopt;
  r.game = rest[0];
  r.out = rest[1];
  return r;
}

std::string ProgramFolder() {
  std::error_code ec;
  // If the running program's path cannot be read, the result is empty and PlayerFolder's installed
  // path becomes relative to the current folder.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

bool HasPlayer(const fs::path& folder) {
  std::error_code ec;
  // A folder counts as a player only when both the page and the engine module are in it.
  return fs::is_regular_file(folder / "index.html", ec) && fs::is_regular_file(folder / "quorel.wasm", ec);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // False when opening or writing failed.
  return static_cast<bool>(out);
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

// Escapes enough for a double-quoted attribute value or for element text; single quotes and '>'
// are left as they are.
std::string HtmlAttribute(const std::string& utf8) {
  std::string s;
  for (char c : utf8) {
    if (c == '"') s += "&quot;";
    else if (c == '&') s += "&amp;";
    else if (c == '<') s += "&lt;";
    else s += c;
  }
  return s;
}

std::string JsonList(const std::vector<std::string>& names) {
  std::string s = "[";
  // Entries after the first each start a new line, so {"a","b"} gives ["a",\n "b"].
  for (size_t i = 0; i < names.size(); ++i) s += (i ? ",\n " : "") + JsonString(names[i]);
  return s + "]\n";
}

// The entry's name as the page asks for it: UTF-8, code page 932 names decoded.
std::string WebName(const fs::path& relative) {
  std::string name;
  for (const fs::path& part : relative) {
    if (!name.empty()) name += '/';
    // Each path component is converted on its own and the parts are joined with '/', whatever the
    // host's separator.
    name += cp932::toUtf8(paths::EntryText(part.string()));
  }
  return name;
}

// The start script's name in the folder: start.qrx, else start.qrs, in any letter case.
std::optional<std::string> StartScriptIn(const fs::path& game) {
  std::error_code ec;
  // found[0] gathers the .qrx spellings and found[1] the .qrs ones, so any .qrx wins. Within one
  // kind, sorting picks the same name on every run when several case variants exist.
  std::vector<std::string> found[2];
  // A folder that cannot be read gives an empty loop and so no start script.
  for (const auto& entry : fs::directory_iterator(game, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::u16string name = paths::FoldCase(paths::EntryText(entry.path().filename().string()));
    if (name == u"start.qrx") found[0].push_back(entry.path().filename().string());
    if (name == u"start.qrs") found[1].push_back(entry.path().filename().string());
  }
  for (auto& names : found) {
    std::sort(names.begin(), names.end());
    if (!names.empty()) return names.front();
  }
  return std::nullopt;
}

bool StartsWith(const std::array<unsigned char, 4>& head, std::initializer_list<unsigned char> magic) {
  return std::equal(magic.begin(), magic.end(), head.begin());
}

// Why the game does not need the file or folder, or nothing when it may.
std::optional<std::string> LeftOutWhy(const fs::directory_entry& entry) {
  static const std::set<std::string> kBuildNames = {
      "cmakelists.txt", "cmakecache.txt", "cmakefiles", "makefile", "build.ninja", "compile_commands.json",
      "node_modules", "__pycache__", "thumbs.db", "desktop.ini"};
  static const std::set<std::string> kBuildExtensions = {".o", ".obj", ".a", ".lib", ".pdb", ".ilk", ".cmake",
                                                         ".ninja", ".bak", ".tmp", ".swp"};
  static const std::set<std::string> kProgramExtensions = {".exe", ".dll", ".so", ".dylib", ".com", ".bat",
                                                           ".cmd", ".sh", ".msi", ".scr"};
  std::string name = entry.path().filename().string();
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string extension = entry.path().extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  // Names starting with a dot are left out first, whether files or folders.
  if (name[0] == '.') return "hidden";
  // Build names and temporary extensions apply to folders too; a name ending in ~ counts as a
  // backup.
  if (kBuildNames.count(lower) || kBuildExtensions.count(extension) || name.back() == '~') return "a build or temporary file";
  std::error_code ec;
  // Folders that pass the name checks are kept; only regular files go on to the program checks.
  if (!entry.is_regular_file(ec)) return std::nullopt;
  if (kProgramExtensions.count(extension)) return "a program";
  // Zero-filled, so a file shorter than four bytes compares its missing bytes as zero.
  std::array<unsigned char, 4> head{};
  std::ifstream in(entry.path(), std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  // The header check catches programs whose extension does not give them away.
  if (StartsWith(head, {0x7f, 'E', 'L', 'F'}) || StartsWith(head, {'M', 'Z'}) ||
      StartsWith(head, {0xcf, 0xfa, 0xed, 0xfe}) || StartsWith(head, {0xce, 0xfa, 0xed, 0xfe}) ||
      StartsWith(head, {0xca, 0xfe, 0xba, 0xbe}))
    return "a program";
  return std::nullopt;
}

// The game's files as [web name, file], and its folders as names ending in "/"
// (a folder may be there only to be written in); those left out named on `out`. The
// site itself is left out when it lies inside the game.
std::vector<std::pair<std::string, fs::path>> GameFiles(const fs::path& game, const fs::path& site, std::FILE* out,
                                                        std::error_code& ec) {
  std::vector<std::pair<std::string, fs::path>> files;
  // Each entry's canonical path is compared with the site's, so an output folder inside the game
  // is not copied into itself.
  fs::path siteFull = fs::weakly_canonical(site, ec);
  for (auto it = fs::recursive_directory_iterator(game, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::path relative = fs::relative(it->path(), game);
    auto why = fs::weakly_canonical(it->path(), ec) == siteFull ? std::optional<std::string>("the site itself")
                                                                 : LeftOutWhy(*it);
    if (why) {
      std::fprintf(out, "left out: %s (%s)\n", WebName(relative).c_str(), why->c_str());
      // A left-out folder's contents are neither visited nor reported.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // Folders are kept with a trailing '/' so that empty ones can be made again; other kinds of
    // entry are dropped.
    if (it->is_regular_file(ec)) files.emplace_back(WebName(relative), it->path());
    else if (it->is_directory(ec)) files.emplace_back(WebName(relative) + "/", it->path());
  }
  // Sorting by web name gives files.json the same order on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// A key of the site's own for its saves: the one an earlier export into the same
// folder made, else a new random one.
std::string SaveKeyFor(const fs::path& site) {
  // Reading a missing page gives an empty string, so a first export always makes a new key.
  std::string html = ReadAll(site / "index.html");
  const std::string marker = "data-save-key=\"";
  size_t at = html.find(marker);
  if (at != std::string::npos) {
    size_t end = html.find('"', at + marker.size());
    if (end != std::string::npos) return html.substr(at + marker.size(), end - at - marker.size());
  }
  std::random_device random;
  char key[32];
  // Two random 32-bit values written as 16 hex digits, for example site-0000002a000000ff.
  std::snprintf(key, sizeof key, "site-%08x%08x", random(), random());
  return key;
}

// The page plays the site's game: its folder, start script, save key and keys.
bool NameTheGame(const fs::path& page, const std::string& start, const std::string& saveKey, const Request& r,
                 const std::string& title) {
  std::string html = ReadAll(page);
  // The attributes go right after the "<body" tag name, so they land inside the opening tag; a
  // page without that tag cannot be marked.
  size_t body = html.find("<body");
  if (body == std::string::npos) return false;
  std::string attributes = " data-game=\"game/\" data-start=\"" + HtmlAttribute(start) + "\" data-save-key=\"" +
                           HtmlAttribute(saveKey) + "\"";
  if (!r.keys.empty()) attributes += " data-keys=\"" + HtmlAttribute(r.keys) + "\"";
  // body + 5 is just past "<body".
  html.insert(body + 5, attributes);
  // The list of the game's files comes with the page's first requests.
  size_t head = html.find("</head>");
  if (head != std::string::npos)
    html.insert(head, "<link rel=\"preload\" href=\"game/files.json\" as=\"fetch\" crossorigin>\n");
  // Only the first <title> is replaced, and only when both tags are found; the title is escaped
  // the same way as the attributes.
  size_t t = html.find("<title>"), tEnd = html.find("</title>");
  if (t != std::string::npos && tEnd != std::string::npos)
    html.replace(t + 7, tEnd - t - 7, HtmlAttribute(title));
  return WriteAll(page, html);
}

// The manifest that lets a browser install the site: the game's title and icon (the
// game's own icon.png when it has one).
bool WriteManifest(const fs::path& site, const std::string& title, bool ownIcon) {
  // Without an icon of its own, the game uses the player's icon.png at the site root.
  std::string icon = ownIcon ? "game/icon.png" : "icon.png";
  return WriteAll(site / "manifest.webmanifest",
                  "{\"name\": " + JsonString(title) + ", \"short_name\": " + JsonString(title) +
                      ",\n \"start_url\": \"./\", \"display\": \"fullscreen\", \"background_color\": \"#000000\","
                      "\n \"icons\": [{\"src\": " + JsonString(icon) + ", \"sizes\": \"any\", \"type\": \"image/png\"}]}\n");
}

// What the service worker keeps for playing offline (the full fonts come when
// a text needs them), and its version, which changes with the site's files.
bool WriteOfflineList(const fs::path& site) {
  std::vector<std::string> names;
  std::error_code ec;
  // Starting value of a running hash. Each byte of each file's name, size and modification time is
  // xored in and the value is multiplied by the constant below, so adding, resizing or touching
  // any listed file changes the version.
  uint64_t version = 1469598103934665603ull;
  for (auto it = fs::recursive_directory_iterator(site, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = fs::relative(it->path(), site).generic_string();
    // The worker and this list are not listed, and the full fonts are left to be fetched when
    // needed.
    if (name == "sw.js" || name == "offline.json" || name.rfind("fonts/full/", 0) == 0) continue;
    names.push_back(name);
    for (char c : name + std::to_string(it->file_size(ec)) + std::to_string(it->last_write_time(ec).time_since_epoch().count()))
      version = (version ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  // Sorting keeps the written list in a stable order.
  std::sort(names.begin(), names.end());
  if (ec || !WriteAll(site / "offline.json", JsonList(names))) return false;
  std::string worker = ReadAll(site / "sw.js");
  const std::string marker = "const VERSION = '";
  size_t at = worker.find(marker);
  // A worker without the marker is left unchanged; only the list is written.
  if (at == std::string::npos) return true;
  size_t end = worker.find('\'', at + marker.size());
  char stamp[24];
  // The 64-bit hash, as 16 hex digits, replaces whatever stands between the quotes.
  std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(version));
  worker.replace(at + marker.size(), end - at - marker.size(), stamp);
  return WriteAll(site / "sw.js", worker);
}

// Runs a program quietly; whether it ran and succeeded.
bool Ran(const std::vector<std::string>& args) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child's standard output and error go to /dev/null; only the exit status tells how it
    // went.
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execv(argv[0], argv.data());
    // Reached only when execv fails; 127 is the usual status for a program that could not be run.
    _exit(127);
  }
  int status = 0;
  // Waits again when a signal interrupts the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A script's or text's characters as UTF-8: enciphered scripts deciphered, UTF-8
// taken as UTF-8, anything else as code page 932.
std::string TextOf(std::string bytes) {
  // An enciphered script's body starts after the header. Its last byte is dropped, and each
  // remaining byte is xored with the stored key.
  if (scriptformat::hasMagic(bytes) && bytes.size() > scriptformat::kHeaderSize) {
    uint8_t key = scriptformat::storedKey(bytes);
    bytes = bytes.substr(scriptformat::kHeaderSize, bytes.size() - scriptformat::kHeaderSize - 1);
    for (char& c : bytes) c = static_cast<char>(c ^ key);
  }
  // Text with a UTF-8 mark, or text that is valid UTF-8, passes unchanged.
  if (utf8::startsWithMark(bytes) || utf8::looksLikeUtf8(bytes)) return bytes;
  return cp932::toUtf8(cp932::decode(bytes));
}

// The fonts' subsets made again to hold the characters of the game's scripts and
// texts too, when some lie outside the common ones (by web_fonts.py beside the
// player, when python3-fonttools is there; else the page fetches the whole font for
// those characters).
void FitFontsToGame(const fs::path& site, const std::vector<std::pair<std::string, fs::path>>& files,
                    const std::string& player, std::FILE* err) {
  // The helper script is looked for beside the player folder; without it the fonts stay as they
  // were copied.
  fs::path tool = fs::path(player).parent_path() / "web_fonts.py";
  std::error_code ec;
  if (!fs::is_regular_file(tool, ec)) return;
  std::string text;
  for (const auto& [name, file] : files) {
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only script and text files feed the character list, with the extension compared in lower
    // case.
    if (extension == ".qrs" || extension == ".qrx" || extension == ".txt") text += TextOf(ReadAll(file));
  }
  fs::path chars = site / "fonts" / "game-chars.txt";
  // The characters go into a scratch file in the site's fonts folder, which is removed after the
  // tool has run.
  if (!WriteAll(chars, text)) return;
  // A failure here only warns: the export goes on with the fonts as copied.
  if (!Ran({"/usr/bin/python3", tool.string(), "--game", chars.string(), (site / "fonts").string()}))
    std::fputs("quorel: the fonts were not fitted to the game's characters (python3-fonttools)\n", err);
  fs::remove(chars, ec);
}

// Prints the message and gives exit status 1.
int Fail(std::FILE* err, const std::string& what) {
  std::fprintf(err, "quorel: %s\n", what.c_str());
  return 1;
}

// The site's files zipped, index.html at the root, names in UTF-8.
std::optional<std::string> ZipSite(const fs::path& site, const fs::path& zip) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(site, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // A folder that could not be walked completely is reported rather than zipped in part.
  if (ec) return ec.message();
  if (files.size() > kZipFileLimit)
    return "the site has " + std::to_string(files.size()) + " files, more than game sites take (" +
           std::to_string(kZipFileLimit) + ")";
  // Sorted paths give the zip the same entry order on every run.
  std::sort(files.begin(), files.end());
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // Marks the entry names in the zip headers as UTF-8.
  archive_write_set_options(a, "zip:hdrcharset=UTF-8");
  // The zip is written to OUT.part and renamed to OUT only after every step has succeeded, so a
  // failure leaves no half-written zip under the final name.
  fs::path partial = zip;
  partial += ".part";
  std::optional<std::string> problem;
  if (archive_write_open_filename(a, partial.c_str()) != ARCHIVE_OK) problem = archive_error_string(a);
  for (size_t i = 0; !problem && i < files.size(); ++i) {
    std::string bytes = ReadAll(files[i]);
    archive_entry* entry = archive_entry_new();
    // Entry names are relative paths with '/' separators, which puts index.html at the zip's root.
    archive_entry_set_pathname_utf8(entry, fs::relative(files[i], site).generic_string().c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    if (archive_write_header(a, entry) != ARCHIVE_OK ||
        archive_write_data(a, bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
      problem = archive_error_string(a);
    archive_entry_free(entry);
  }
  // Closing flushes the archive, so its error counts too, but a problem found earlier is kept.
  if (archive_write_close(a) != ARCHIVE_OK && !problem) problem = archive_error_string(a);
  archive_write_free(a);
  if (!problem) fs::rename(partial, zip, ec);
  if (ec) problem = ec.message();
  // After any problem, including a failed rename, the partial file is removed.
  if (problem) fs::remove(partial, ec);
  return problem;
}

// Writes the site into `site`; the exit status.
int WriteSite(const Request& r, const fs::path& site, std::FILE* out, std::FILE* err) {
  std::error_code ec;
  // Checked before anything is written, so a folder with no start script leaves the output
  // untouched.
  auto start = StartScriptIn(r.game);
  if (!start) return Fail(err, r.game.string() + " holds no start script (start.qrx or start.qrs)");
  std::string player = PlayerFolder();
  if (player.empty()) return Fail(err, "the web player is not installed (build it with make web)");
  // An explicit --save-key wins; otherwise the key from an earlier export into this site is
  // reused.
  std::string saveKey = r.saveKey.empty() ? SaveKeyFor(site) : r.saveKey;
  // The game is listed before anything is written, so a failed read leaves the site as it was.
  auto files = GameFiles(r.game, site, out, ec);
  if (ec) return Fail(err, "cannot read " + r.game.string() + ": " + ec.message());
  fs::create_directories(site, ec);
  // The old game/ folder is removed so that files deleted from the game do not linger; the rest of
  // the site is overwritten by the player copy.
  fs::remove_all(site / "game", ec);
  fs::copy(player, site, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  // The studio is installed with the player; a game's site has no use for it.
  if (!ec && fs::remove(site / "studio.html", ec) && !ec) fs::remove_all(site / "studio", ec);
  // The build's mark of a copied player is no file of the site.
  if (!ec) fs::remove(site / ".copied", ec);
  fs::path folder = fs::absolute(r.game).lexically_normal();
  // A game path ending in '/' has an empty filename, so its parent gives the folder's name; for
  // example games/Foo/ gives the title Foo.
  if (folder.filename().empty()) folder = folder.parent_path();
  std::string title = r.title.empty() ? WebName(folder.filename()) : r.title;
  if (title.empty()) title = "quorel";
  // Only an icon.png at the game's root counts.
  bool ownIcon = std::any_of(files.begin(), files.end(), [](const auto& f) { return f.first == "icon.png"; });
  // Fitted after the player copy, which brings in the fonts folder the tool writes into.
  if (!ec) FitFontsToGame(site, files, player, err);
  // An error left from the copy steps above stops the export here, before the page is edited.
  if (ec || !NameTheGame(site / "index.html", WebName(*start), saveKey, r, title) ||
      !WriteManifest(site, title, ownIcon))
    return Fail(err, "cannot write the player into " + site.string() + (ec ? ": " + ec.message() : ""));
  std::vector<std::string> names;
  for (const auto& [name, file] : files) {
    fs::path target = site / "game" / fs::u8path(name);
    fs::create_directories(target.parent_path(), ec);
    // A folder entry only creates its directory; a file overwrites any earlier copy.
    if (!ec && name.back() != '/') fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(err, "cannot copy the game into " + site.string() + ": " + ec.message());
    // Every kept entry goes into files.json, folders included.
    names.push_back(name);
  }
  // offline.json is written last, so its list and the worker's version cover every file the site
  // now holds.
  if (!WriteAll(site / "game" / "files.json", JsonList(names)) || !WriteOfflineList(site))
    return Fail(err, "cannot write the file lists into " + site.string());
  std::fprintf(out, "saves key: %s\n", saveKey.c_str());
  return 0;
}

}  // namespace

std::string PlayerFolder() {
  // Looks for the player in share/quorel/web, under the parent of the program's own folder.
  fs::path installed = fs::path(ProgramFolder()) / ".." / "share" / "quorel" / "web";
  if (HasPlayer(installed)) return fs::weakly_canonical(installed).string();
#ifdef QUOREL_WEB_PLAYER_BUILD
  // The build's player folder, when compiled in, is the fallback.
  if (HasPlayer(QUOREL_WEB_PLAYER_BUILD)) return QUOREL_WEB_PLAYER_BUILD;
#endif
  // Empty means no player was found.
  return {};
}

int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  auto request = Parse(args);
  if (!request) {
    std::fputs(kUsage, err);
    // Status 2 means bad usage; other failures give 1.
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(request->game, ec)) return Fail(err, request->game.string() + " is not a folder");
  if (!request->zip) {
    int status = WriteSite(*request, request->out, out, err);
    // On success, prints the path of the page to open.
    if (status == 0) std::fprintf(out, "%s\n", (request->out / "index.html").string().c_str());
    return status;
  }
  fs::path site = request->out;
  site += ".site";
  // A staging folder left from an earlier run is cleared first. The site therefore has no earlier
  // page, and without --save-key each zip gets a new save key.
  fs::remove_all(site, ec);
  int status = WriteSite(*request, site, out, err);
  if (status == 0) {
    if (auto problem = ZipSite(site, request->out)) status = Fail(err, "cannot write " + request->out.string() + ": " + *problem);
    else std::fprintf(out, "%s\n", request->out.string().c_str());
  }
  // The staging folder is removed whether or not zipping succeeded.
  fs::remove_all(site, ec);
  return status;
}

}  // namespace webexport
