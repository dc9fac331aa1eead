/*
 * Checks the value helpers. They write numbers as text at fifteen significant digits, read a
 * leading number out of text, round with range checks, and convert script values. They also strip
 * spaces, flatten line breaks, escape transcript fields and fold letter case. A failure arrives as
 * a RuntimeFault carrying its fault number.
 */
#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "core/faults.h"
#include "core/transcript.h"
#include "language/value.h"

namespace quorel {
namespace {

// Exponent form starts at 1E+15 and below 1E-04: 0.0001 stays plain but 0.00001 is "1E-05".
// 999999999999999.9 rounds up at fifteen digits to 1E+15. 0.1+0.2 rounds to "0.3", and -0 is
// written "0".
TEST(NumberText, WritesFifteenDigitsAndExponents) {
  struct Case { double n; const char16_t* text; } cases[] = {
      {3, u"3"}, {-2.5, u"-2.5"}, {1.0 / 3, u"0.333333333333333"}, {1e15, u"1E+15"},
      {1.5e-10, u"1.5E-10"}, {-0.0, u"0"}, {123456789012345, u"123456789012345"},
      {0.1 + 0.2, u"0.3"}, {1e20, u"1E+20"}, {0.0001, u"0.0001"}, {0.00001, u"1E-05"},
      {999999999999999.9, u"1E+15"}, {-1234.5, u"-1234.5"}, {1e300, u"1E+300"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.n), c.text) << c.n;
}

// Blanks are skipped anywhere, so " 1 2 3" reads 123, and 'd' works like 'E'. An exponent without
// digits is dropped ("1E" reads 1, "7e+x" reads 7). Text with no leading number, such as "=1",
// reads 0. &H is hex and &O is octal, and &HFFFF reads -1 while &h0FFFF reads 65535.
TEST(LeadingNumber, ReadsTheLongestLeadingNumber) {
  struct Case { const char16_t* text; double n; } cases[] = {
      {u"12abc", 12}, {u"abc", 0}, {u"", 0}, {u" 1 2 3", 123}, {u"1E3", 1000}, {u"1E+3", 1000},
      {u"1E", 1}, {u"2.5.5", 2.5}, {u"-7", -7}, {u"+4", 4}, {u".5", 0.5}, {u"1d2", 100},
      {u"&HFFFF", -1}, {u"&H10", 16}, {u"&h0FFFF", 65535}, {u"&HFFFFFFFF", -1},
      {u"&O17", 15}, {u"\t\n5", 5}, {u"=1", 0}, {u"& h 1 0", 16}, {u"1 e 2xyz", 100},
      {u" - 3 . 5abc", -3.5}, {u"7e+x", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.n) << std::string(c.text, c.text + 0);
}

// A result beyond the range of a double, or a hex number of nine digits, raises the overflow
// fault.
TEST(LeadingNumber, OverflowIsFaultSix) {
  for (const char16_t* t : {u"1E999", u"&H123456789"}) {
    try {
      LeadingNumber(t);
      ADD_FAILURE() << "no fault";
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, kFaultOverflow);
    }
  }
}

// Halves round to the even neighbour, so 32767.5 would become 32768, which is out of the 16-bit
// range and faults.
TEST(Rounding, HalvesGoToEvenAndRangesAreChecked) {
  EXPECT_EQ(RoundToInt16(2.5), 2);
  EXPECT_EQ(RoundToInt16(3.5), 4);
  EXPECT_EQ(RoundToInt16(-2.5), -2);
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  EXPECT_EQ(RoundToInt32(-2147483648.0), INT32_MIN);
  EXPECT_THROW(RoundToInt16(32767.5), RuntimeFault);
  EXPECT_THROW(RoundToInt32(2147483647.5), RuntimeFault);
  EXPECT_THROW(RoundToInt32(1e300), RuntimeFault);
}

TEST(ValueNumber, NumbersRoundToFifteenDigitsAndStringsReadTheirLead) {
  EXPECT_EQ(ValueNumber(ScriptValue::Number(0.1 + 0.2)), 0.3);
  // The raw sum differs from 0.3. Only the fifteen-digit rounding makes ValueNumber's result
  // equal.
  EXPECT_NE(0.1 + 0.2, 0.3);
  EXPECT_EQ(ValueNumber(ScriptValue::String(u"12abc")), 12);
  EXPECT_EQ(ValueNumber(ScriptValue::Number(1e20)), 1e20);
}

// Blanks around the number are allowed, and halves round to even (2.5 to 2, 3.5 to 4). "1 2",
// which LeadingNumber reads as 12, is a type mismatch here.
TEST(DirectConversion, StringsMustHoldANumberAlone) {
  EXPECT_EQ(ValueToInt32Direct(ScriptValue::String(u" 42 ")), 42);
  EXPECT_EQ(ValueToInt32Direct(ScriptValue::String(u"2.5")), 2);
  EXPECT_EQ(ValueToInt32Direct(ScriptValue::Number(3.5)), 4);
  for (const char16_t* t : {u"abc", u"", u"12abc", u"1 2"}) {
    try {
      ValueToInt32Direct(ScriptValue::String(t));
      ADD_FAILURE() << "no fault";
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, kFaultTypeMismatch);
    }
  }
}

// Only spaces are removed, not tabs, and everything after an unpaired quote is kept as it is.
TEST(StripSpaces, RemovesBlanksOutsideQuotesOnly) {
  struct Case { const char16_t* text; const char16_t* stripped; } cases[] = {
      {u"a b \"c d\" e", u"ab\"c d\"e"}, {u"x \"un paired", u"x\"un paired"},
      {u" \t1 ", u"\t1"}, {u"", u""}, {u"\"a\" \"b c\" d", u"\"a\"\"b c\"d"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripSpaces(c.text), c.stripped);
}

TEST(ValueNumber, CutsNumbersToFifteenDigits) {
  EXPECT_EQ(ValueNumber(ScriptValue::Number(123456789012345678.0)), 1.23456789012346e17);
  EXPECT_EQ(ValueNumber(ScriptValue::Number(1.0 / 3)), 0.333333333333333);
  EXPECT_EQ(ValueNumber(ScriptValue::String(u"1E+20")), 1e20);
  EXPECT_EQ(ValueText(ScriptValue::String(u"007")), u"007");
  // The largest double reads back from its 15-digit text as an overflow.
  EXPECT_EQ(NumberText(1.7976931348623157e308), u"1.79769313486232E+308");
  try {
    ValueNumber(ScriptValue::Number(1.7976931348623157e308));
    ADD_FAILURE() << "no fault";
  } catch (const RuntimeFault& f) {
    EXPECT_EQ(f.number, kFaultOverflow);
  }
}

// CR LF, a lone CR and a lone LF each give one blank. "\r\r\n" is a CR followed by a CR LF, and
// "\n\r" is two breaks, since LF CR is not a pair.
TEST(OnOneLine, EachLineBreakBecomesOneBlank) {
  struct Case { const char16_t* text; const char16_t* line; } cases[] = {
      {u"ab", u"ab"}, {u"a\r\nb", u"a b"}, {u"a\rb", u"a b"}, {u"a\nb", u"a b"},
      {u"\r\n\r\n", u"  "}, {u"\r\r\n", u"  "}, {u"\n\r", u"  "}, {u"a\r", u"a "},
      {u"", u""}, {u"x\r\ny\nz\r", u"x y z "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OnOneLine(c.text), c.line);
    Text out = u"> ";
    // AppendOnOneLine adds to whatever text is already there.
    AppendOnOneLine(out, c.text);
    EXPECT_EQ(out, Text(u"> ") + c.line);
  }
}

// A transcript line is its kind and each field as Escape gives it, TAB between them.
TEST(TranscriptLine, FieldsAreWrittenAsEscapeGivesThem) {
  // The fields cover tab and backslash, line breaks, non-ASCII text, a surrogate pair and lone
  // surrogates at either end.
  const Text fields[] = {u"", u"plain", u"a\tb\\c", u"x\r\ny\n", u"日本語", u"\U0001F600 pair",
                         Text(1, u'\xD800') + u"lone", u"tail\xDC00"};
  char* bytes = nullptr;
  size_t size = 0;
  {
    // The transcript lives in an inner scope. open_memstream updates bytes and size only on a
    // flush or close, and the buffer is read after the scope ends.
    Transcript transcript;
    transcript.Attach(open_memstream(&bytes, &size));
    for (const Text& f : fields) transcript.Write("msg", {f, u"\\end"});
  }
  std::string expected;
  for (const Text& f : fields)
    expected += "msg\t" + Transcript::Escape(f) + "\t" + Transcript::Escape(u"\\end") + "\n";
  EXPECT_EQ(std::string(bytes, size), expected);
  // Tab, backslash, CR and LF are escaped, and other characters are written as UTF-8.
  EXPECT_EQ(Transcript::Escape(u"a\tb\\c\r\n日"), "a\\tb\\\\c\\r\\n\xE6\x97\xA5");
  // A lone surrogate is written as U+FFFD, and a surrogate pair as one four-byte character.
  EXPECT_EQ(Transcript::Escape(Text(1, u'\xD800') + u"x\U0001F600"), "\xEF\xBF\xBDx\xF0\x9F\x98\x80");
  // The memstream's buffer belongs to the caller and is freed here.
  std::free(bytes);
}

TEST(LowerCase, NamesAreMatchedWithoutCase) {
  EXPECT_EQ(LowerCase(u"$ABC[1]"), u"$abc[1]");
  // Full-width letters fold like ASCII letters, while kana are left unchanged.
  EXPECT_EQ(LowerCase(u"$ＡＢ"), u"$ａｂ");
  EXPECT_EQ(LowerCase(u"$あ@X"), u"$あ@x");
}

}  // namespace
}  // namespace quorel
