// qrs2qrx: writes the enciphered form of a plain script beside it.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "encode.h"
#include "output_path.h"
#include "paths.h"
#include "report.h"
#include "source_dialog.h"

namespace {

// Printed by --version only.
constexpr const char* kVersion = "0.98.2";
constexpr const char* kUsage =
    "usage: qrs2qrx [--headless] [--encoding cp932|utf-8] [PATH]\n"
    "Writes the enciphered script PATH with the extension .qrx beside PATH.\n"
    "Without PATH an open dialog asks for the script (not when headless).\n"
    "A UTF-8 script (by its byte-order mark, by its bytes, or by --encoding) is\n"
    "written as code page 932 text with CR LF line ends.\n"
    "  --headless  print the result box on standard output (a failure on standard\n"
    "              error) instead of showing it\n"
    "  --encoding cp932|utf-8\n"
    "              read PATH in this encoding (a byte-order mark still means UTF-8)\n"
    "  --help      show this help\n"
    "  --version   show the version\n";

// The parsed command line; `path` stays empty until a script is given on the command line or
// chosen in the dialog.
struct Options {
  bool headless = false;
  scriptformat::Encoding encoding = scriptformat::Encoding::kGuess;
  std::string path;
};

// Every usage problem exits with status 2, apart from Encode's 1 for a failed encoding and 0 for
// success.
int UsageError(const std::string& problem) {
  std::fprintf(stderr, "qrs2qrx: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// Double quotes around the whole path, as a desktop passes paths with blanks, are dropped.
std::string Unquoted(const std::string& arg) {
  // A lone quote character is kept as it stands; a bare pair `""` becomes empty, which main then
  // refuses as "no script given".
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
  return arg;
}

// An empty DISPLAY or WAYLAND_DISPLAY counts as unset, so "DISPLAY=" alone means no display.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// The source as found on disk ("\" paths, any letter case), or as given when it is not there.
std::string FoundSource(paths::Resolver& files, const std::string& given) {
  paths::Resolver::Found found = files.ForReading(paths::FromHostBytes(given));
  return found.found ? found.host : given;
}

int Encode(const Options& options) {
  paths::Resolver files;
  // The output path is derived from the source as found on disk, so a found "Dir/A.QRS" gives
  // "Dir/A.qrx" beside it.
  std::string source = FoundSource(files, options.path);
  std::string output = encoder::OutputPathFor(source);
  // When the resolver finds nothing for writing, the derived path is used as it stands.
  output = files.ForWriting(paths::FromHostBytes(output)).value_or(output);
  // A new key is chosen for every encoding, so the same script enciphers differently from run to
  // run.
  if (auto failure = encoder::EncodeScript(source, output, encoder::ChooseKey(), options.encoding)) {
    encoder::Report({encoder::kIconStop, "エラー", *failure}, options.headless, stderr);
    return 1;
  }
  // The message names the path as typed, not as found; "\r" separates its two lines, which the
  // shown box turns into a line break.
  std::string text = options.path + "を暗号化して、\r" + output + "に保存しました。";
  encoder::Report({encoder::kIconInformation, "Qrs2Qrx 暗号化完了", text}, options.headless, stdout);
  return 0;
}

// Without a path the open dialog asks for one; a cancelled dialog ends quietly.
int ChooseAndEncode(int& argc, char** argv, Options& options) {
  // The dialog needs a display, so headless or display-less runs without a path end as a usage
  // error.
  if (options.headless || !HasDisplay()) return UsageError("no script given");
  // `app` lives until Encode returns, so the result box finds this application and does not make a
  // second one.
  std::unique_ptr<QApplication> app = encoder::OpenDesktop(argc, argv);
  if (!app) return UsageError("no script given");
  options.path = encoder::ChooseSource();
  if (options.path.empty()) return 0;
  return Encode(options);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Only arguments starting with "--" are options: "-x" or "-" is taken as a path, and after
    // "--" every argument is.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--encoding") {
      // The value is the next argument whatever it is, so "--encoding --headless" fails here; at
      // the end of the line the value is empty and fails too.
      std::string value = i + 1 < argc ? argv[++i] : "";
      if (value == "cp932") options.encoding = scriptformat::Encoding::kCodePage932;
      else if (value == "utf-8") options.encoding = scriptformat::Encoding::kUtf8;
      else return UsageError("--encoding needs cp932 or utf-8");
    } else if (arg == "--help") {
      // Help and version end the run at once, before any later argument is checked.
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("qrs2qrx %s\n", kVersion);
      return 0;
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (paths.empty()) return ChooseAndEncode(argc, argv, options);
  // A path with blanks passed unquoted arrives as several arguments and is refused here.
  if (paths.size() > 1) return UsageError("one script at a time (quote a path that holds blanks)");
  options.path = Unquoted(paths[0]);
  if (options.path.empty()) return UsageError("no script given");
  // A path given without a display still encodes, falling back to headless output instead of
  // failing.
  if (!options.headless && !HasDisplay()) {
    std::fputs("qrs2qrx: no display, running headless\n", stderr);
    options.headless = true;
  }
  return Encode(options);
}
