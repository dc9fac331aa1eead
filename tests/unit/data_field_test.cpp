#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/faults.h"
#include "input/data_field.h"

namespace quorel {
namespace {

// A temporary file holding `bytes`, positioned at its start.
std::FILE* FileWith(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Every field until the end, each as "n:NUMBER", "s:TEXT" or "empty".
std::vector<std::string> AllFields(const std::string& bytes) {
  std::FILE* f = FileWith(bytes);
  std::vector<std::string> out;
  while (!AtEndOfData(f)) {
    DataField field = ReadDataField(f);
    if (field.kind == DataField::kNumber) out.push_back("n:" + std::to_string(field.number));
    if (field.kind == DataField::kString) out.push_back("s:" + std::string(field.text.begin(), field.text.end()));
    if (field.kind == DataField::kEmpty) out.push_back("empty");
  }
  std::fclose(f);
  return out;
}

using Fields = std::vector<std::string>;

TEST(DataField, SplitsAtCommasAndEveryKindOfLineEnd) {
  EXPECT_EQ(AllFields("a,b\r\nc\rd\ne"), (Fields{"s:a", "s:b", "s:c", "s:d", "s:e"}));
  // CR LF is one line end; LF CR is two.
  EXPECT_EQ(AllFields("a\r\n\r\nb"), (Fields{"s:a", "empty", "s:b"}));
  EXPECT_EQ(AllFields("a\n\rb"), (Fields{"s:a", "empty", "s:b"}));
  EXPECT_EQ(AllFields("a,\r\n"), (Fields{"s:a", "empty"}));
  EXPECT_EQ(AllFields("a,"), (Fields{"s:a"}));
  EXPECT_EQ(AllFields(""), (Fields{}));
  EXPECT_EQ(AllFields("\r\n"), (Fields{"empty"}));
  EXPECT_EQ(AllFields("   \r\n"), (Fields{"empty"}));
}

TEST(DataField, NumbersAreWholeDecimalFields) {
  struct Case { const char* bytes; const char* field; } cases[] = {
      {"120", "n:120.000000"},   {" \t-2.5 \r\n", "n:-2.500000"}, {"+7", "n:7.000000"},
      {"007", "n:7.000000"},     {".5", "n:0.500000"},           {"5.", "n:5.000000"},
      {"1.5e3", "n:1500.000000"}, {"2E-1", "n:0.200000"},         {"1e", "s:1e"},
      {"1e+", "s:1e+"},          {".", "s:."},                   {"-", "s:-"},
      {"1 2", "s:1 2"},          {"12abc", "s:12abc"},           {"&H10", "s:&H10"},
      {"1d2", "s:1d2"},          {"taro  ", "s:taro  "},         {"--1", "s:--1"},
  };
  for (const Case& c : cases) EXPECT_EQ(AllFields(c.bytes), Fields{c.field}) << c.bytes;
  std::FILE* f = FileWith("1E+20");
  EXPECT_EQ(ReadDataField(f).number, 1e20);
  std::fclose(f);
}

TEST(DataField, QuotedFields) {
  EXPECT_EQ(AllFields("\"a, b\",c"), (Fields{"s:a, b", "s:c"}));
  EXPECT_EQ(AllFields("\"12\""), (Fields{"s:12"}));
  EXPECT_EQ(AllFields("\"\""), (Fields{"s:"}));
  EXPECT_EQ(AllFields("  \" x \"  ,y"), (Fields{"s: x ", "s:y"}));
  // Text after the closing quote is passed over up to the comma or line end.
  EXPECT_EQ(AllFields("\"ab\"cd,ef\r\ng"), (Fields{"s:ab", "s:ef", "s:g"}));
  EXPECT_EQ(AllFields("\"ab\"cd\r\nef"), (Fields{"s:ab", "s:ef"}));
  // A quoted field runs across line ends to its closing quote, or to the end.
  EXPECT_EQ(AllFields("\"a\r\nb\",c\r\nd"), (Fields{"s:a\r\nb", "s:c", "s:d"}));
  EXPECT_EQ(AllFields("\"a\rb\"\r\n\"c\nd\"x\r\n1"), (Fields{"s:a\rb", "s:c\nd", "n:1.000000"}));
  EXPECT_EQ(AllFields("\"ab,c\r\nd"), (Fields{"s:ab,c\r\nd"}));
  EXPECT_EQ(AllFields("\"ab"), (Fields{"s:ab"}));
  // A quote inside an unquoted field is an ordinary character.
  EXPECT_EQ(AllFields("a\"b\",c"), (Fields{"s:a\"b\"", "s:c"}));
}

TEST(DataField, CodePage932Bytes) {
  struct Case { std::string bytes; std::u16string text; } cases[] = {
      {"\x93\xfa\x96\x7b", u"日本"},
      {"\xb1\xdf", u"ｱﾟ"},
      {"\x81\x40x", u"　x"},
      {"\x88", u"\uFFFD"},              // a lead byte at the end of the field
      {"\x81 x", u"\uFFFD x"},          // a lead byte before a byte that cannot follow it
      {"\x81\x7f", u"\uFFFD\x7f"},
      {"\x80\xa0\xfd\xff", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\x7f", u"\x7f"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDataBytes(c.bytes), c.text) << c.bytes;
  // A lead byte before a comma does not hide the comma.
  EXPECT_EQ(AllFields("\x88,a").size(), 2u);
}

TEST(DataField, AtEndOnlyWhenNoByteIsLeft) {
  std::FILE* f = FileWith("1\r\n\r\n");
  EXPECT_FALSE(AtEndOfData(f));
  EXPECT_EQ(ReadDataField(f).kind, DataField::kNumber);
  EXPECT_FALSE(AtEndOfData(f));
  EXPECT_EQ(ReadDataField(f).kind, DataField::kEmpty);
  EXPECT_TRUE(AtEndOfData(f));
  std::fclose(f);
}

TEST(DataField, LongLinesAreReadWholeUpToTheLimit) {
  std::string line(1 << 20, 'x');
  std::FILE* f = FileWith(line + "\r\ny");
  EXPECT_EQ(ReadDataField(f).text.size(), line.size());
  EXPECT_EQ(ReadDataField(f).text, u"y");
  std::fclose(f);

}

// The cap is 64 Mi characters, however many bytes they take.
TEST(DataField, FieldsAreCappedInCharacters) {
  const size_t cap = size_t{64} << 20;
  std::string pairs = "\x93\xfa";
  while (pairs.size() < 2 * cap) pairs += pairs;
  struct Case { std::string bytes; bool fits; } cases[] = {
      {std::string(cap, 'x'), true},
      {std::string(cap + 1, 'x'), false},
      {pairs, true},
      {"\"" + pairs + "\"", true},
      {pairs + "x", false},
      {"\"" + pairs + "\x93\"", false},  // a lead byte without its trail byte counts as one
  };
  for (const Case& c : cases) {
    std::FILE* f = FileWith(c.bytes);
    try {
      size_t length = ReadDataField(f).text.size();
      EXPECT_TRUE(c.fits) << "a field of " << c.bytes.size() << " bytes was read";
      EXPECT_EQ(length, cap);
    } catch (const RuntimeFault& fault) {
      EXPECT_FALSE(c.fits) << "a field of " << c.bytes.size() << " bytes was refused";
      EXPECT_EQ(fault.number, 7);
    }
    std::fclose(f);
  }
}

}  // namespace
}  // namespace quorel
