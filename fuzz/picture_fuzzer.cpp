// Picture file bytes loaded by /pload, copied through a mask by /mscopy and
// /mcopy, scaled by /scopy and read back by /point; a JPEG also decoded as the
// web engine decodes it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QBuffer>
#include <QImageReader>

#include "graphics/pages.h"
#include "graphics/picture_files.h"
#include "harness.h"

namespace {

// A picture of more than 4 Mi pixels (the program takes up to 64 Mi) takes seconds
// to load in this build; such pictures are left to the script fixtures.
constexpr int64_t kMostPixels = 4 << 20;

bool SlowToLoad(const uint8_t* data, size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QSize s = reader.size();
  int64_t pixels = static_cast<int64_t>(s.width()) * s.height();
  return s.isValid() && pixels > kMostPixels && pixels <= quorel::Pages::kMaxPixels;
}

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
  if (SlowToLoad(data, size)) return -1;
  // The script loads a JPEG through libjpeg; platforms without it (the web) decode it
  // themselves, arithmetic-coded ones through a Huffman-coded copy.
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.substr(0, 2) == "\xFF\xD8") {
    quorel::Image portable;
    quorel::DecodePictureFile(bytes, portable);
  }
  RestoreScratch();
  WriteScratchFile("pic", {reinterpret_cast<const char*>(data), size});
  WriteScratchFile("fuzz.qrs", kScript);
  RunScriptFile("fuzz.qrs");
  return 0;
}
