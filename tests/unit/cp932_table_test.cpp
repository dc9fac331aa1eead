// The built-in code page 932 tables against glibc's iconv "CP932", every code both ways.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "cp932.h"

namespace {

constexpr char16_t kNone = 0xFFFD;

class Cp932AgainstIconv : public testing::Test {
 protected:
  void SetUp() override {
    toUtf16_ = iconv_open("UTF-16LE", "CP932");
    fromUtf16_ = iconv_open("CP932", "UTF-16LE");
    ASSERT_NE(toUtf16_, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(fromUtf16_, reinterpret_cast<iconv_t>(-1));
  }
  void TearDown() override {
    iconv_close(toUtf16_);
    iconv_close(fromUtf16_);
  }

  // The one character iconv makes of the bytes; kNone for an error or any other count.
  char16_t IconvDecode(const uint8_t* bytes, size_t len) {
    char16_t out[4] = {};
    char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
    char* to = reinterpret_cast<char*>(out);
    size_t inLeft = len, outLeft = sizeof(out);
    iconv(toUtf16_, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(toUtf16_, &in, &inLeft, &to, &outLeft);
    if (r == static_cast<size_t>(-1) || inLeft != 0 || outLeft != sizeof(out) - 2) return kNone;
    return out[0];
  }

  // The bytes iconv gives the character; empty when it has none.
  std::string IconvEncode(char16_t c) {
    char out[4] = {};
    char* in = reinterpret_cast<char*>(&c);
    char* to = out;
    size_t inLeft = sizeof(c), outLeft = sizeof(out);
    iconv(fromUtf16_, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(fromUtf16_, &in, &inLeft, &to, &outLeft);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return {};
    return std::string(out, sizeof(out) - outLeft);
  }

  iconv_t toUtf16_{};
  iconv_t fromUtf16_{};
};

TEST_F(Cp932AgainstIconv, EveryOneByteCode) {
  for (int b = 0; b < 256; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    // A lead byte alone is no character, whatever iconv makes of it.
    char16_t expected = cp932::isLeadByte(byte) && b != 0x7F ? kNone : IconvDecode(&byte, 1);
    EXPECT_EQ(static_cast<int>(cp932::decodeSingle(byte)), static_cast<int>(expected)) << std::hex << b;
  }
}

TEST_F(Cp932AgainstIconv, EveryTwoByteCode) {
  int mapped = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      uint8_t two[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      char16_t expected = IconvDecode(two, 2);
      char16_t got = cp932::decodePair(two[0], two[1]);
      if (got != expected) ADD_FAILURE() << std::hex << lead << " " << trail << ": " << int(got) << " != " << int(expected);
      if (got != kNone) ++mapped;
    }
  }
  EXPECT_EQ(mapped, 9604);
}

TEST_F(Cp932AgainstIconv, EveryCharacterEncodesAsIconvChooses) {
  int failures = 0;
  for (int c = 0; c < 0x10000; ++c) {
    uint8_t code[2];
    int n = cp932::encodeChar(static_cast<char16_t>(c), code);
    std::string got(reinterpret_cast<char*>(code), n);
    std::string expected = IconvEncode(static_cast<char16_t>(c));
    if (got != expected && ++failures <= 20) ADD_FAILURE() << "U+" << std::hex << c;
  }
  EXPECT_EQ(failures, 0);
}

// Characters with more than one code, and characters that only encode.
TEST(Cp932, EncoderChoicesAmongDuplicates) {
  struct Case {
    char16_t c;
    std::string bytes;
  } cases[] = {
      {u'\u2252', "\x81\xE0"},  // ≒: the JIS row, not the NEC row 13 copy
      {u'\u2160', "\x87\x54"},  // Ⅰ: NEC row 13, not the IBM copy
      {u'\u2170', "\xFA\x40"},  // ⅰ: the IBM extension, not the NEC-selected copy
      {u'\uFFE2', "\x81\xCA"},  // ￢
      {u'\u00A5', "\x5C"},      // ¥ only encodes
      {u'\u301C', "\x81\x60"},  // 〜 only encodes; ～ (U+FF5E) decodes from 8160
  };
  for (const Case& k : cases) {
    EXPECT_EQ(cp932::encode(std::u16string(1, k.c)), k.bytes) << std::hex << static_cast<int>(k.c);
    EXPECT_EQ(cp932::decode(cp932::encode(std::u16string(1, k.c))).size(), 1u);
  }
  EXPECT_EQ(cp932::decode("\xED\x40\xFA\x5C\x81\x60"), u"\u7E8A\u7E8A\uFF5E");
}

}  // namespace
