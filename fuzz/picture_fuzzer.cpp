// Picture file bytes loaded by /pload, copied through a mask by /mscopy and
// /mcopy, scaled by /scopy and read back by /point.
#include <cstddef>
#include <cstdint>

#include "harness.h"

namespace {

const char kScript[] =
    "/pload 1,\"pic\",0,0\r\n"
    "/pload 2,\"pic\",-3,2\r\n"
    "/point 1,0,0\r\n"
    "/point 2,5,5\r\n"
    "/mscopy 1,2,0,0,64,48,0,10,10,-40,30\r\n"
    "/mcopy 2,1,1,1,30,30,3,0,0\r\n"
    "/scopy 1,0,0,7,9,0,100,100,3,200\r\n"
    "/point 0,12,12\r\n"
    "/pload 0,\"pic\",390,290\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quorel::fuzz::SetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorel::fuzz;
  ClearScratch();
  WriteScratchFile("pic", {reinterpret_cast<const char*>(data), size});
  WriteScratchFile("fuzz.qrs", kScript);
  RunScriptFile("fuzz.qrs");
  return 0;
}
