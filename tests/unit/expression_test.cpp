/*
 * Evaluates script expressions against variables set by a short setup script, and pins down their
 * values, types, script errors and faults. Each case goes through testing::Value. That call
 * returns a ScriptValue, or throws ScriptErrorRaised for a script error and RuntimeFault for a
 * fault. Operators apply strictly left to right with no precedence, so 2+3*4 is (2+3)*4 = 20.
 * Further cases check that compiled and one-shot evaluation agree, and that long joins and deep
 * indices stay within time and memory bounds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "language/expression.h"
#include "script_runner.h"

namespace quorel {
namespace {

using testing::Outcome;
using testing::Utf8;

// Variables the cases below read.
class Expressions : public ::testing::Test {
 protected:
  // Runs the CRLF-separated setup lines. $x holds the sum 0.1+0.2. $arr is declared with 3
  // elements, so index 3 is out of range. $num is the string "12". $big, at 3000000000, lies
  // beyond the 32-bit range that the bitwise and index cases rely on.
  void SetUp() override {
    testing::UseCoreCommands(in_);
    Outcome o = testing::RunBytes(in_,
                                  "$x=0.1+0.2\r\n$z=0\r\n$neg=-1\r\n/array $arr,3\r\n$arr[1]=10\r\n"
                                  "$arr[2]=\"s\"\r\n$i=2\r\n$s=\"abc\"\r\n$num=\"12\"\r\n$big=3000000000\r\n");
    // Every case reads these variables, so a failed setup stops here before the test body runs.
    ASSERT_EQ(o.kind, Outcome::kEnded) << Utf8(o.message);
  }
  Interp in_;
};

// One expected result: whether the value is a string, and its text as ValueText renders it.
struct ValueCase {
  const char16_t* expression;
  bool isString;
  const char16_t* text;
};

TEST_F(Expressions, WorkStrictlyLeftToRight) {
  // The expected values follow left-to-right order, so 10%4%3 is (10%4)%3 = 2. Division and
  // remainder round toward minus infinity: -7/2 = -4 and -7%3 = 2. + joins as text when either
  // side is a string, while other operators read strings as numbers ("5"*3 = 15). An empty
  // expression is 0, and reading stops at text that cannot continue, so "ab"cd gives "ab" and
  // 1+1}+5 gives 2.
  const ValueCase cases[] = {
      {u"2+3*4", false, u"20"},       {u"10-2-3", false, u"5"},        {u"7/2", false, u"3"},
      {u"-7/2", false, u"-4"},        {u"7%3", false, u"1"},           {u"-7%3", false, u"2"},
      {u"5*-2", false, u"-2"},        {u"2^10", false, u"1024"},       {u"2^0", false, u"1"},
      {u"2.5^2", false, u"5"},        {u"6&3", false, u"2"},           {u"6|3", false, u"7"},
      {u"6~3", false, u"5"},          {u"1E3", false, u"1000"},        {u"1E+3", false, u"4"},
      {u"&H10", false, u"0"},         {u"\"ab\"+1", true, u"ab1"},     {u"1+\"ab\"", true, u"1ab"},
      {u"\"5\"+3", true, u"53"},      {u"\"5\"*3", false, u"15"},      {u"\"a+b\"", true, u"a+b"},
      {u"\"x}y\"", true, u"x"},       {u"-5", false, u"-5"},           {u"", false, u"0"},
      {u"$n+1", false, u"1"},         {u"2 + 3", false, u"5"},         {u"\" a b \"", true, u" a b "},
      {u"\"ab\"cd", true, u"ab"},     {u"x\"ab\"", false, u"0"},       {u"1=1", false, u"1"},
      {u"\"\"", true, u""},           {u"\"abc", true, u"abc"},        {u"$x-0.3", false, u"0"},
      {u"$z*$neg", false, u"0"},      {u"-2^31", false, u"-2147483648"}, {u"0^5", false, u"0"},
      {u"1^32767", false, u"1"},      {u"2^0.4", false, u"1"},         {u"$arr[1]*2", false, u"20"},
      {u"$ARR[$I]", true, u"s"},      {u"$arr[2.5]", true, u"s"},      {u"$arr[\"1\"]", false, u"10"},
      {u"$@RVAL", false, u"0"},       {u"10%4%3", false, u"2"},        {u"\"10\"-\"3\"", false, u"7"},
      {u"12abc", false, u"12"},       {u"1+1}+5", false, u"2"},        {u"1d2", false, u"100"},
      {u"7.5%2", false, u"1.5"},      {u"-7.5%2", false, u"0.5"},     {u"1.5+1.5", false, u"3"},
      {u"$s+$arr[1]", true, u"abc10"}, {u"-1&255", false, u"255"},     {u"$num|1", false, u"13"},
  };
  for (const ValueCase& c : cases) {
    ScriptValue v = testing::Value(in_, c.expression);
    // Type and text are both compared, so a number whose text matches an expected string still
    // fails.
    EXPECT_EQ(v.isString, c.isString) << Utf8(c.expression);
    EXPECT_EQ(ValueText(v), c.text) << Utf8(c.expression);
  }
}

// A plain sum keeps the full double 0.1+0.2, which differs from 0.3. Multiplying that same value
// by 1 yields exactly 0.3, so multiplication rounds its result where addition does not.
TEST_F(Expressions, OnlyPlusKeepsEveryDigit) {
  EXPECT_EQ(testing::Value(in_, u"0.1+0.2").number, 0.1 + 0.2);
  EXPECT_EQ(testing::Value(in_, u"$x").number, 0.1 + 0.2);
  EXPECT_EQ(testing::Value(in_, u"$x*1").number, 0.3);
}

// The message quotes the expression with its indices already evaluated: $arr[$neg] reports
// $arr[-1], and $arr[$num]x reports $arr[12]x. A remainder by -3 and a division by a non-numeric
// string expect the division-by-zero message. Getting a RuntimeFault where a script error is
// expected counts as a failure.
TEST_F(Expressions, RaiseTheirScriptErrors) {
  struct Case { const char16_t* expression; const char16_t* message; } cases[] = {
      {u"7/0", u"0で除算しようとしました。"},
      {u"7%0", u"0で除算しようとしました。"},
      {u"7%-3", u"0で除算しようとしました。"},
      {u"1/\"abc\"", u"0で除算しようとしました。"},
      {u"$arr[3]", u"$arr[3]は、配列が宣言されていないか、添え字が大きすぎます。"},
      {u"$arr[$neg]", u"$arr[-1]は、配列が宣言されていないか、添え字が大きすぎます。"},
      {u"$arr[$num]x", u"$arr[12]xは、配列が宣言されていないか、添え字が大きすぎます。"},
      {u"$nope[0]", u"$nope[0]は、配列が宣言されていないか、添え字が大きすぎます。"},
      {u"$@nope", u"$@nopeは、存在しない特殊変数です。"},
      {u"$a$@b", u"$a$@bは、存在しない特殊変数です。"},
  };
  for (const Case& c : cases) {
    try {
      testing::Value(in_, c.expression);
      ADD_FAILURE() << Utf8(c.expression) << ": no error";
    } catch (const ScriptErrorRaised& e) {
      EXPECT_EQ(e.message, c.message) << Utf8(c.expression);
    } catch (const RuntimeFault& f) {
      ADD_FAILURE() << Utf8(c.expression) << ": fault " << f.number;
    }
  }
}

// Values beyond the double range end with the overflow fault. So do values beyond 32 bits for ^,
// the bitwise operators and indices, and any exponent above 32767. For example, 2^31 overflows,
// although -2^31 succeeds in the cases above. A string index is a type mismatch, and unbalanced
// brackets or an index that holds an operator or another element are invalid arguments.
TEST_F(Expressions, EndWithTheirFaults) {
  struct Case { const char16_t* expression; int fault; } cases[] = {
      {u"1E308*10", kFaultOverflow},        {u"1E308+1E308", kFaultOverflow},
      {u"-1E308-1E308", kFaultOverflow},    {u"1E308/0.1", kFaultOverflow},
      {u"1E999", kFaultOverflow},           {u"2^40000", kFaultOverflow},
      {u"1^32768", kFaultOverflow},         {u"2^31", kFaultOverflow},
      {u"3^9999", kFaultOverflow},          {u"3000000000&1", kFaultOverflow},
      {u"1|$big", kFaultOverflow},   {u"1~1E300", kFaultOverflow},
      {u"$arr[$big]", kFaultOverflow},      {u"$arr[3000000000]", kFaultOverflow},
      {u"$arr[1E999]", kFaultOverflow},     {u"$arr[$s]", kFaultTypeMismatch},
      {u"$arr[1", kFaultInvalidArgument},   {u"$arr[$i+1]", kFaultInvalidArgument},
      {u"$arr[$arr[1]]", kFaultInvalidArgument}, {u"$arr]1[", kFaultInvalidArgument},
  };
  for (const Case& c : cases) {
    try {
      testing::Value(in_, c.expression);
      ADD_FAILURE() << Utf8(c.expression) << ": no fault";
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, c.fault) << Utf8(c.expression);
    }
  }
}

TEST_F(Expressions, CompiledAndDirectEvaluationAgree) {
  for (const char16_t* e : {u"2+3*4", u"\"ab\"+$arr[1]", u"$x", u"-7%3"}) {
    // The form built once by CompileExpression and run by Evaluate must match EvaluateOnce on the
    // raw text in both type and text.
    ScriptValue compiled = Evaluate(in_.vars, *CompileExpression(e));
    ScriptValue direct = EvaluateOnce(in_.vars, e);
    EXPECT_EQ(compiled.isString, direct.isString);
    EXPECT_EQ(ValueText(compiled), ValueText(direct)) << Utf8(e);
  }
}

// Concatenates n copies of s, reserving the final length first.
Text Repeat(const Text& s, size_t n) {
  Text out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Wall time of one call to work, measured on the monotonic steady clock so that clock changes
// cannot skew it.
double SecondsFor(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(Expressions, LongExpressionsTakeLinearTime) {
  // 2.5 million operands each; a quadratic evaluation would run for hours.
  const size_t n = 2500000;
  double seconds = SecondsFor([&] {
    // 0 followed by n "+1" terms must sum to exactly n.
    EXPECT_EQ(ValueText(Evaluate(in_.vars, TextView(u"0" + Repeat(u"+1", n)))), DecimalText(n));
    ScriptValue joined = Evaluate(in_.vars, TextView(u"\"\"" + Repeat(u"+\"ab\"", n)));
    EXPECT_EQ(joined.text.size(), 2 * n);
    // Starting from an empty string turns every +7 into a join, so the result is n sevens rather
    // than a sum.
    ScriptValue numbers = Evaluate(in_.vars, TextView(u"\"\"" + Repeat(u"+7", n)));
    EXPECT_EQ(numbers.text, Repeat(u"7", n));
  });
  // 60 seconds lies far below what a quadratic pass over 2.5 million operands would need.
  EXPECT_LT(seconds, 60);
}

TEST_F(Expressions, JoiningAHugeStringIsFaultOutOfMemory) {
  // $half holds 2^25 characters, and joining it twice gives 2^26, which must succeed. One
  // character, number or leading operand beyond that must end with the out-of-memory fault.
  StoreValue(in_.vars, u"$half", ScriptValue::String(Text(size_t{1} << 25, u'x')), false);
  EXPECT_EQ(testing::Value(in_, u"$half+$half").text.size(), size_t{1} << 26);
  for (const char16_t* e : {u"$half+$half+\"x\"", u"$half+$half+1", u"1+$half+$half"}) {
    try {
      testing::Value(in_, e);
      ADD_FAILURE() << Utf8(e) << ": no fault";
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, kFaultOutOfMemory) << Utf8(e);
    }
  }
}

TEST_F(Expressions, NestedIndicesAreCutAtTheFirstBracket) {
  // Both the full 200000-level nesting and a 4000-character prefix that leaves brackets open must
  // compile, then fault with invalid argument, just as $arr[$arr[1]] does above.
  Text deep = Repeat(u"$arr[", 200000) + u"1" + Repeat(u"]", 200000);
  for (TextView text : {TextView(deep), TextView(deep).substr(0, 4000)}) {
    try {
      Evaluate(in_.vars, *CompileExpression(text));
      ADD_FAILURE() << "no fault";
    } catch (const RuntimeFault& f) {
      EXPECT_EQ(f.number, kFaultInvalidArgument);
    }
  }
}

}  // namespace
}  // namespace quorel
