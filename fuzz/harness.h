// What the fuzz targets share: Qt on its offscreen platform, sound on SDL's
// dummy driver, and whole scripts run through the interpreter as the program
// runs them, in a scratch folder, with a host that answers every box at once.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/interp.h"

namespace quorel::fuzz {

// The most statements one run may take before it is ended as by /exit (enough to
// reach every nesting limit many times over); the most bytes it may allocate in all,
// and the longest it may run, before its next statement ends it. A run that repeats
// heavy commands in a loop (drawing whole pages, saving pictures, looking for files
// that are not there) is ended by the time: under the sanitizers such runs, about one
// in twelve, took half of the fuzzer's time with 25 ms and a third with 5 ms, and
// 2 ms still runs their loop many times. The longest strings and the largest pages are
// left to the script fixtures, and only a single statement that runs for seconds
// meets the fuzzers' time limit.
constexpr int64_t kStatementBudget = 1000;
constexpr size_t kAllocationBudget = size_t{32} << 20;
constexpr int kTimeBudgetMs = 2;

// A host whose clock moves only when the script waits or reads it, whose boxes
// and dialogs answer at once (taking turns between their answers) and whose
// keys go down and up with the clock. One serves every run, reset before each.
class FuzzHost : public Host {
 public:
  void Reset() { *this = FuzzHost(); }
  const std::string& ErrorLines() const { return errors_; }
  void WriteErrorLine(const Text& line) override;
  void SetCaption(const Text&) override {}
  int MessageBox(int style, const Text&, const Text&, bool answerable) override;
  std::optional<Text> InputBox(const Text& prompt, const Text& initial) override;
  Text FileDialog(bool save, const Text& filter, const Text& folder) override;
  void ProcessEvents() override {}
  void WaitForEvents(int ms) override { now_ += ms > 0 ? static_cast<uint32_t>(ms) : 1; }
  bool CloseRequested() const override { return false; }
  uint32_t TickCount() override { return ++now_; }
  // A fixed moment, so that two runs of one script read the same date and time.
  std::time_t CalendarTime() override { return 1700000000 + now_ / 1000; }
  uint16_t KeyState(int key) override;

 private:
  uint32_t now_ = 0;
  int asked_ = 0;
  std::string errors_;
};

// Prepares the process; called from LLVMFuzzerInitialize.
void SetUp(int* argc, char*** argv);

// The scratch folder, an absolute path without a trailing "/".
const std::string& Scratch();
// libFuzzer's prefix for the files of failing inputs, absolute.
const std::string& ArtifactPrefix();
// Writes a file into the scratch folder.
void WriteScratchFile(const std::string& name, std::string_view bytes);
// The scratch folder as SetUp left it, with the files a fuzzed script may name: a
// data file (data.txt), a picture (pic.bmp) and a script to link to and back from,
// plain (sub.qrs) and enciphered (sub.qrx). Rewritten only when a run wrote there.
void RestoreScratch();

// What a run did, for comparing two runs of one script.
struct RunRecord {
  int status = 0;
  std::string transcript;
  std::string errors;  // the lines written to standard error
  std::string files;   // the scratch folder's files after the run, names and bytes
  bool cut = false;    // ended by the time or memory budget, at no fixed statement

  bool SameAs(const RunRecord& o) const {
    return status == o.status && transcript == o.transcript && errors == o.errors && files == o.files;
  }
};

// Runs the script file `name` of the scratch folder as the program runs a script
// named on its command line, with the working folder in the scratch folder and
// file writes confined to it; `traced` as with --trace, which takes every statement
// through its general path. Returns the program's exit status; fills `record` when
// given. The scratch folder keeps what the run wrote until RestoreScratch.
// `timeBudgetMs`: the time after which its next statement ends the run.
int RunScriptFile(const std::string& name, bool traced = false, RunRecord* record = nullptr,
                  int timeBudgetMs = kTimeBudgetMs);

// Whether a file in the scratch folder was written, made or removed since the last
// RestoreScratch (the confinement sees every such call).
bool ScratchWritten();
void NoteScratchWritten();

// Keeps every write of files inside the scratch folder while it lives.
class ConfinedWrites {
 public:
  ConfinedWrites();
  ~ConfinedWrites();
  ConfinedWrites(const ConfinedWrites&) = delete;
  ConfinedWrites& operator=(const ConfinedWrites&) = delete;
};

}  // namespace quorel::fuzz
