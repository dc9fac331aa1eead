// Text drawn glyph by glyph from the desktop glyph source puts exactly the pixels
// on a page that Qt's own text drawing puts there for the whole line at once.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <random>
#include <sstream>

#include "graphics/text.h"
#include "page_image.h"
#include "qt_glyph_source.h"

namespace quorel {
namespace {

// The line as Qt draws it: top-left corner at (x, y), no smoothing.
void DrawWithQt(QImage& image, const FontSpec& spec, int x, int y, const QString& text, QRgb colour) {
  QFont font = QtGlyphSource::FontFor(spec);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(font);
  painter.setPen(QColor(colour));
  painter.drawText(x, y + QFontMetrics(font).ascent(), text);
}

QImage Copied(const Image& page) { return PageAsQImage(page).copy(); }

int DifferingPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(TextPixels, GlyphByGlyphMatchesQtOnRandomLines) {
  const char16_t* faces[] = {u"ＭＳ Ｐゴシック", u"ＭＳ ゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐ明朝", u"Unknown Face"};
  const std::u16string characters =
      u"AVAWToTaLTfiflffi.,;:!?()[]{}'\"-=+*/\\ 0123456789abcdefgjpqyzABCDEFGQWXYZ"
      u"あいうえおかきくけこ漢字表示、。「」ｱｲｳｴｵ…―～￥\t\r\n　";
  QtGlyphSource source;
  GlyphCache cache(source);
  std::mt19937 random(23);
  for (int round = 0; round < 300; ++round) {
    // Mostly the sizes scripts use, now and then a huge one.
    int points = round % 25 == 0 ? 100 + static_cast<int>(random() % 300) : 1 + static_cast<int>(random() % 40);
    FontSpec font{faces[random() % 5], points, random() % 2 == 1, random() % 2 == 1};
    Text text;
    for (int n = 1 + random() % 12; n > 0; --n) text.push_back(characters[random() % characters.size()]);
    int x = static_cast<int>(random() % 60) - 20, y = static_cast<int>(random() % 60) - 20;
    Pixel colour = MakePixel(random() % 256, random() % 256, random() % 256);
    Image ours(points > 40 ? 900 : 200, points > 40 ? 500 : 80, MakePixel(250, 250, 250));
    QImage theirs = Copied(ours);
    DrawText(ours, cache, font, x, y, text, colour);
    DrawWithQt(theirs, font, x, y, QString::fromStdU16String(text), colour);
    std::ostringstream what;
    what << "points " << font.points << " bold " << font.bold << " italic " << font.italic << " at " << x << ","
         << y;
    if (points <= 40) {
      ASSERT_EQ(Copied(ours), theirs) << what.str();
    } else {
      // Huge glyphs Qt fills as outlines, and an outline filled at another place
      // on the page may round one edge pixel the other way.
      EXPECT_LE(DifferingPixels(Copied(ours), theirs), 2) << what.str();
    }
  }
}

TEST(TextPixels, LineHeightAndAscentAreQtMetrics) {
  QtGlyphSource source;
  for (int points : {1, 9, 12, 40, 300}) {
    FontSpec font{u"ＭＳ Ｐゴシック", points, false, false};
    QFontMetrics metrics(QtGlyphSource::FontFor(font));
    LineMetrics m = source.Metrics(font);
    EXPECT_EQ(m.lineHeight, metrics.height());
    EXPECT_EQ(m.ascent, metrics.ascent());
  }
  // The default font's lines are 17 pixels apart, as the script fixtures expect.
  EXPECT_EQ(source.Metrics(FontSpec{u"ＭＳ Ｐゴシック", 12, false, false}).lineHeight, 17);
}

// Qt may place the ink of a character no installed font has a hundred thousand
// pixels away (U+0702 did so under the fuzzers): the canvas must not follow it.
TEST(TextPixels, TheCanvasHoldsTheInkAndStaysNearThePen) {
  QRect usual = QtGlyphSource::CanvasFor(QRect(1, -12, 7, 12), 8, 16, false);
  EXPECT_TRUE(usual.contains(QRect(0, -12, 9, 13))) << usual.x() << "," << usual.y();
  EXPECT_LE(usual.width() * usual.height(), 20 * 20);
  for (QRect far : {QRect(100000, 100000, 16, 16), QRect(-100000, -100000, 16, 16), QRect(0, 0, 200000, 200000)}) {
    QRect canvas = QtGlyphSource::CanvasFor(far, 16, 16, true);
    EXPECT_TRUE(canvas.contains(QRect(0, -1, 17, 2)));
    EXPECT_LE(std::max(canvas.width(), canvas.height()), 2 * (4 * 16 + 8) + 17) << far.x();
  }
}

}  // namespace
}  // namespace quorel
