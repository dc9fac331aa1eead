// quorel [--headless] [--answers FILE] [--transcript FILE] [--trace FILE] [--zoom N]
//        [--fullscreen] [--save-dir DIR] [--encoding cp932|utf-8] [SCRIPT]
// quorel --check [--encoding cp932|utf-8] SCRIPT
// quorel --unpack ARCHIVE [FOLDER]
// quorel --export-web GAME_FOLDER OUT_FOLDER
#include "options.h"

#include "answers.h"
#include "core/trace.h"
#include "core/transcript.h"

#include <iostream>

namespace quorel {

namespace {

// Printed whole to standard output for --help, and after each error message on standard error.
const char kUsage[] =
    "usage: quorel [--headless] [--answers FILE] [--transcript FILE] [--trace FILE]\n"
    "              [--zoom N] [--fullscreen] [--save-dir DIR] [--encoding E] [SCRIPT]\n"
    "       quorel --check [--encoding E] SCRIPT\n"
    "       quorel --lsp\n"
    "       quorel --unpack ARCHIVE [FOLDER]\n"
    "       quorel --export-web [--zip] [--keys KEYS] [--title TEXT] GAME_FOLDER OUT\n"
    "Runs SCRIPT (a .qrs, .txt or enciphered .qrx script), or start.qrx beside the program.\n"
    "A plain script is read as UTF-8 when it starts with the byte-order mark, or when it\n"
    "is valid UTF-8 with Japanese (or other three-byte) characters in it; else as code\n"
    "page 932. UTF-8 lines end at LF or CR LF, code page 932 lines at CR LF only.\n"
    "  --headless         no window; message boxes go to standard error\n"
    "  --answers FILE     answers for dialogs, one per line (ok, yes, no, cancel,\n"
    "                     text:STRING, file:PATH)\n"
    "  --transcript FILE  write every observable event to FILE\n"
    "  --trace FILE       write every statement run, and every value stored, to FILE\n"
    "  --check            report the script's problems without running it\n"
    "                     (FILE:LINE: error|warning: ...; status 1 on an error)\n"
    "  --lsp              serve editors as a language server on standard input and output\n"
    "  --zoom N           show every page pixel as an N x N block, N from 1 to 8; without\n"
    "                     it, the largest N whose window fits into three quarters of\n"
    "                     the screen's free area. Ctrl+plus and Ctrl+minus change it\n"
    "  --fullscreen       start fullscreen: the page centred on black at the largest\n"
    "                     whole scale. Alt+Enter or F11 switches fullscreen on and off\n"
    "  --save-dir DIR     keep the files the script writes in its own folder in DIR\n"
    "  --encoding cp932|utf-8\n"
    "                     read the script and the scripts it links in this encoding\n"
    "                     (a byte-order mark still means UTF-8)\n"
    "  --unpack ARCHIVE [FOLDER]\n"
    "                     unpack a game archive made on Windows (.zip, .lzh, ...)\n"
    "                     into FOLDER (default: beside it, named after it) and\n"
    "                     print the start script to run\n"
    "  --export-web GAME_FOLDER OUT_FOLDER\n"
    "                     write a static web site that plays the game in a browser\n"
    "                     (--zip: one .zip of it; --keys KeyZ,KeyX: on-screen keys the\n"
    "                     game uses; --title TEXT: the game's name in the page)\n"
    "  --help, --version\n"
    "Gamepads act as keys: D-pad and left stick the arrow keys, A and Start Enter,\n"
    "B and Back Escape, X Space, Y the Z key.\n";

// The value of --zoom, or -1 when it is not a whole number from 1 to 8.
int ZoomOption(const std::string& value) {
  // Only a single digit is accepted, so "08", "9" and "10" are all refused. For example, "3" gives
  // '3' - '0' = 3.
  if (value.size() != 1 || value[0] < '1' || value[0] > '8') return -1;
  return value[0] - '0';
}

// The value of --encoding; false when it names no encoding quorel reads.
bool EncodingOption(const std::string& value, scriptformat::Encoding& encoding) {
  // The encoding is only written on a match, so a refused value leaves the earlier choice (kGuess
  // by default) in place.
  if (value == "cp932") encoding = scriptformat::Encoding::kCodePage932;
  else if (value == "utf-8") encoding = scriptformat::Encoding::kUtf8;
  else return false;
  return true;
}

}  // namespace

// Walks argv once from index 1, and an option with a value consumes the next argument by advancing
// i. A repeated option overwrites the earlier one, but a second script is an error. Help and
// version end with status 0, and any usage error with 2.
int ParseOptions(int argc, char** argv, Options& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Arguments of one character, those not starting with '-', and all after "--" are taken as the
    // script, so "-" alone is a script name.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      if (!o.script.empty()) {
        std::cerr << "quorel: only one script can be run\n" << kUsage;
        return 2;
      }
      o.script = a;
    } else if (a == "--") {
      // From here on, "--help" and every other option-like argument is a script name.
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      // Help goes to standard output with status 0, unlike the usage printed after an error.
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "quorel 0.98.2\n";
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--answers" || a == "--transcript" || a == "--trace") {
      // The value is the next argument whatever it looks like, so "--trace --headless" writes the
      // trace to a file named --headless.
      if (i + 1 == argc) {
        std::cerr << "quorel: " << a << " needs a FILE\n" << kUsage;
        return 2;
      }
      (a == "--answers" ? o.answers : a == "--trace" ? o.trace : o.transcript) = argv[++i];
    } else if (a == "--fullscreen") {
      o.fullScreen = true;
    } else if (a == "--zoom") {
      // ZoomOption runs only when a next argument exists, because the || stops first; a refused
      // value has already set o.zoom to -1.
      if (i + 1 == argc || (o.zoom = ZoomOption(argv[i + 1])) < 0) {
        std::cerr << "quorel: --zoom needs a whole number from 1 to 8"
                  << (i + 1 < argc ? std::string(", not '") + argv[i + 1] + "'" : "") << "\n" << kUsage;
        return 2;
      }
      // Skips the value just read; a good zoom replaces the default 0 with a number from 1 to 8.
      ++i;
    } else if (a == "--save-dir") {
      // An empty DIR argument is refused as well as a missing one.
      if (i + 1 == argc || !*argv[i + 1]) {
        std::cerr << "quorel: --save-dir needs a DIR\n" << kUsage;
        return 2;
      }
      o.saveDir = argv[++i];
    } else if (a == "--encoding") {
      if (i + 1 == argc || !EncodingOption(argv[i + 1], o.encoding)) {
        std::cerr << "quorel: --encoding needs cp932 or utf-8"
                  << (i + 1 < argc ? std::string(", not '") + argv[i + 1] + "'" : "") << "\n" << kUsage;
        return 2;
      }
      // Skips the encoding name just accepted.
      ++i;
    } else {
      std::cerr << "quorel: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  // Checked after the loop, so --check may come before or after the script.
  if (o.check && o.script.empty()) {
    std::cerr << "quorel: --check needs a SCRIPT\n" << kUsage;
    return 2;
  }
  // -1 tells the caller to go on, whereas 0 and 2 above are exit statuses.
  return -1;
}

// Tries only the files that were named, in the order answers, transcript, trace, and stops at the
// first failure with status 2.
int OpenRunFiles(const Options& options, Answers& answers, Transcript& transcript, Trace& trace) {
  if (!options.answers.empty() && !answers.Load(options.answers)) {
    std::cerr << "quorel: cannot read " << options.answers << "\n";
    return 2;
  }
  if (!options.transcript.empty() && !transcript.Open(options.transcript)) {
    std::cerr << "quorel: cannot write " << options.transcript << "\n";
    return 2;
  }
  if (!options.trace.empty() && !trace.Open(options.trace)) {
    std::cerr << "quorel: cannot write " << options.trace << "\n";
    return 2;
  }
  return -1;
}

}  // namespace quorel
