// quorel [--headless] [--answers FILE] [--transcript FILE] [--trace FILE] [--zoom N]
//        [--fullscreen] [SCRIPT]
// quorel --check SCRIPT
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <iostream>
#include <string>

#include "answers.h"
#include "core/check.h"
#include "core/commands.h"
#include "core/interp.h"
#include "core/startup.h"
#include "core/trace.h"
#include "cp932.h"
#include "desktop.h"
#include "graphics/pages.h"
#include "qt_host.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace {

// Starts the interpreter from the command line. ParseOptions fills Options, and main then either
// ends at once with the status it returned, runs --check through CheckOnly without any window, or
// builds the Qt application. For a run, main opens the answers, transcript and trace files, ties
// one QtHost, its Pages and one Interp together through pointers and callbacks, readies page zero,
// and hands the full script path to RunMain. All of these live on main's stack, so the callbacks
// that capture in and host by reference are only good until main returns.
struct Options {
  bool headless = false;
  std::string answers;
  std::string transcript;
  std::string script;
  bool check = false;
  std::string trace;
  int zoom = 0;  // 0: chosen from the screen
  bool fullScreen = false;
};

const char kUsage[] =
    "usage: quorel [--headless] [--answers FILE] [--transcript FILE] [--trace FILE]\n"
    "              [--zoom N] [--fullscreen] [SCRIPT]\n"
    "       quorel --check SCRIPT\n"
    "Runs SCRIPT (a .qrs, .txt or enciphered .qrx script), or start.qrx beside the program.\n"
    "A plain script that starts with the UTF-8 byte-order mark is read as UTF-8.\n"
    "  --headless         no window; message boxes go to standard error\n"
    "  --answers FILE     answers for dialogs, one per line (ok, yes, no, cancel,\n"
    "                     text:STRING, file:PATH)\n"
    "  --transcript FILE  write every observable event to FILE\n"
    "  --trace FILE       write every statement run, and every value stored, to FILE\n"
    "  --check            report the script's problems without running it\n"
    "                     (FILE:LINE: error|warning: ...; status 1 on an error)\n"
    "  --zoom N           show every page pixel as an N x N block, N from 1 to 8; without\n"
    "                     it, the largest N whose window fits into three quarters of\n"
    "                     the screen's free area. Ctrl+plus and Ctrl+minus change it\n"
    "  --fullscreen       start fullscreen: the page centred on black at the largest\n"
    "                     whole scale. Alt+Enter or F11 switches fullscreen on and off\n"
    "  --help, --version\n"
    "Gamepads act as keys: D-pad and left stick the arrow keys, A and Start Enter,\n"
    "B and Back Escape, X Space, Y the Z key.\n";

// The value of --zoom, or -1 when it is not a whole number from 1 to 8.
int ZoomOption(const std::string& value) {
  // Only a single digit counts, so "3" gives 3 while "08", "10" or "0" give -1.
  if (value.size() != 1 || value[0] < '1' || value[0] > '8') return -1;
  return value[0] - '0';
}

// Returns -1 when the options are good, else the exit status to end with.
int ParseOptions(int argc, char** argv, Options& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" and every word after "--" are taken as the script; a second such word is a usage
    // error rather than an argument passed to the script.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      if (!o.script.empty()) {
        std::cerr << "quorel: only one script can be run\n" << kUsage;
        return 2;
      }
      o.script = a;
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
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
      // The FILE is always the next argument and is taken even when it starts with a dash.
      if (i + 1 == argc) {
        std::cerr << "quorel: " << a << " needs a FILE\n" << kUsage;
        return 2;
      }
      (a == "--answers" ? o.answers : a == "--trace" ? o.trace : o.transcript) = argv[++i];
    } else if (a == "--fullscreen") {
      o.fullScreen = true;
    } else if (a == "--zoom") {
      // ZoomOption's result is stored in o.zoom before it is tested; only on success does ++i
      // below skip the value that was read.
      if (i + 1 == argc || (o.zoom = ZoomOption(argv[i + 1])) < 0) {
        std::cerr << "quorel: --zoom needs a whole number from 1 to 8"
                  << (i + 1 < argc ? std::string(", not '") + argv[i + 1] + "'" : "") << "\n" << kUsage;
        return 2;
      }
      ++i;
    } else {
      std::cerr << "quorel: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  // This is tested after every argument has been read, so SCRIPT may come before or after --check.
  if (o.check && o.script.empty()) {
    std::cerr << "quorel: --check needs a SCRIPT\n" << kUsage;
    return 2;
  }
  return -1;
}

quorel::Text FullPath(const std::string& path) {
  // A relative path is resolved against the current working directory, and the result is given as
  // UTF-16 text.
  return QFileInfo(QString::fromLocal8Bit(path.c_str())).absoluteFilePath().toStdU16String();
}

// --check: the problems on standard error, one per line.
int CheckOnly(const Options& options) {
  // A bare Interp with only the command table and the script's names: it has no host, pages or
  // sound, since the script is checked and not run.
  quorel::Interp in;
  in.commands = quorel::CommandTable();
  in.scriptArgument = QString::fromLocal8Bit(options.script.c_str()).toStdU16String();
  in.scriptArgumentPath = FullPath(options.script);
  quorel::CheckReport report = quorel::CheckScript(in);
  for (const quorel::Text& line : report.lines) std::cerr << cp932::toUtf8(line) << "\n";
  return report.failed ? 1 : 0;
}

void PreparePageZero(quorel::Pages& pages) {
  quorel::PageState& zero = pages.State(0);
  // Sets page zero's text size and colours, then resizes it to 400 by 300 and clears it; main
  // calls this before SetView attaches the host.
  zero.points = 12;
  zero.fore = 0xFFFFFF;
  zero.back = 0x000000;
  pages.Resize(0, 400, 300);
  pages.Clear(0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int early = ParseOptions(argc, argv, options);
  if (early >= 0) return early;
  if (options.check) return CheckOnly(options);
  desktop::ChoosePlatform(options.headless);
  QApplication app(argc, argv);
  // When no desktop opened, the run goes on headless instead of failing, and says so on standard
  // error.
  if (!desktop::OpenedOnDesktop() && !options.headless) {
    std::cerr << "quorel: no display found, running headless\n";
    options.headless = true;
  }
  quorel::Answers answers;
  // Each optional file is opened before anything runs, and a failure ends with status 2, the same
  // status as a usage error.
  if (!options.answers.empty() && !answers.Load(options.answers)) {
    std::cerr << "quorel: cannot read " << options.answers << "\n";
    return 2;
  }
  quorel::Transcript transcript;
  if (!options.transcript.empty() && !transcript.Open(options.transcript)) {
    std::cerr << "quorel: cannot write " << options.transcript << "\n";
    return 2;
  }

  quorel::Trace trace;
  if (!options.trace.empty() && !trace.Open(options.trace)) {
    std::cerr << "quorel: cannot write " << options.trace << "\n";
    return 2;
  }

  quorel::Pages pages;
  quorel::QtHost host(options.headless, pages, answers);
  quorel::Interp in;
  in.host = &host;
  in.pages = &pages;
  in.transcript = &transcript;
  in.headless = options.headless;
  // Tracing both logs statements and watches every stored value; RunScript takes its traced loop
  // when either in.trace or the watcher is set.
  if (!options.trace.empty()) {
    in.trace = &trace;
    in.vars.Watch(&trace);
  }
  in.commands = quorel::CommandTable();
  in.sound = std::make_shared<quorel::Sound>([&host](bool on) { host.SetMusicTimer(on); });
  host.onMusicTimer = [&in] { quorel::MusicTimerTick(in); };
  // applicationDirPath has no trailing slash, so one is added; for a program at the root this
  // gives "//", which is turned back into "/".
  in.appFolder = (QCoreApplication::applicationDirPath() + "/").toStdU16String();
  if (in.appFolder == u"//") in.appFolder = u"/";
  host.Window().onMouseMove = [&in](double x, double y) {
    // Coordinates are rounded to a whole number and held to the int16_t range: 40000.4 becomes
    // 32767 and -3.5 becomes -4.
    auto clamp = [](double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(v)))); };
    in.mouseX = clamp(x);
    in.mouseY = clamp(y);
  };

  PreparePageZero(pages);
  pages.SetView(&host);
  // A zoom of 0 leaves the scale for the host to choose from the screen.
  if (!options.headless) host.Show(options.zoom, options.fullScreen);

  // The script stays empty when none was given on the command line.
  quorel::Text script;
  if (!options.script.empty()) {
    script = FullPath(options.script);
    in.scriptArgument = QString::fromLocal8Bit(options.script.c_str()).toStdU16String();
    in.scriptArgumentPath = script;
  }
  int status = quorel::RunMain(in, script);
  // With a window, a negative status keeps the program alive, waiting in steps of 1000 until the
  // window is asked to close; a headless run goes on at once.
  if (status < 0 && !options.headless)
    while (!host.CloseRequested()) host.WaitForEvents(1000);
  // Closing the window stops and closes the music before the end.
  if (host.CloseRequested()) quorel::StopMusic(in);
  // A negative status from RunMain ends the process with status 0.
  return status < 0 ? 0 : status;
}
