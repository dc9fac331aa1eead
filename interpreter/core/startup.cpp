#include "core/startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include "core/diagnostics.h"
#include "core/run.h"
#include "graphics/screen_reset.h"
#include "input/datafile.h"
#include "regular_file.h"

namespace quorel {

namespace {

// The start script in any letter case, if it can be opened; a failure other than a
// missing file is a fault. Anything but a regular file counts as missing.
std::optional<Text> StartScriptFound(Interp& in, const Text& path) {
  std::string host = in.paths.ForReading(path).host;
  int error = 0;
  int fd = regularfile::OpenForReading(host, error);
  if (fd >= 0) {
    close(fd);
    return paths::FromHostBytes(host);
  }
  if (error == ENOENT || error == EISDIR || error == EINVAL) return std::nullopt;
  ThrowFault(error == EACCES ? kFaultPermissionDenied : kFaultPathNotFound);
}

// The open dialog for a script; the empty text when the user cancelled.
Text AskForScript(Interp& in) {
  CloseDataFile(in);
  if (in.transcript) in.transcript->Write("filedialog", {u"open", kScriptFilter, in.appFolder});
  return in.host->FileDialog(false, kScriptFilter, in.appFolder);
}

Text FindScript(Interp& in, const Text& scriptArg) {
  if (!scriptArg.empty()) return scriptArg;
  if (auto start = StartScriptFound(in, in.appFolder + kStartScriptName)) return *start;
  return AskForScript(in);
}

void ResetRunState(Interp& in) {
  in.loopStack.clear();
  in.vars.ResetToReserved();
  in.gosubStack.clear();
  in.linkStack.clear();
  CloseDataFile(in);
}

// The folder of the start script on disk, the game's folder that relative names are
// taken from, and the game whose files go to its save folder when they cannot be
// written in place. Linked scripts do not change it.
void SetStartFolder(Interp& in) {
  in.paths.SetGame({});
  std::string host = in.paths.ForReading(in.scriptPath).host;
  size_t slash = host.rfind('/');
  in.paths.SetStartFolder(slash == std::string::npos ? std::string() : host.substr(0, slash + 1));
  in.paths.SetGame(host);
}

void RunFromStart(Interp& in) {
  SetStartFolder(in);
  in.enciphered = EncipheredFlagFor(in.scriptPath);
  ClearScreenForRestart(in);
  ResetRunState(in);
  LoadScript(in);
  RunScript(in);
}

// Data written before the error is kept.
int EndWithBox(Interp& in, int style, const Text& title, const Text& text) {
  ShowBox(in, style, title, text);
  FinishDataFile(in);
  return 1;
}

}  // namespace

int RunMain(Interp& in, const Text& scriptArg) {
  try {
    Text caption = Text(u"Quorel Ver") + kVersionText;
    if (in.transcript) in.transcript->Write("title", {caption});
    in.host->SetCaption(caption);
    in.scriptPath = FindScript(in, scriptArg);
    // A script file that cannot be found, the first or a linked one, sends the
    // user back to the open dialog; what is not run state stays as it is.
    for (;;) {
      if (in.scriptPath.empty()) return 0;
      try {
        RunFromStart(in);
        return FinishDataFile(in) ? 1 : -1;
      } catch (const RuntimeFault& f) {
        if (f.number != kFaultFileNotFound) throw;
      }
      in.scriptPath = AskForScript(in);
    }
  } catch (const ScriptErrorRaised& e) {
    in.host->WriteErrorLine(ScriptErrorLine(in, e.message));
    return EndWithBox(in, kIconExclamation, u"エラー", ScriptErrorText(in, e.message));
  } catch (const RuntimeFault& f) {
    in.host->WriteErrorLine(FaultLine(in, f));
    return EndWithBox(in, kIconExclamation, RuntimeErrorTitle(f), RuntimeErrorText(in, f));
  } catch (const FatalBox& box) {
    in.host->WriteErrorLine(ScriptErrorLine(in, box.text));
    return EndWithBox(in, box.style, box.title, box.text);
  } catch (const ProgramExit& e) {
    return FinishDataFile(in) ? 1 : e.status;
  } catch (const std::bad_alloc&) {
    RuntimeFault f{kFaultOutOfMemory, FaultDescription(kFaultOutOfMemory)};
    in.host->WriteErrorLine(FaultLine(in, f));
    return EndWithBox(in, kIconExclamation, RuntimeErrorTitle(f), RuntimeErrorText(in, f));
  }
}

}  // namespace quorel
