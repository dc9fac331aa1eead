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
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

LineMetrics QtGlyphSource::Metrics(const FontSpec& spec) {
  QFontMetrics metrics(FontFor(spec));
  return LineMetrics{metrics.ascent(), metrics.height()};
}

Glyph QtGlyphSource::Render(const FontSpec& spec, char32_t character) {
  QFont font = FontFor(spec);
  QFontMetrics metrics(font);
  QString text = QString::fromUcs4(&character, 1);
  Glyph glyph;
  glyph.advance = metrics.horizontalAdvance(text);
  // The canvas holds the line box and the ink the font claims, with room to
  // spare: hinting may move a glyph's ink a pixel or two beyond its box.
  QRect ink = metrics.boundingRect(text);
  int pad = 2 + font.pixelSize() / 4;
  int left = std::min(0, ink.left()) - pad, right = std::max(glyph.advance, ink.right()) + pad;
  int top = std::min(-metrics.ascent(), ink.top()) - pad;
  int bottom = std::max(metrics.descent(), ink.bottom()) + pad;
  QImage canvas(right - left + 1, bottom - top + 1, QImage::Format_RGB32);
  if (canvas.isNull()) return glyph;
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    painter.drawText(-left, -top, text);
  }
  auto covered = [&](int x, int y) {
    return (reinterpret_cast<const QRgb*>(canvas.constScanLine(y))[x] & 0xFFFFFF) == 0;
  };
  int x0 = canvas.width(), y0 = canvas.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (covered(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return glyph;
  glyph.left = x0 + left;
  glyph.top = y0 + top;
  glyph.width = x1 - x0 + 1;
  glyph.height = y1 - y0 + 1;
  glyph.mask.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x) glyph.mask[static_cast<size_t>(y) * glyph.width + x] = covered(x0 + x, y0 + y);
  return glyph;
}

}  // namespace quorel
