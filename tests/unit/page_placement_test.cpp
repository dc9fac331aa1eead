// Where page 0 lies in a zoomed or fullscreen window, and which page pixel the mouse is on.
#include "page_placement.h"

#include <gtest/gtest.h>

namespace quorel {
namespace {

TEST(PagePlacement, AutomaticZoomFitsThreeQuartersOfTheScreen) {
  struct Case {
    QSize page, screen;
    int zoom;
  };
  const Case cases[] = {
      {{400, 300}, {1920, 1080}, 2},  // 1200 x 900 would pass 810
      {{400, 300}, {3840, 2160}, 5},  // 2400 x 1800 would pass 1620
      {{400, 300}, {1024, 768}, 1},   {{400, 300}, {1600, 1200}, 3},
      {{400, 300}, {640, 480}, 1},    // too small even for zoom 1: still 1
      {{10, 10}, {3840, 2160}, 8},    // never above 8
      {{400, 300}, {0, 0}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutomaticZoom(c.page, c.screen), c.zoom) << c.screen.width() << "x" << c.screen.height();
}

TEST(PagePlacement, WindowedScaleStopsBeforeAHugeWindow) {
  EXPECT_EQ(WindowedScale(3, {400, 300}), 3);
  EXPECT_EQ(WindowedScale(8, {1024, 768}), 8);
  EXPECT_EQ(WindowedScale(8, {2048, 100}), 4);
  EXPECT_EQ(WindowedScale(8, {4097, 100}), 1);
  EXPECT_EQ(WindowedScale(8, {100, 32767}), 1);
  EXPECT_EQ(WindowedScale(0, {400, 300}), 1);
}

TEST(PagePlacement, FullscreenCentresTheLargestWholeScale) {
  PagePlacement p = CentredPlacement({400, 300}, {1920, 1080});
  EXPECT_EQ(p.scale, 3);
  EXPECT_EQ(p.origin, QPoint(360, 90));
  p = CentredPlacement({320, 200}, {1920, 1080});
  EXPECT_EQ(p.scale, 5);
  EXPECT_EQ(p.origin, QPoint(160, 40));
  // A page larger than the screen keeps its top-left corner in view.
  p = CentredPlacement({3000, 500}, {1920, 1080});
  EXPECT_EQ(p.scale, 1);
  EXPECT_EQ(p.origin, QPoint(0, 290));
}

TEST(PagePlacement, WindowPositionsGiveThePagePixelUnderThem) {
  const QSize page(400, 300);
  const PagePlacement zoom3{3, {0, 0}};
  const PagePlacement full{3, {360, 90}};
  struct Case {
    const PagePlacement* p;
    QPointF at;
    std::optional<QPoint> pixel;
  };
  const Case cases[] = {
      {&zoom3, {0, 0}, QPoint(0, 0)},       {&zoom3, {2.9, 2.9}, QPoint(0, 0)},
      {&zoom3, {3, 5}, QPoint(1, 1)},       {&zoom3, {1199, 899}, QPoint(399, 299)},
      {&zoom3, {1200, 10}, std::nullopt},   {&zoom3, {-0.5, 10}, std::nullopt},
      {&full, {360, 90}, QPoint(0, 0)},     {&full, {359, 400}, std::nullopt},
      {&full, {1559, 989}, QPoint(399, 299)}, {&full, {1560, 500}, std::nullopt},
      {&full, {500, 89}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PagePixelAt(*c.p, page, c.at), c.pixel) << c.at.x() << "," << c.at.y();
}

TEST(PagePlacement, RepaintAreasMapBothWays) {
  const QSize page(400, 300);
  const PagePlacement full{3, {360, 90}};
  EXPECT_EQ(WindowArea(full, QRect(10, 20, 5, 6)), QRect(390, 150, 15, 18));
  // A window area that cuts page pixels covers them whole; the border is left out.
  EXPECT_EQ(PageArea(full, page, QRect(391, 151, 3, 1)), QRect(10, 20, 2, 1));
  EXPECT_EQ(PageArea(full, page, QRect(0, 0, 1920, 1080)), QRect(0, 0, 400, 300));
  EXPECT_TRUE(PageArea(full, page, QRect(0, 0, 360, 1080)).isEmpty());
}

}  // namespace
}  // namespace quorel
