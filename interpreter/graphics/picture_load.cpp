#include <QBuffer>
#include <QImageReader>

#include "graphics/pages.h"
#include "graphics/picture_complete.h"
#include "graphics/picture_files.h"
#include "regular_file.h"

namespace quorel {

namespace {

// The largest picture file read, and what the decoder may allocate for one
// picture: both the page cap at 4 bytes a pixel, with room for headers and rows.
constexpr int64_t kMaxFileBytes = Pages::kMaxPixels * 4 + (1 << 20);
constexpr int kAllocationLimitMiB = static_cast<int>(Pages::kMaxPixels * 4 / (1024 * 1024)) + 16;

bool TooLarge(const QSize& size) {
  return static_cast<int64_t>(size.width()) * size.height() > Pages::kMaxPixels;
}

// The picture laid on white: opaque pixels as they are, transparent ones white.
QImage OnWhite(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      int a = qAlpha(row[x]);
      auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      row[x] = qRgb(blend(qRed(row[x])), blend(qGreen(row[x])), blend(qBlue(row[x])));
    }
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

LoadResult Decode(const QByteArray& bytes, Image& buffer) {
  QBuffer device;
  device.setData(bytes);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device);
  reader.setAllocationLimit(kAllocationLimitMiB);
  reader.setAutoTransform(false);
  if (!reader.canRead()) return LoadResult::kBroken;
  QSize size = reader.size();
  if (size.isValid() && TooLarge(size)) return LoadResult::kTooLarge;
  QByteArray format = reader.format();
  QImage picture = reader.read();
  if (picture.isNull() || !PictureComplete(format, bytes)) return LoadResult::kBroken;
  if (TooLarge(picture.size())) return LoadResult::kTooLarge;
  QImage loaded = OnWhite(picture);
  if (loaded.isNull()) return LoadResult::kTooLarge;
  Image out(loaded.width(), loaded.height());
  if (out.Null()) return LoadResult::kTooLarge;
  for (int y = 0; y < out.Height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(loaded.constScanLine(y));
    std::copy(row, row + out.Width(), out.Row(y));
  }
  buffer = std::move(out);
  return LoadResult::kLoaded;
}

}  // namespace

LoadResult LoadPicture(const std::string& path, Image& buffer) {
  int error = 0;
  int fd = regularfile::OpenForReading(path, error);
  if (fd < 0) return LoadResult::kMissing;
  std::string bytes;
  switch (regularfile::ReadAll(fd, kMaxFileBytes, bytes, error)) {
    case regularfile::ReadResult::kTooLarge: return LoadResult::kTooLarge;
    case regularfile::ReadResult::kFailed: return LoadResult::kBroken;
    default: break;
  }
  return Decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), buffer);
}

}  // namespace quorel
