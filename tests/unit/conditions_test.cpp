#include <gtest/gtest.h>

#include "core/faults.h"
#include "language/assignment.h"
#include "language/conditions.h"

namespace quorel {
namespace {

class Conditions : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreValue(vars, u"$n", ScriptValue::Number(1), false);
    StoreValue(vars, u"$s", ScriptValue::String(u"1"), false);
    StoreValue(vars, u"$a", ScriptValue::Number(1), false);
    StoreValue(vars, u"$b", ScriptValue::Number(2), false);
    StoreValue(vars, u"$c", ScriptValue::Number(3), false);
  }
  // The message of the script error a condition raises, or "" when it raises none.
  Text ErrorOf(const char16_t* text) {
    try {
      Holds(vars, CompileCondition(text));
    } catch (const ScriptErrorRaised& e) {
      return e.message;
    }
    return u"";
  }
  VariableTable vars;
};

TEST_F(Conditions, ComparesBySign) {
  struct Case { const char16_t* text; bool holds; } cases[] = {
      {u"$n=1", true},      {u"$n==1", true},     {u"$n==2", false},   {u"$n<>1", false},
      {u"$n!=2", true},     {u"$n<2", true},      {u"$n<1", false},    {u"$n>0", true},
      {u"$n>1", false},     {u"$n>=1", true},     {u"$n=>2", false},   {u"$n<=1", true},
      {u"$n=<0", false},    {u"$n+1>$b*2", false}, {u"$n+3>$b*2-1", true},
      // a number is never equal to a string, and always less than one
      {u"$s==1", false},    {u"$s==\"1\"", true}, {u"5<\"5\"", true},  {u"5<>\"5\"", true},
      {u"\"\">99", true},   {u"$s>$n", true},
      // strings by character codes, case distinguished, a prefix first
      {u"\"abc\"<\"abd\"", true}, {u"\"ab\"<\"abc\"", true}, {u"\"B\"<\"a\"", true},
      {u"\"a\"<\"B\"", false},    {u"\"x\"==\"x\"", true},   {u"\"x\"==\"X\"", false},
      // a "=" inside a literal on the left is the sign
      {u"\"a=\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(EvaluateCondition(vars, c.text), c.holds);
  }
}

TEST_F(Conditions, JoinsTwoComparisonsAtTheFirstAndOrOr) {
  struct Case { const char16_t* text; bool holds; } cases[] = {
      {u"$a==1&&$b==2", true}, {u"$a==1&&$b==3", false}, {u"$a==2||$b==2", true},
      {u"$a==2||$b==3", false},
      // the right part "$b==2&&$c==3" compares $b with 2&&$c==3, whose value is 0
      {u"$a==1&&$b==2&&$c==3", false}, {u"$a==1&&$zero==2&&$c==3", true},
      // split at "&&": the left part compares $a with 1||$b==2, whose value is 1
      {u"$a==1||$b==2&&$c==3", true}, {u"$a==2||$b==2&&$c==3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(Holds(vars, CompileCondition(c.text)), c.holds);
  }
}

TEST_F(Conditions, RaisesForMissingSidesAndUnknownSigns) {
  struct Case { const char16_t* text; const char16_t* message; } cases[] = {
      {u"==1", u"条件文が不適当です。"},
      {u"$a==", u"条件文が不適当です。"},
      {u"$a", u"条件文が不適当です。"},
      {u"\"a&&b\"==\"a&&b\"", u"条件文が不適当です。"},
      {u"$a==1&&", u"条件文が不適当です。"},
      {u"$a!1", u"[!] 判断記号が不適切です。"},
      {u"$a===1", u"[===] 判断記号が不適切です。"},
      {u"$a<<1", u"[<<] 判断記号が不適切です。"},
      {u"$a=!1", u""},
      // the sides are evaluated before the sign is judged
      {u"1/0!1", u"0で除算しようとしました。"},
      // the left comparison is done before the right one is looked at
      {u"1!1&&==1", u"[!] 判断記号が不適切です。"},
      {u"==1||1!1", u"条件文が不適当です。"},
      {u"1==1||1/0==1", u"0で除算しようとしました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_TRUE(ErrorOf(c.text) == c.message);
  }
}

TEST(CompareValues, OrdersNumbersBeforeStrings) {
  auto n = [](double x) { return ScriptValue::Number(x); };
  auto s = [](const char16_t* t) { return ScriptValue::String(t); };
  EXPECT_LT(CompareValues(n(1e300), s(u"")), 0);
  EXPECT_GT(CompareValues(s(u""), n(-5)), 0);
  EXPECT_LT(CompareValues(n(-2), n(-1)), 0);
  EXPECT_EQ(CompareValues(n(0), n(-0.0)), 0);
  // code units: a half-width katakana (U+FF71) sorts after a kanji (U+4E00)
  EXPECT_GT(CompareValues(s(u"\uFF71"), s(u"\u4E00")), 0);
  EXPECT_LT(CompareValues(s(u"a"), s(u"a\u0001")), 0);
}

}  // namespace
}  // namespace quorel
