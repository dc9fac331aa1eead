// Every picture fixture decodes to the pixels Qt's own readers give, laid on
// white the way the loading buffer always did.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/picture_files.h"
#include "jpeg_decoder.h"

namespace quorel {
namespace {

QImage QtDecoded(const std::string& bytes) {
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer device(&data);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  QImage picture = reader.read();
  if (picture.isNull()) return picture;
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      int a = qAlpha(row[x]);
      auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      row[x] = qRgb(blend(qRed(row[x])), blend(qGreen(row[x])), blend(qBlue(row[x])));
    }
  }
  return image;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The largest difference of one colour channel between the two pictures.
int LargestDifference(const Image& ours, const QImage& theirs) {
  int most = 0;
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      Pixel a = ours.At(x, y);
      QRgb b = theirs.pixel(x, y);
      most = std::max({most, std::abs(RedOf(a) - qRed(b)), std::abs(GreenOf(a) - qGreen(b)),
                       std::abs(BlueOf(a) - qBlue(b))});
    }
  return most;
}

// Both pictures side by side, a pixel as RRGGBB, for a failure message.
std::string Dump(const Image& ours, const QImage& theirs) {
  std::string text;
  char cell[32];
  for (int y = 0; y < ours.Height(); ++y) {
    for (int x = 0; x < ours.Width(); ++x) std::snprintf(cell, sizeof cell, " %06x", ours.At(x, y) & 0xFFFFFF), text += cell;
    text += "  |";
    for (int x = 0; x < theirs.width(); ++x) std::snprintf(cell, sizeof cell, " %06x", theirs.pixel(x, y) & 0xFFFFFF), text += cell;
    text += "\n";
  }
  return text;
}

TEST(PictureDecode, EveryFixtureGivesQtsPixels) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PICTURE_DIR)) {
    std::string name = entry.path().filename().string();
    // Damaged files are the other test's; Qt leaves the pixels that run-length
    // data skip uninitialised, so those are compared with their expected pixels only.
    if (name.starts_with("damaged") || name.find("_cut") != std::string::npos ||
        name.find("_delta") != std::string::npos)
      continue;
    SCOPED_TRACE(name);
    std::string bytes = Bytes(entry.path());
    QImage theirs = QtDecoded(bytes);
    Image ours;
    ASSERT_EQ(DecodePictureFile(bytes, ours, DecodeJpegWithLibjpeg), LoadResult::kLoaded);
    ASSERT_FALSE(theirs.isNull());
    ASSERT_EQ(ours.Width(), theirs.width());
    ASSERT_EQ(ours.Height(), theirs.height());
    EXPECT_EQ(LargestDifference(ours, theirs), 0) << Dump(ours, theirs);
    if (entry.path().extension() == ".jpg") {
      // stb_image, which platforms without libjpeg use, rounds its colour conversion
      // and upsampling differently: a level or two in a channel.
      Image portable;
      ASSERT_EQ(DecodePictureFile(bytes, portable), LoadResult::kLoaded);
      EXPECT_LE(LargestDifference(portable, theirs), 2);
    }
    ++files;
  }
  EXPECT_GE(files, 20);
}

}  // namespace
}  // namespace quorel
