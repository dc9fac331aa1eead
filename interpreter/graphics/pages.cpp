/*
 * Keeps the eight page images, their drawing states, the picture loading buffer and a glyph cache,
 * and ties page 0 to an optional window. Drawing on page 0 reports its area through Touched, which
 * gathers it into pending_ and asks the window for a later repaint. Refresh and RefreshArea paint
 * at once and empty pending_. Every call on another page changes only that page's image and state
 * and never reaches the window.
 */
#include "graphics/pages.h"

#include <algorithm>

namespace quorel {

Pages::Pages(GlyphSource& glyphs) : glyphs_(glyphs) {
  // Each page starts as a single pixel in its state's back colour, which is white unless changed.
  for (int p = 0; p < kCount; ++p) images_[p] = Image(1, 1, ToPixel(states_[p].back));
  buffer_ = Image(1, 1, MakePixel(255, 255, 255));
}

bool Pages::Resize(int page, int width, int height) {
  // The product is taken in 64 bits so that sizes such as 32767 x 32767 are compared with the cap
  // without overflowing.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels) return false;
  const Image& old = images_[page];
  // At its own size every pixel stays: nothing to make or copy.
  if (old.Width() != width || old.Height() != height) {
    Image next(width, height, ToPixel(states_[page].back));
    if (next.Null()) return false;
    // The overlapping top-left part is kept. Shrinking 400 x 300 to 200 x 500 copies 200 x 300
    // pixels, and the rest takes the background.
    int keepWidth = std::min(width, old.Width()), keepHeight = std::min(height, old.Height());
    for (int y = 0; y < keepHeight; ++y) std::copy(old.Row(y), old.Row(y) + keepWidth, next.Row(y));
    images_[page] = std::move(next);
  }
  // The window is resized even when the page kept its size.
  if (page == 0 && view_) view_->ResizeClient(width, height);
  return true;
}

void Pages::Clear(int page) {
  images_[page].Fill(ToPixel(states_[page].back));
  states_[page].printX = 0;
  states_[page].printY = 0;
  Touched(page, images_[page].Bounds());
}

void Pages::PrepareStartScreen() {
  PageState& zero = states_[0];
  // The state is set before Resize so that any new area already takes the black background.
  zero.points = 12;
  zero.fore = 0xFFFFFF;
  zero.back = 0x000000;
  Resize(0, 400, 300);
  Clear(0);
}

void Pages::Refresh(int page) {
  if (page != 0) return;
  // The whole page is painted, so nothing touched stays pending.
  pending_ = Rect{};
  if (view_) view_->RepaintNow(images_[0].Bounds());
}

void Pages::RefreshArea(int page, const Rect& area) {
  if (page != 0) return;
  // The pending area is painted too, and both are clipped to the page.
  Rect shown = area.United(pending_).Intersected(images_[0].Bounds());
  pending_ = Rect{};
  if (view_ && !shown.Empty()) view_->RepaintNow(shown);
}

void Pages::Touched(int page, const Rect& area) {
  if (page != 0) return;
  Rect touched = area.Intersected(images_[0].Bounds());
  if (touched.Empty()) return;
  pending_ = pending_.United(touched);
  if (view_) view_->ScheduleRepaint(touched);
}

void Pages::PrintText(int page, TextView text) {
  PageState& st = states_[page];
  FontSpec font = st.Font();
  Rect area = DrawText(images_[page], glyphs_, font, st.printX, st.printY, text, ToPixel(st.fore));
  Touched(page, area);
  st.printX = 0;
  // The cap of 2^30 keeps the print position from overflowing after many lines.
  st.printY = std::min(st.printY + glyphs_.Metrics(font).lineHeight, 1 << 30);
}

}  // namespace quorel
