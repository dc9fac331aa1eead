// The player page's engine: runs the game whose folder the page names, then stays
// alive for the music and the last picture until the page goes.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "answers.h"
#include "core/trace.h"
#include "core/transcript.h"
#include "cp932.h"
#include "options.h"
#include "paths.h"
#include "web_audio_output.h"
#include "web_engine.h"
#include "web_host.h"
#include "web_screen.h"

extern "C" void quorel_js_game_ended(int status);

// A name from a .zip written on Windows: its code page 932 bytes as UTF-8, as
// quorel --unpack decodes them. The page frees the result.
extern "C" EMSCRIPTEN_KEEPALIVE char* quorel_name_from_cp932(const char* bytes, int length) {
  std::string utf8 = cp932::toUtf8(cp932::decode(std::string_view(bytes, static_cast<size_t>(length))));
  char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
  if (out) std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return out;
}

// argv[1]: the game's folder, ending in "/"; argv[2]: the folder that keeps what
// the game writes; then, for the studio, quorel's --transcript and --trace and the
// script to run, in the game's folder unless its path is whole (else start.qrx there).
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  quorel::Options options;
  if (int early = quorel::ParseOptions(argc - 2, argv + 2, options); early >= 0) return early;
  quorel::Answers noAnswers;
  quorel::Transcript transcript;
  quorel::Trace trace;
  if (int failed = quorel::OpenRunFiles(options, noAnswers, transcript, trace); failed >= 0) return failed;
  quorel::WebHost host(true, noAnswers);
  quorel::WebGlyphSource glyphs;
  quorel::WebEngine engine(host, glyphs, std::make_unique<quorel::WebAudioOutput>(), true);
  quorel::Interp& in = engine.State();
  in.appFolder = paths::FromHostBytes(argv[1]);
  in.paths.ChooseSaveFolder(argv[2]);
  in.encoding = options.encoding;
  if (transcript.IsOpen()) in.transcript = &transcript;
  if (!options.trace.empty()) {
    in.trace = &trace;
    in.vars.Watch(&trace);
  }
  quorel::Text script;
  if (!options.script.empty()) {
    // A script named without a folder is the game folder's.
    if (options.script[0] != '/') options.script = argv[1] + options.script;
    script = paths::CommandLinePath(options.script);
    in.scriptArgument = paths::FromHostBytes(options.script);
    in.scriptArgumentPath = script;
  }
  int status = engine.Run(script);
  quorel_js_game_ended(status);
  // The script has ended: the last picture stays and repeating music goes on.
  if (status < 0)
    for (;;) host.WaitForEvents(1000);
  return status;
}
