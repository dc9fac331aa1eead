// A GIF whose screen is far larger than its picture's data reach: the pixels the
// data draw, the rest of the picture white, the rest of the screen its background.
#include <gtest/gtest.h>

#include <string>

#include "graphics/picture_files.h"

namespace quorel {
namespace {

// A 300 x 200 screen of four colours, background entry 0, and a 100 x 100 picture
// at (50, 50) whose data draw three pixels of entry 1: the codes (3 bits, then 4)
// clear, 1, 1, 1, end, or the same without the clear code.
std::string Gif(std::string_view data, bool transparentBackground) {
  std::string gif("GIF89a\x2C\x01\xC8\x00\x81\x00\x00", 13);
  gif += std::string("\x10\x20\x30\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
  if (transparentBackground) gif += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
  gif += std::string("\x2C\x32\x00\x32\x00\x64\x00\x64\x00\x00\x02", 11);
  gif += static_cast<char>(data.size());
  gif += data;
  gif += std::string("\x00\x3B", 2);
  return gif;
}

TEST(GifScreen, APictureItsDataBarelyReachOnALargeScreen) {
  const Pixel kRed = MakePixel(255, 0, 0), kWhite = MakePixel(255, 255, 255), kBackground = MakePixel(16, 32, 48);
  const struct {
    const char* name;
    std::string file;
    Pixel outside;
  } cases[] = {
      {"clear code first", Gif(std::string_view("\x4C\x52", 2), false), kBackground},
      {"no clear code", Gif(std::string_view("\x49\x0A", 2), false), kBackground},
      {"transparent background", Gif(std::string_view("\x4C\x52", 2), true), kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    ASSERT_EQ(DecodePictureFile(c.file, image), LoadResult::kLoaded);
    ASSERT_EQ(image.Width(), 300);
    ASSERT_EQ(image.Height(), 200);
    for (int x : {50, 51, 52}) EXPECT_EQ(image.At(x, 50), kRed) << x;
    for (auto [x, y] : {std::pair{53, 50}, {149, 50}, {50, 51}, {149, 149}}) EXPECT_EQ(image.At(x, y), kWhite) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {49, 50}, {150, 50}, {50, 150}, {299, 199}})
      EXPECT_EQ(image.At(x, y), c.outside) << x << "," << y;
  }
}

}  // namespace
}  // namespace quorel
