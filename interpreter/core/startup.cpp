#include "core/startup.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "core/run.h"
#include "cp932.h"
#include "input/datafile.h"

namespace quorel {

namespace {

// Whether the start script can be opened; a failure other than a missing file is a fault.
bool StartScriptFound(const Text& path) {
  std::FILE* f = std::fopen(cp932::toUtf8(path).c_str(), "rb");
  if (f) {
    std::fclose(f);
    return true;
  }
  if (errno == ENOENT) return false;
  ThrowFault(errno == EACCES ? kFaultPermissionDenied : kFaultPathNotFound);
}

Text FindScript(Interp& in, const Text& scriptArg) {
  if (!scriptArg.empty()) return scriptArg;
  Text start = in.appFolder + kStartScriptName;
  if (StartScriptFound(start)) return start;
  if (in.transcript) in.transcript->Write("filedialog", {u"open", kScriptFilter, in.appFolder});
  return in.host->FileDialog(false, kScriptFilter, in.appFolder);
}

void ResetRunState(Interp& in) {
  in.loopStack.clear();
  in.vars.ResetToReserved();
  in.gosubStack.clear();
  in.linkStack.clear();
  CloseDataFile(in);
}

int EndWithBox(Interp& in, int style, const Text& title, const Text& text) {
  ShowBox(in, style, title, text);
  CloseDataFile(in);
  return 1;
}

}  // namespace

int EncipheredFlagFor(const Text& path) {
  size_t slash = path.rfind(u'/');
  size_t nameStart = slash == Text::npos ? 0 : slash + 1;
  size_t dot = path.rfind(u'.');
  if (dot == Text::npos || dot < nameStart) return 0;
  return LowerCase(TextView(path).substr(dot)) == u".qrx" ? 1 : 0;
}

int RunMain(Interp& in, const Text& scriptArg) {
  try {
    Text caption = Text(u"Quorel Ver") + kVersionText;
    if (in.transcript) in.transcript->Write("title", {caption});
    in.host->SetCaption(caption);
    in.scriptPath = FindScript(in, scriptArg);
    if (in.scriptPath.empty()) return 0;
    in.enciphered = EncipheredFlagFor(in.scriptPath);
    ResetRunState(in);
    LoadScript(in);
    RunScript(in);
    return -1;
  } catch (const ScriptErrorRaised& e) {
    return EndWithBox(in, kIconExclamation, u"エラー", ScriptErrorText(in, e.message));
  } catch (const RuntimeFault& f) {
    return EndWithBox(in, kIconExclamation, RuntimeErrorTitle(f), RuntimeErrorText(in, f));
  } catch (const FatalBox& box) {
    return EndWithBox(in, box.style, box.title, box.text);
  } catch (const ProgramExit& e) {
    CloseDataFile(in);
    return e.status;
  } catch (const std::bad_alloc&) {
    RuntimeFault f{kFaultOutOfMemory, FaultDescription(kFaultOutOfMemory)};
    return EndWithBox(in, kIconExclamation, RuntimeErrorTitle(f), RuntimeErrorText(in, f));
  }
}

}  // namespace quorel
