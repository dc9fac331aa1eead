/*
 * Calls script-facing helpers directly, with no interpreter: hex text, code page 932 character
 * codes, signed number text and clock texts. Arguments out of range throw RuntimeFault with a
 * fault number from core/faults.h.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/faults.h"
#include "functions/char_codes.h"
#include "functions/clock_texts.h"
#include "functions/hex_text.h"
#include "functions/signed_number.h"

namespace quorel {
namespace {

TEST(HexText, PadsCutsAndTakesTheTwosComplement) {
  // A width of zero or less gives the minimal digits. A smaller width keeps only the lowest digits
  // (0x1234ABCD with 2 gives CD), and a larger one pads with zeros. Negatives appear as their
  // 32-bit two's complement, so -1 is FFFFFFFF.
  struct Case { int32_t value; int32_t digits; const char16_t* text; } cases[] = {
      {255, 4, u"00FF"}, {255, 1, u"F"}, {255, 0, u"FF"}, {255, -5, u"FF"}, {0, 0, u"0"},
      {0, 3, u"000"}, {-1, 0, u"FFFFFFFF"}, {-1, 4, u"FFFF"}, {INT32_MAX, 0, u"7FFFFFFF"},
      {INT32_MIN, 0, u"80000000"}, {INT32_MIN, 9, u"080000000"}, {0x1234ABCD, 2, u"CD"},
      {INT32_MIN, INT32_MIN, u"80000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.value << "," << c.digits;
  // 32767 is the widest width accepted, and the text is exactly that long.
  EXPECT_EQ(HexText(1, 32767).size(), 32767u);
}

TEST(HexText, AWidthBeyondAnyMeasurableLengthIsFaultSix) {
  // Widths from 32768 upward fault with overflow instead of building the text.
  for (int32_t digits : {32768, INT32_MAX}) {
    try {
      HexText(1, digits);
      ADD_FAILURE() << digits;
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, kFaultOverflow);
    }
  }
}

TEST(CharCodes, CodesAndCharactersOfCodePage932) {
  // Double-byte codes at or above 0x8000 come back negative, as the code minus 65536; あ at 0x82A0
  // gives -32096. CharOfCode accepts both that and the positive form. Half-width katakana are
  // single bytes and keep their positive codes.
  struct Case { char16_t c; int32_t code; } cases[] = {
      {u'A', 65}, {u'\0', 0}, {u'\x7F', 127}, {u'ｱ', 0xB1}, {u'ﾟ', 0xDF},
      {u'あ', 0x82A0 - 65536}, {u'漢', 0x8ABF - 65536}, {u'熙', 0xEAA4 - 65536}, {u'　', 0x8140 - 65536},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOfChar(c.c), c.code) << static_cast<int>(c.c);
    EXPECT_EQ(CharOfCode(c.code), c.c) << c.code;
    // Only codes that come back negative also have a positive spelling to check.
    if (c.code < 0) {
      EXPECT_EQ(CharOfCode(c.code + 65536), c.c) << c.code;
    }
  }
  // A character with two codes gives back the first of them.
  EXPECT_EQ(CharOfCode(0x8790), u'≒');
  EXPECT_EQ(CodeOfChar(u'≒'), 0x81E0 - 65536);
}

// Codes without a character decode to U+FFFD. Characters without a code, including U+FFFD itself
// and a lone surrogate, encode as 63, the code of '?'.
TEST(CharCodes, NoCharacterGivesTheReplacementAndBack63) {
  // A lone lead byte, a code with no character, a pair with no valid trail byte.
  for (int32_t code : {0x81, 0xA0, 0xFD, 0xFFFF, 0x4142, 0x8120, -32768})
    EXPECT_EQ(CharOfCode(code), u'\uFFFD') << code;
  for (char16_t c : {u'\uFFFD', u'€', u'\u00E9', u'\xD800'}) EXPECT_EQ(CodeOfChar(c), 63) << static_cast<int>(c);
}

TEST(CharCodes, CodesOutsideTheRangeAreFaultFive) {
  // The accepted range runs from -32768 through 65535, and anything outside it faults with invalid
  // argument.
  for (int32_t code : {-32769, 65536, INT32_MIN, INT32_MAX}) {
    try {
      CharOfCode(code);
      ADD_FAILURE() << code;
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, kFaultInvalidArgument);
    }
  }
}

TEST(SignedNumberText, BlankForZeroAndPositiveNumbers) {
  // Zero and positive numbers get a leading blank where negatives get the minus sign. Negative
  // zero counts as zero, and very large or small magnitudes use an exponent of at least two
  // digits.
  struct Case { double n; const char16_t* text; } cases[] = {
      {5, u" 5"}, {-5, u"-5"}, {0, u" 0"}, {-0.0, u" 0"}, {0.5, u" 0.5"}, {-0.25, u"-0.25"},
      {1e20, u" 1E+20"}, {-1.5e-7, u"-1.5E-07"},
  };
  for (const Case& c : cases) EXPECT_EQ(SignedNumberText(c.n), c.text) << c.n;
}

// tm_mon counts from 0, so 2 prints as 03. The date is YY/MM/DD with only the last two digits of
// the year, so 2000 gives 00.
TEST(ClockTexts, TwoDigitsEachWithLeadingZeros) {
  std::tm t{};
  t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3;
  t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 5;
  EXPECT_EQ(TimeText(t), u"09:05:03");
  EXPECT_EQ(DateText(t), u"24/03/05");
  t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 59;
  t.tm_year = 2000 - 1900, t.tm_mon = 11, t.tm_mday = 31;
  EXPECT_EQ(TimeText(t), u"23:59:59");
  EXPECT_EQ(DateText(t), u"00/12/31");
  t.tm_year = 1999 - 1900;
  EXPECT_EQ(DateText(t), u"99/12/31");
}

}  // namespace
}  // namespace quorel
