// Pages as Qt sees them, for painting the window: no pixel is copied.
#pragma once
#include <QImage>
#include <QRect>

#include "graphics/image.h"

namespace quorel {

inline QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// A read-only view of the page's pixels; valid while the page keeps its size.
inline QImage PageAsQImage(const Image& page) {
  return QImage(reinterpret_cast<const uchar*>(page.Data()), page.Width(), page.Height(),
                static_cast<qsizetype>(page.Width()) * 4, QImage::Format_RGB32);
}

}  // namespace quorel
