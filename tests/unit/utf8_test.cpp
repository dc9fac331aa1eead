// UTF-8 bytes written and read back at every sequence length and its edges.
#include <gtest/gtest.h>

#include <vector>

#include "utf8.h"

namespace {

TEST(Utf8, WrittenCharactersReadBackWhole) {
  const char32_t characters[] = {0x00, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0x8868 /* 表 */,
                                 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (char32_t c : characters) {
    std::string bytes;
    utf8::appendUtf8(bytes, c);
    EXPECT_EQ(bytes.size(), c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << std::hex << static_cast<uint32_t>(c);
    char32_t back = 0;
    EXPECT_EQ(utf8::decodeAt(bytes, 0, back), bytes.size()) << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(static_cast<uint32_t>(back), static_cast<uint32_t>(c));
  }
}

TEST(Utf8, KnownBytes) {
  std::string bytes;
  utf8::appendUtf8(bytes, 0x8868);
  utf8::appendUtf8(bytes, 0x1F600);
  EXPECT_EQ(bytes, "\xE8\xA1\xA8\xF0\x9F\x98\x80");
}

}  // namespace

namespace {

TEST(Utf8, Utf16PairsJoinAndLoneSurrogatesStay) {
  const std::u16string text = u"a\U0001F600\xD800" u"b\xDC41";
  std::vector<uint32_t> got;
  for (size_t i = 0; i < text.size();) got.push_back(utf8::nextUtf16(text, i));
  EXPECT_EQ(got, (std::vector<uint32_t>{0x61, 0x1F600, 0xD800, 0x62, 0xDC41}));
}

}  // namespace

namespace {

// A text without the mark is UTF-8 when all of it is well formed and it has a
// three-byte sequence; what follows a zero byte is not part of a script.
TEST(Utf8, DetectorTakesWellFormedTextWithAThreeByteSequence) {
  const std::pair<std::string, bool> cases[] = {
      {"/msg \"\xE3\x81\x82\"\n", true},
      {"\xE6\xBC\xA2\xC3\xA9\xF0\x9F\x98\x80", true},
      {"/msg \"hi\"\n", false},                      // ASCII alone
      {"caf\xC3\xA9", false},                        // two-byte sequences alone
      {"\xF0\x9F\x98\x80", false},                   // a four-byte sequence alone
      {"\xE3\x81\x82\xE3\x81", false},               // cut short at the end
      {"\xE3\x81\x82\x82\xA0", false},               // then code page 932 "あ"
      {"\xE0\x80\x80\xE3\x81\x82", false},           // an overlong form
      {"\xED\xA0\x80\xE3\x81\x82", false},           // a surrogate
      {std::string("a\0\xE3\x81\x82", 5), false},    // after the zero byte
      {std::string("\xE3\x81\x82\0\x82\xA0", 6), true},
      {"", false},
  };
  for (const auto& [bytes, isUtf8] : cases) EXPECT_EQ(utf8::looksLikeUtf8(bytes), isUtf8) << bytes;
}

}  // namespace
