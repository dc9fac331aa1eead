// The interpreter's start: caption, finding the script, loading and running it,
// and the one place where every failure of a run ends.
#pragma once
#include "core/interp.h"

namespace quorel {

constexpr const char16_t* kStartScriptName = u"start.qrx";
constexpr const char16_t* kScriptFilter =
    u"Quorelスクリプトファイル(*.qrs,*.qrx)|*.qrs;*.qrx|テキストファイル(*.txt)|*.txt";

// 1 when the file name's extension is .qrx in any letter case.
int EncipheredFlagFor(const Text& path);

// Runs the program. `scriptArg` is the script named on the command line (empty:
// start.qrx in the program folder, else the open dialog). Returns the exit status,
// or -1 when the script ran to its end and the window should stay open.
int RunMain(Interp& in, const Text& scriptArg);

}  // namespace quorel
