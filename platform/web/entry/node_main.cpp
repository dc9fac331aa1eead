// quorel-node: the engine in node, headless, with quorel's command line and the
// real files (standard error, transcript, trace and exit status as the desktop's).
#include <emscripten.h>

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
#include "node/font_file_glyphs.h"
#include "options.h"
#include "paths.h"
#include "web_engine.h"
#include "web_host.h"

namespace {

// --check: the problems on standard error, one per line.
int CheckOnly(const quorel::Options& options) {
  quorel::Interp in;
  in.commands = quorel::CommandTable();
  in.scriptArgument = paths::FromHostBytes(options.script);
  in.scriptArgumentPath = paths::CommandLinePath(options.script);
  quorel::CheckReport report = quorel::CheckScript(in);
  for (const quorel::Text& line : report.lines) std::cerr << cp932::toUtf8(line) << "\n";
  return report.failed ? 1 : 0;
}

int Run(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--unpack") {
    std::cerr << "quorel-node: --unpack is the desktop program's\n";
    return 2;
  }
  quorel::Options options;
  int early = quorel::ParseOptions(argc, argv, options);
  if (early >= 0) return early;
  if (options.check) return CheckOnly(options);
  quorel::Answers answers;
  quorel::Transcript transcript;
  quorel::Trace trace;
  if (int failed = quorel::OpenRunFiles(options, answers, transcript, trace); failed >= 0) return failed;
  quorel::WebHost host(false, answers);
  quorel::FontFileGlyphs glyphs;
  // Headless runs make no sound.
  quorel::WebEngine engine(host, glyphs, std::make_unique<quorel::SilentAudioOutput>(), false);
  quorel::Interp& in = engine.State();
  in.transcript = &transcript;
  in.headless = true;
  if (!options.trace.empty()) {
    in.trace = &trace;
    in.vars.Watch(&trace);
  }
  in.paths.ChooseSaveFolder(options.saveDir);
  in.appFolder = paths::FromHostBytes(NodeProgramFolder());
  quorel::Text script;
  if (!options.script.empty()) {
    script = paths::CommandLinePath(options.script);
    in.scriptArgument = paths::FromHostBytes(options.script);
    in.scriptArgumentPath = script;
  }
  int status = engine.Run(script);
  return status < 0 ? 0 : status;
}

}  // namespace

int main(int argc, char** argv) {
  int status = Run(argc, argv);
  std::cout.flush();
  std::cerr.flush();
  // The exit status reaches node even though main was suspended on the way.
  std::exit(status);
}
