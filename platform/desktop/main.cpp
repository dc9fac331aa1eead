// quorel's entry: the options, the host, then the run. Qt and libarchive are in
// modules loaded at their first use (modules.h).
#include <clocale>
#include <cmath>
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
#include "headless_host.h"
#include "jpeg_decoder.h"
#include "modules.h"
#include "options.h"
#include "paths.h"
#include "qt_loader.h"
#include "replace_file.h"
#include "sdl_audio_output.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "stdio_transport.h"
#include "utf8.h"

namespace {

using quorel::Options;

quorel::Text FullPath(const std::string& path) {
  return paths::CommandLinePath(path);
}

// Command-line bytes as text: UTF-8, a bad byte read as U+FFFD.
quorel::Text ArgumentText(std::string_view bytes) {
  quorel::Text text;
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    i += utf8::decodeAt(bytes, i, c);
    utf8::appendUtf16(text, c);
  }
  return text;
}

// --unpack and --export-web, in the archive module.
int RunArchiveCommand(int argc, char** argv) {
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(quorel::ModuleFunction("libquorel-archive.so", "quorel_archive_main"));
  return entry ? entry(argc, argv) : 1;
}

// --check: the problems on standard error, one per line.
int CheckOnly(const Options& options) {
  quorel::Interp in;
  in.commands = quorel::CommandTable();
  in.encoding = options.encoding;
  in.scriptArgument = ArgumentText(options.script);
  in.scriptArgumentPath = FullPath(options.script);
  quorel::CheckReport report = quorel::CheckScript(in);
  for (const quorel::Text& line : report.lines) std::cerr << cp932::toUtf8(line) << "\n";
  return report.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc >= 2 ? argv[1] : "";
  if (command == "--unpack" || command == "--export-web") return RunArchiveCommand(argc, argv);
  if (command == "--lsp") return quorel::lsp::RunStdio(stdin, stdout);
  Options options;
  int early = quorel::ParseOptions(argc, argv, options);
  if (early >= 0) return early;
  if (options.check) return CheckOnly(options);
  // A signal that ends the program keeps the data file written so far.
  replacefile::InstallSignalHandlers();
  // The user's locale, as with Qt loaded, whether it is loaded or not.
  std::setlocale(LC_ALL, "");
  quorel::QtLoader qt(argc, argv);
  if (!options.headless) {
    if (!qt.Open(false)) return 1;
    if (!qt.OnDesktop()) {
      std::cerr << "quorel: no display found, running headless\n";
      options.headless = true;
    }
  }
  quorel::Answers answers;
  quorel::Transcript transcript;
  quorel::Trace trace;
  if (int failed = quorel::OpenRunFiles(options, answers, transcript, trace); failed >= 0) return failed;

  quorel::LazyGlyphSource glyphs(qt);
  quorel::Pages pages(glyphs);
  pages.SetJpegDecoder(quorel::DecodeJpegWithLibjpeg);
  std::unique_ptr<quorel::DesktopHost> host;
  if (options.headless) host = std::make_unique<quorel::HeadlessHost>(answers);
  else host = qt.Open(false)->MakeWindowHost(pages);
  quorel::Interp in;
  in.host = host.get();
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
                                             [&host](bool on) { host->SetMusicTimer(on); });
  host->onMusicTimer = [&in] { quorel::MusicTimerTick(in); };
  in.appFolder = ArgumentText(quorel::ProgramFolder());
  host->onMouseMove = [&in](double x, double y) {
    auto clamp = [](double v) { return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, std::nearbyint(v)))); };
    in.mouseX = clamp(x);
    in.mouseY = clamp(y);
  };

  pages.PrepareStartScreen();
  pages.SetView(host.get());
  host->Show(options.zoom, options.fullScreen);

  quorel::Text script;
  if (!options.script.empty()) {
    script = FullPath(options.script);
    in.scriptArgument = ArgumentText(options.script);
    in.scriptArgumentPath = script;
  }
  int status = quorel::RunMain(in, script);
  if (status < 0 && !options.headless)
    while (!host->CloseRequested()) host->WaitForEvents(1000);
  // Closing the window stops and closes the music before the end.
  if (host->CloseRequested()) quorel::StopMusic(in);
  // The pieces of the script and their compiled forms are many small blocks: freeing
  // them one by one takes a millisecond for a large script, and the end of the
  // process frees them at once.
  static auto* const finalPieces = new std::vector<quorel::Piece>();
  finalPieces->swap(in.pieces);
  in.ClearProgram();
  in.currentStatement = nullptr;
  return status < 0 ? 0 : status;
}
