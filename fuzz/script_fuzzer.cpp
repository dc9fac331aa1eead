// A whole plain script, run as the program runs it.
#include <cstddef>
#include <cstdint>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quorel::fuzz::SetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorel::fuzz;
  ClearScratch();
  WriteCompanionFiles();
  WriteScratchFile("fuzz.qrs", {reinterpret_cast<const char*>(data), size});
  RunScriptFile("fuzz.qrs");
  return 0;
}
