// A whole script run twice, plainly and as with --trace (every statement through
// its general path): the two runs must do the same. A difference stops the fuzzer
// with both runs' transcripts and error lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quorel::fuzz::SetUp(argc, argv);
  return 0;
}

namespace {

// Only runs that both finish can be compared, and the plain run decides it: one that
// the time ends has no traced run. The traced run takes up to about twice as long
// (every statement through its general path, every line of the trace made), so it
// gets twice the plain run's time; and the plain run's cut is shorter than the
// other whole-script targets' (kTimeBudgetMs), as a loop of heavy commands cut
// there compares nothing. Measured on two cores, 45 s each: 2 ms for both runs gave
// 598 executions and 510 comparisons a second, 1 and 3 ms 804 and 652; later, with
// faster runs, 1 and 3 ms gave 915 and 779, 1 and 2 ms 925 and 798.
constexpr int kPlainBudgetMs = 1;
constexpr int kTracedBudgetMs = 2;

void Print(const char* name, const quorel::fuzz::RunRecord& r) {
  std::fprintf(stderr, "---- %s run: exit %d\ntranscript:\n%serrors:\n%sfiles:\n%s", name, r.status,
               r.transcript.c_str(), r.errors.c_str(), r.files.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorel::fuzz;
  RunRecord plain, traced;
  for (RunRecord* record : {&plain, &traced}) {
    // The script stays for the traced run unless the plain one wrote in the folder.
    if (record == &plain || ScratchWritten()) {
      RestoreScratch();
      WriteScratchFile("fuzz.qrs", {reinterpret_cast<const char*>(data), size});
    }
    bool isTraced = record == &traced;
    RunScriptFile("fuzz.qrs", isTraced, record, isTraced ? kTracedBudgetMs : kPlainBudgetMs);
    // A run the time or memory budget ended stopped at no fixed statement: there is
    // nothing to compare it with.
    if (record->cut) return 0;
  }
  if (plain.SameAs(traced)) return 0;
  std::fprintf(stderr, "the plain and the traced run differ\n");
  Print("plain", plain);
  Print("traced", traced);
  std::abort();
}
