// JPEG files whose Huffman tables declare more codes than a table holds are refused
// before stb_image, which would write past its table, reads them.
#include <gtest/gtest.h>

#include <string>

#include "graphics/picture_decode.h"

namespace quorel {
namespace {

// A DHT segment whose 16 counts add up to 267 (found by the picture fuzzer).
const std::string kOverfullTable(
    "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
    "\x00\x03\x02\x02\x03\x02\x02\x03\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04\x04\x05\x0A\x07"
    "\x07\x06\x08\x0C\x0A\x0C\x0C\x0B\x0A\x0B\x0B\x0D\x0E\x12\x10\x0D\x0E\x11\x0E\x0B\x0B\x10\x16\x10"
    "\x11\x13\x14\x15\x15\x15\x0C\x0F\x17\x18\x16\x14\x18\x12\x14\x15\x14\xFF\xC0\x00\x0B\x08\x00\x08"
    "\x00\x10\x01\x01\x11\x00\xFF\xC4\x00\x15\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\xFF\x0A\x00\x00\x09\x00\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x2A\x95\x50\xFF\xD9",
    162);

TEST(JpegTables, ATableOfMoreThan256CodesIsRefused) {
  EXPECT_FALSE(HuffmanTablesFit(kOverfullTable));
  Image out;
  EXPECT_EQ(DecodeWithStb(kOverfullTable, 1 << 20, out), DecodeResult::kBroken);
}

TEST(JpegTables, TablesOfAtMost256CodesPass) {
  std::string jpeg = kOverfullTable;
  size_t dht = jpeg.find("\xFF\xC4");
  ASSERT_NE(dht, std::string::npos);
  for (size_t i = dht + 5; i < dht + 21; ++i) jpeg[i] = i < dht + 7 ? 1 : 0;  // two codes
  EXPECT_TRUE(HuffmanTablesFit(jpeg));
  // Counts past the end of the file read as zeros, as stb_image reads them.
  EXPECT_TRUE(HuffmanTablesFit(std::string("\xFF\xD8\xFF\xC4\x00\x20\x00\x10", 8)));
}

}  // namespace
}  // namespace quorel
