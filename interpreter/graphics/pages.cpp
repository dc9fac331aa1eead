#include "graphics/pages.h"

#include <QFontMetrics>
#include <QPainter>

#include "graphics/font_names.h"

namespace quorel {

QRgb ToQRgb(Colour c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
Colour FromQRgb(QRgb c) {
  return static_cast<Colour>(qRed(c)) | (static_cast<Colour>(qGreen(c)) << 8) |
         (static_cast<Colour>(qBlue(c)) << 16);
}

Pages::Pages() {
  for (int p = 0; p < kCount; ++p) {
    images_[p] = QImage(1, 1, QImage::Format_RGB32);
    images_[p].fill(ToQRgb(states_[p].back));
  }
  buffer_ = QImage(1, 1, QImage::Format_RGB32);
  buffer_.fill(Qt::white);
}

bool Pages::Resize(int page, int width, int height) {
  if (static_cast<int64_t>(width) * height > kMaxPixels) return false;
  QImage next(width, height, QImage::Format_RGB32);
  if (next.isNull()) return false;
  next.fill(ToQRgb(states_[page].back));
  {
    QPainter painter(&next);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, images_[page]);
  }
  images_[page] = std::move(next);
  if (page == 0 && view_) view_->ResizeClient(width, height);
  return true;
}

void Pages::Clear(int page) {
  images_[page].fill(ToQRgb(states_[page].back));
  states_[page].printX = 0;
  states_[page].printY = 0;
  Touched(page, images_[page].rect());
}

void Pages::Refresh(int page) {
  if (page != 0) return;
  pending_ = QRect();
  if (view_) view_->RepaintNow(images_[0].rect());
}

void Pages::RefreshArea(int page, const QRect& area) {
  if (page != 0) return;
  QRect shown = area.united(pending_).intersected(images_[0].rect());
  pending_ = QRect();
  if (view_ && !shown.isEmpty()) view_->RepaintNow(shown);
}

void Pages::Touched(int page, const QRect& area) {
  if (page != 0) return;
  QRect touched = area.intersected(images_[0].rect());
  if (touched.isEmpty()) return;
  pending_ = pending_.united(touched);
  if (view_) view_->ScheduleRepaint(touched);
}

QFont Pages::FontFor(const PageState& state) {
  QString face = QString::fromStdU16String(InstalledFace(state.face));
  QFont font;
  // A face that is not installed falls back to the Japanese proportional gothic.
  font.setFamilies({face, QStringLiteral("IPAPGothic")});
  font.setPixelSize(std::max(1, (state.points * 96 + 36) / 72));
  font.setBold(state.bold);
  font.setItalic(state.italic);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

int Pages::LineHeight(const PageState& state) {
  return QFontMetrics(FontFor(state)).height();
}

void Pages::PrintText(int page, TextView text) {
  PageState& st = states_[page];
  QFont font = FontFor(st);
  QFontMetrics metrics(font);
  if (!text.empty()) {
    // Characters of the code page advance at least one pixel each, so no page shows
    // more of one line than this; the rest is clipped away in any case.
    constexpr size_t kMostVisible = 65536;
    QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(std::min(text.size(), kMostVisible)));
    QPainter painter(&images_[page]);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(ToQRgb(st.fore)));
    painter.drawText(st.printX, st.printY + metrics.ascent(), s);
    // Italic and some glyphs reach left of the print position or past the line.
    QRect ink = metrics.boundingRect(s).translated(st.printX, st.printY + metrics.ascent());
    QRect area = QRect(st.printX, st.printY, metrics.horizontalAdvance(s) + metrics.maxWidth(),
                       metrics.height()).united(ink.adjusted(-1, -1, 1, 1));
    painter.end();
    Touched(page, area);
  }
  st.printX = 0;
  st.printY = std::min(st.printY + metrics.height(), 1 << 30);
}

}  // namespace quorel
