// quorel's entry: the options, the window, the host services, then the run.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "answers.h"
#include "core/check.h"
#include "core/commands.h"
#include "core/interp.h"
#include "core/startup.h"
#include "core/trace.h"
#include "cp932.h"
#include "desktop.h"
#include "graphics/pages.h"
#include "jpeg_decoder.h"
#include "qt_glyph_source.h"
#include "options.h"
#include "paths.h"
#include "qt_host.h"
#include "replace_file.h"
#include "sdl_audio_output.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "unpack/unpack.h"
#include "export_web.h"
#include "stdio_transport.h"

namespace {

using quorel::Options;

quorel::Text FullPath(const std::string& path) {
  return paths::CommandLinePath(path);
}

// --check: the problems on standard error, one per line.
int CheckOnly(const Options& options) {
  quorel::Interp in;
  in.commands = quorel::CommandTable();
  in.encoding = options.encoding;
  in.scriptArgument = QString::fromLocal8Bit(options.script.c_str()).toStdU16String();
  in.scriptArgumentPath = FullPath(options.script);
  quorel::CheckReport report = quorel::CheckScript(in);
  for (const quorel::Text& line : report.lines) std::cerr << cp932::toUtf8(line) << "\n";
  return report.failed ? 1 : 0;
}


#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
constexpr bool kLeakChecked = __has_feature(address_sanitizer);
#else
constexpr bool kLeakChecked = false;
#endif

// Tearing the application down (fonts, the platform plugin) costs a few milliseconds
// at every exit and gives nothing back that the end of the process does not, so it
// is left to it; only a build that checks for leaks destroys the application.
struct ApplicationAtExit {
  explicit ApplicationAtExit(QApplication* application) : app(application) {}
  ~ApplicationAtExit() {
    if (kLeakChecked) delete app;
  }
  ApplicationAtExit(const ApplicationAtExit&) = delete;
  ApplicationAtExit& operator=(const ApplicationAtExit&) = delete;
  QApplication* app;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--unpack")
    return unpack::Run(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  if (argc >= 2 && std::string(argv[1]) == "--lsp") return quorel::lsp::RunStdio(stdin, stdout);
  if (argc >= 2 && std::string(argv[1]) == "--export-web")
    return webexport::Run(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  Options options;
  int early = quorel::ParseOptions(argc, argv, options);
  if (early >= 0) return early;
  if (options.check) return CheckOnly(options);
  // A signal that ends the program keeps the data file written so far.
  replacefile::InstallSignalHandlers();
  desktop::ChoosePlatform(options.headless);
  ApplicationAtExit app(new QApplication(argc, argv));
  // The installed icon and menu entry, so that the desktop shows the window as quorel.
  QGuiApplication::setDesktopFileName(QStringLiteral("quorel"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorel")));
  if (!desktop::OpenedOnDesktop() && !options.headless) {
    std::cerr << "quorel: no display found, running headless\n";
    options.headless = true;
  }
  quorel::Answers answers;
  quorel::Transcript transcript;
  quorel::Trace trace;
  if (int failed = quorel::OpenRunFiles(options, answers, transcript, trace); failed >= 0) return failed;

  quorel::QtGlyphSource glyphs;
  quorel::Pages pages(glyphs);
  pages.SetJpegDecoder(quorel::DecodeJpegWithLibjpeg);
  quorel::QtHost host(options.headless, pages, answers);
  quorel::Interp in;
  in.host = &host;
  in.pages = &pages;
  in.transcript = &transcript;
  in.headless = options.headless;
  in.encoding = options.encoding;
  if (!options.trace.empty()) {
    in.trace = &trace;
    in.vars.Watch(&trace);
  }
  in.paths.ChooseSaveFolder(options.saveDir);
  in.commands = quorel::CommandTable();
  in.sound = std::make_shared<quorel::Sound>(std::make_unique<quorel::SdlAudioOutput>(),
                                             [&host](bool on) { host.SetMusicTimer(on); });
  host.onMusicTimer = [&in] { quorel::MusicTimerTick(in); };
  in.appFolder = (QCoreApplication::applicationDirPath() + "/").toStdU16String();
  if (in.appFolder == u"//") in.appFolder = u"/";
  host.Window().onMouseMove = [&in](double x, double y) {
    auto clamp = [](double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(v)))); };
    in.mouseX = clamp(x);
    in.mouseY = clamp(y);
  };

  pages.PrepareStartScreen();
  pages.SetView(&host);
  if (!options.headless) host.Show(options.zoom, options.fullScreen);

  quorel::Text script;
  if (!options.script.empty()) {
    script = FullPath(options.script);
    in.scriptArgument = QString::fromLocal8Bit(options.script.c_str()).toStdU16String();
    in.scriptArgumentPath = script;
  }
  int status = quorel::RunMain(in, script);
  if (status < 0 && !options.headless)
    while (!host.CloseRequested()) host.WaitForEvents(1000);
  // Closing the window stops and closes the music before the end.
  if (host.CloseRequested()) quorel::StopMusic(in);
  // The pieces of the script and their compiled forms are many small blocks: freeing
  // them one by one takes a millisecond for a large script, and the end of the
  // process frees them at once.
  static auto* const finalPieces = new std::vector<quorel::Piece>();
  finalPieces->swap(in.pieces);
  in.ClearProgram();
  in.currentStatement = nullptr;
  return status < 0 ? 0 : status;
}
