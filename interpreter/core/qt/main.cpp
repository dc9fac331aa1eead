// quorel [--headless] [--answers FILE] [--transcript FILE] [--save-dir DIR] [SCRIPT]
// quorel --unpack ARCHIVE [FOLDER]
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "answers.h"
#include "core/commands.h"
#include "core/interp.h"
#include "core/startup.h"
#include "cp932.h"
#include "desktop.h"
#include "graphics/pages.h"
#include "paths.h"
#include "qt_host.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "unpack/unpack.h"

namespace {

struct Options {
  bool headless = false;
  std::string answers;
  std::string transcript;
  std::string saveDir;
  std::string script;
};

const char kUsage[] =
    "usage: quorel [--headless] [--answers FILE] [--transcript FILE] [--save-dir DIR] [SCRIPT]\n"
    "Runs SCRIPT (a .qrs, .txt or enciphered .qrx script), or start.qrx beside the program.\n"
    "  --headless         no window; message boxes go to standard error\n"
    "  --answers FILE     answers for dialogs, one per line (ok, yes, no, cancel,\n"
    "                     text:STRING, file:PATH)\n"
    "  --transcript FILE  write every observable event to FILE\n"
    "  --save-dir DIR     keep the files the script writes in its own folder in DIR\n"
    "  --unpack ARCHIVE [FOLDER]\n"
    "                     unpack a game archive made on Windows (.zip, .lzh, ...)\n"
    "                     into FOLDER (default: beside it, named after it) and\n"
    "                     print the start script to run\n"
    "  --help, --version\n";

// Returns -1 when the options are good, else the exit status to end with.
int ParseOptions(int argc, char** argv, Options& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
    } else if (a == "--answers" || a == "--transcript") {
      if (i + 1 == argc) {
        std::cerr << "quorel: " << a << " needs a FILE\n" << kUsage;
        return 2;
      }
      (a == "--answers" ? o.answers : o.transcript) = argv[++i];
    } else if (a == "--save-dir") {
      if (i + 1 == argc || !*argv[i + 1]) {
        std::cerr << "quorel: --save-dir needs a DIR\n" << kUsage;
        return 2;
      }
      o.saveDir = argv[++i];
    } else {
      std::cerr << "quorel: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  return -1;
}

void PreparePageZero(quorel::Pages& pages) {
  quorel::PageState& zero = pages.State(0);
  zero.points = 12;
  zero.fore = 0xFFFFFF;
  zero.back = 0x000000;
  pages.Resize(0, 400, 300);
  pages.Clear(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--unpack")
    return unpack::Run(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  Options options;
  int early = ParseOptions(argc, argv, options);
  if (early >= 0) return early;
  desktop::ChoosePlatform(options.headless);
  QApplication app(argc, argv);
  // The installed icon and menu entry, so that the desktop shows the window as quorel.
  QGuiApplication::setDesktopFileName(QStringLiteral("quorel"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorel")));
  if (!desktop::OpenedOnDesktop() && !options.headless) {
    std::cerr << "quorel: no display found, running headless\n";
    options.headless = true;
  }
  quorel::Answers answers;
  if (!options.answers.empty() && !answers.Load(options.answers)) {
    std::cerr << "quorel: cannot read " << options.answers << "\n";
    return 2;
  }
  quorel::Transcript transcript;
  if (!options.transcript.empty() && !transcript.Open(options.transcript)) {
    std::cerr << "quorel: cannot write " << options.transcript << "\n";
    return 2;
  }

  quorel::Pages pages;
  quorel::QtHost host(options.headless, pages, answers);
  quorel::Interp in;
  in.host = &host;
  in.pages = &pages;
  in.transcript = &transcript;
  in.headless = options.headless;
  in.paths.ChooseSaveFolder(options.saveDir);
  in.commands = quorel::CommandTable();
  in.sound = std::make_shared<quorel::Sound>([&host](bool on) { host.SetMusicTimer(on); });
  host.onMusicTimer = [&in] { quorel::MusicTimerTick(in); };
  in.appFolder = (QCoreApplication::applicationDirPath() + "/").toStdU16String();
  if (in.appFolder == u"//") in.appFolder = u"/";
  host.Window().onMouseMove = [&in](double x, double y) {
    auto clamp = [](double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(v)))); };
    in.mouseX = clamp(x);
    in.mouseY = clamp(y);
  };

  PreparePageZero(pages);
  pages.SetView(&host);
  if (!options.headless) host.Show();

  quorel::Text script;
  if (!options.script.empty())
    script = paths::CommandLinePath(options.script);
  int status = quorel::RunMain(in, script);
  if (status < 0 && !options.headless)
    while (!host.CloseRequested()) host.WaitForEvents(1000);
  // Closing the window stops and closes the music before the end.
  if (host.CloseRequested()) quorel::StopMusic(in);
  return status < 0 ? 0 : status;
}
