/*
 * Checks SharedText's copy-on-write. Copies share one buffer until one of them changes, a sole
 * holder changes its own buffer in place, and a change may read from the text itself. Repeated
 * appends grow the buffer geometrically.
 */
#include <gtest/gtest.h>

#include "language/shared_text.h"

namespace quorel {
namespace {

TEST(SharedText, CopiesShareUntilOneChanges) {
  SharedText a(u"abc");
  SharedText b = a;
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a.holders(), 2u);
  b.append(u"d");
  EXPECT_EQ(a, u"abc");
  EXPECT_EQ(b, u"abcd");
  EXPECT_TRUE(a.unique() && b.unique());
  SharedText c = b;
  c.assign(u"x");
  EXPECT_EQ(b, u"abcd");
  EXPECT_EQ(c, u"x");
  SharedText d = c;
  // Build gives the callback room for exactly the number of characters asked for. Here d has a new
  // buffer, so c is left alone.
  d.Build(2, [](char16_t* out) { out[0] = u'y', out[1] = u'z'; });
  EXPECT_EQ(c, u"x");
  EXPECT_EQ(d, u"yz");
}

TEST(SharedText, ChangesInPlaceWhileAlone) {
  SharedText a(u"abcdefgh");
  const char16_t* room = a.data();
  a.Build(3, [](char16_t* out) { out[0] = u'1', out[1] = u'2', out[2] = u'3'; });
  EXPECT_EQ(a.data(), room);
  EXPECT_EQ(a, u"123");
  a.append(u"45");
  EXPECT_EQ(a.data(), room);
  EXPECT_EQ(a, u"12345");
  a.Build(0, [](char16_t*) {});
  EXPECT_TRUE(a.empty());
}

TEST(SharedText, ReadsFromItselfWhileItChanges) {
  SharedText a(u"abcdef");
  // The source view points into a's own buffer and overlaps the destination.
  a.assign(a.view().substr(2, 3));  // overlapping, in place
  EXPECT_EQ(a, u"cde");
  // Appending a to itself needs more room, so the copy reads from the old buffer into the new one.
  a.append(a);  // into new room, read from the old
  EXPECT_EQ(a, u"cdecde");
  for (int k = 0; k < 12; ++k) a.append(a);  // in place once there is room
  EXPECT_EQ(a.size(), size_t{6} << 12);
  EXPECT_EQ(a.view().substr(a.size() - 6), u"cdecde");
}

TEST(SharedText, AppendsGrowByDoubling) {
  SharedText a;
  size_t grown = 0;
  const char16_t* room = nullptr;
  for (int k = 0; k < 100000; ++k) {
    a.append(u"ab");
    if (a.data() != room) ++grown, room = a.data();
  }
  EXPECT_EQ(a.size(), 200000u);
  // Doubling reaches 200000 characters in about 18 steps. The bound of 40 rules out growth by a
  // fixed amount.
  EXPECT_LT(grown, 40u);
}

}  // namespace
}  // namespace quorel
