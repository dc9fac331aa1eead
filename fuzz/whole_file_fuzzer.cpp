// A whole script file, run as the program runs it: plain or, by its name, enciphered
// (WHOLE_FILE_NAME, set by the build for each of the two targets).
#include <cstddef>
#include <cstdint>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quorel::fuzz::SetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorel::fuzz;
  RestoreScratch();
  WriteScratchFile(WHOLE_FILE_NAME, {reinterpret_cast<const char*>(data), size});
  RunScriptFile(WHOLE_FILE_NAME);
  return 0;
}
