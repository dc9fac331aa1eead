/*
 * Renders each character through Qt into a one-bit mask. The font is built unsmoothed, the
 * character is drawn black on a white greyscale canvas sized by CanvasFor, and the canvas is
 * scanned for the tightest box of black pixels. That box becomes the glyph's offset from the pen
 * and its mask.
 */
#include "qt_glyph_source.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "graphics/font_names.h"

namespace quorel {

QFont QtGlyphSource::FontFor(const FontSpec& spec) {
  QString face = QString::fromStdU16String(InstalledFace(spec.face));
  QFont font;
  // A face that is not installed falls back to the Japanese proportional gothic.
  font.setFamilies({face, QStringLiteral("IPAPGothic")});
  font.setPixelSize(PixelSize(spec.points));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  // Together with the painter's hint below, this makes every drawn pixel pure black or white,
  // which the mask test row[x] == 0 depends on.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

LineMetrics QtGlyphSource::Metrics(const FontSpec& spec) {
  QFontMetrics metrics(FontFor(spec));
  return LineMetrics{metrics.ascent(), metrics.height()};
}

// Hinting may move ink a pixel or two, and the slant of a face without an italic
// of its own is not in the claim. A character that no installed font has may claim
// ink a hundred thousand pixels away.
QRect QtGlyphSource::CanvasFor(const QRect& ink, int advance, int pixelSize, bool italic) {
  // For a 16-pixel italic font, pad = 2 + 1 + 4 = 7 and reach = 64 + 7 = 71, so the canvas ends at
  // most 71 pixels left of, above or below the pen.
  int pad = 2 + pixelSize / 16 + (italic ? pixelSize / 4 : 0);
  int reach = 4 * pixelSize + pad;
  int left = std::max(std::min(0, ink.left()) - pad, -reach);
  int right = std::min(std::max(advance, ink.right()) + pad, std::max(advance, 0) + reach);
  // The top stays at least one row above the baseline and the bottom at or below it, so even an
  // empty ink box gives a canvas.
  int top = std::max(std::min(-1, ink.top()) - pad, -reach);
  int bottom = std::min(std::max(0, ink.bottom()) + pad, reach);
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

Glyph QtGlyphSource::Render(const FontSpec& spec, char32_t character) {
  QFont font = FontFor(spec);
  QFontMetrics metrics(font);
  QString text = QString::fromUcs4(&character, 1);
  Glyph glyph;
  glyph.advance = metrics.horizontalAdvance(text);
  QRect area = CanvasFor(metrics.boundingRect(text), glyph.advance, font.pixelSize(), spec.italic);
  int left = area.left(), top = area.top();
  QImage canvas(area.width(), area.height(), QImage::Format_Grayscale8);
  // A canvas too large to make returns the glyph with only its advance set.
  if (canvas.isNull()) return glyph;
  canvas.fill(0xFF);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    // The canvas's left and top are at or below zero, so drawing at (-left, -top) puts the pen's
    // point on the baseline inside it.
    painter.drawText(-left, -top, text);
  }
  int x0 = canvas.width(), y0 = canvas.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < canvas.height(); ++y) {
    const uchar* row = canvas.constScanLine(y);
    const uchar* first = std::find(row, row + canvas.width(), 0);
    if (first == row + canvas.width()) continue;
    const uchar* last = row + canvas.width() - 1;
    while (*last != 0) --last;
    x0 = std::min(x0, static_cast<int>(first - row)), x1 = std::max(x1, static_cast<int>(last - row));
    // Rows are visited top to bottom, so the last row with ink is y1.
    y0 = std::min(y0, y), y1 = y;
  }
  // With no black pixel at all, as for a space, only the advance is set.
  if (x1 < 0) return glyph;
  glyph.left = x0 + left;
  glyph.top = y0 + top;
  glyph.width = x1 - x0 + 1;
  glyph.height = y1 - y0 + 1;
  glyph.mask.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y) {
    const uchar* row = canvas.constScanLine(y0 + y) + x0;
    for (int x = 0; x < glyph.width; ++x) glyph.mask[static_cast<size_t>(y) * glyph.width + x] = row[x] == 0;
  }
  return glyph;
}

}  // namespace quorel
