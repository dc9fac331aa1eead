/*
 * Checks assignment statements and `/array` declarations by running short scripts through the core
 * command set, then reading back variables, error messages, the shown line, the current command
 * and fault numbers. Other tests drive `VariableTable`, `StoreValue` and `RequireVariable`
 * directly, covering reserved slots, how an array entry is laid out and the name limit. Each case
 * runs in a fresh `Interp`, so no variables carry from one script to the next.
 */
#include <gtest/gtest.h>

#include "core/run.h"
#include "script_runner.h"

namespace quorel {
namespace {

using testing::Outcome;
using testing::Utf8;

// Registers the core commands before every run so that each script sees the same command set.
Outcome RunCore(Interp& in, const std::string& script) {
  testing::UseCoreCommands(in);
  return testing::RunBytes(in, script);
}

TEST(Assignment, StoresValues) {
  // The expectations show these rules. Names ignore case and spaces, so `$A B` is `$ab`. Text from
  // a `}` on is dropped. A second `=` compares, so `$x==1` gives 0. An index is rounded (2.5 goes
  // to 2), a string index uses its leading number ("1x" is 1), and an empty one is 0. A plain `$a`
  // and an array `$a` coexist.
  struct Case { const char* script; const char16_t* read; bool isString; const char16_t* text; } cases[] = {
      {"$a=1\r\n$A=2", u"$a", false, u"2"},
      {"$a = 1 + 2", u"$a", false, u"3"},
      {"$s= \"a b\"", u"$s", true, u"a b"},
      {"$x=1}", u"$x", false, u"1"},
      {"$s=\"a}b\"", u"$s", true, u"a"},
      {"$x==1", u"$x", false, u"0"},
      {"$t=1=2", u"$t", false, u"1"},
      {"$A B=1", u"$ab", false, u"1"},
      {"$x=\"old\"\r\n$x=3", u"$x", false, u"3"},
      {"$@new=1", u"$@new", false, u"1"},
      {"/array $1x,3\r\n$1x[2]=4", u"$1x[2]", false, u"4"},
      {"/array $m,3\r\n$m[2]=5", u"$m[2]", false, u"5"},
      {"/array $m,3\r\n$i=1\r\n$m[$i+1]=5", u"$m[2]", false, u"5"},
      {"/array $m,3\r\n$m[1 + 1]=9", u"$m[2]", false, u"9"},
      {"/array $m,3\r\n$m[]=7", u"$m[0]", false, u"7"},
      {"/array $m,3\r\n$m[2.5]=1", u"$m[2]", false, u"1"},
      {"/array $m,3\r\n$m[\"1x\"]=8", u"$m[1]", false, u"8"},
      {"/ARRAY $M,3\r\n$M[1]=\"v\"", u"$m[1]", true, u"v"},
      {"/array map,3\r\n$map[2]=1", u"$map[2]", false, u"1"},
      {"/array $m,2.5\r\n$m[1]=1", u"$m[1]", false, u"1"},
      {"$a=5\r\n/array $a,3\r\n$a[1]=6", u"$a", false, u"5"},
      {"$a=5\r\n/array $a,3\r\n$a[1]=6", u"$a[1]", false, u"6"},
      {"/array $big,9994\r\n$big[9993]=5\r\n$big[0]=$big[9993]", u"$big[0]", false, u"5"},
  };
  for (const auto& c : cases) {
    Interp in;
    Outcome o = RunCore(in, c.script);
    // `ASSERT_EQ` returns from the whole test, so the first failing script stops the remaining
    // cases.
    ASSERT_EQ(o.kind, Outcome::kEnded) << c.script << ": " << Utf8(o.message);
    ScriptValue v = testing::Value(in, c.read);
    EXPECT_EQ(v.isString, c.isString) << c.script;
    EXPECT_EQ(ValueText(v), c.text) << c.script;
  }
}

TEST(Assignment, ErrorsNameTheStatementAndItsLine) {
  const Text kElement = u"は、配列変数として宣言されていないか、添え字が大きすぎます。";
  const Text kReserved = u"予約された変数に値を代入することはできません。";
  const Text kDivide = u"0で除算しようとしました。";
  const Text kCount = u"配列変数の個数には1以上の数を指定して下さい。";
  // Each case gives the expected message, the shown line and the command name. Assignment lines
  // report one fixed command name and declarations report `/array`. An index built from variables
  // is reported evaluated (`$m[$i+1]` appears as `$m[3]`), while a literal such as 3.5 is reported
  // as written. A division by zero anywhere in the statement comes before the range check on the
  // index. An array of 9994 fits, but then no further name does.
  struct Case { const char* script; Text message; int32_t line; const char16_t* command; } cases[] = {
      {"$1x=5", u"$1x : 変数名の最初に数字は使えません。", 1, u"演算"},
      {"$1x[0]=5", u"$1x[0] : 変数名の最初に数字は使えません。", 1, u"演算"},
      {"$n[0]=1", u"$n[0]" + kElement, 1, u"演算"},
      {"/array $m,3\r\n$m[3]=5", u"$m[3]" + kElement, 2, u"演算"},
      {"/array $m,3\r\n$m[3.5]=1", u"$m[3.5]" + kElement, 2, u"演算"},
      {"/array $m,3\r\n$i=2\r\n$m[$i+1]=1 : $x=2", u"$m[3]" + kElement, 3, u"演算"},
      {"/array $m,3\r\n$m=1", u"$mは配列変数として宣言されています。", 2, u"演算"},
      {"$@rval=1", kReserved, 1, u"演算"},
      {"$@new=1\r\n$@new=2", kReserved, 2, u"演算"},
      {"$@rval=1/0", kDivide, 1, u"演算"},
      {"/array $m,3\r\n$m[9]=1/0", kDivide, 2, u"演算"},
      {"/array $m,3\r\n$m[1/0]=$@zz", kDivide, 2, u"演算"},
      {"/array $m,3\r\n$m[\"1e999\"]=1/0", kDivide, 2, u"演算"},
      {"/array $m,10\r\n\r\n/array $M,5", u"配列変数$mは、すでに宣言されています。", 3, u"/array"},
      {"/array $m,5\r\n/array $m[2],3", u"配列変数$m[2]は、すでに宣言されています。", 2, u"/array"},
      {"/array $m,0.4", kCount, 1, u"/array"},
      {"/array $m,abc", kCount, 1, u"/array"},
      {"/array $m,-5", kCount, 1, u"/array"},
      {"/array $m,1/0", kDivide, 1, u"/array"},
      {"/array $big,9995", u"変数用領域の容量オーバーです。", 1, u"/array"},
      {"/array $big,2000000000", u"変数用領域の容量オーバーです。", 1, u"/array"},
      {"/array $big,9994\r\n$new=1", u"変数用の容量をオーバーしました。", 2, u"演算"},
      {"/array $m,2.5\r\n$m[2]=1", u"$m[2]" + kElement, 2, u"演算"},
  };
  for (const auto& c : cases) {
    Interp in;
    Outcome o = RunCore(in, c.script);
    ASSERT_EQ(o.kind, Outcome::kScriptError) << c.script;
    EXPECT_EQ(o.message, c.message) << c.script;
    EXPECT_EQ(ShownLine(in), c.line) << c.script;
    EXPECT_EQ(in.currentCommand, c.command) << c.script;
  }
}

// These inputs end the run with a fault number rather than a script message. Malformed statements
// give the invalid-argument fault. Numbers beyond range, such as an index of 1E10 or a result of
// `2^40000`, give the overflow fault.
TEST(Assignment, FaultsEndTheRunWithTheirNumber) {
  struct Case { const char* script; int fault; } cases[] = {
      {"$x", kFaultInvalidArgument},
      {"$m[1=2", kFaultInvalidArgument},
      {"$m]1[=2", kFaultInvalidArgument},
      {"/array $m,3\r\n$m[1E10]=1", kFaultOverflow},
      {"/array $m,3\r\n$m[\"-3000000000\"]=1", kFaultOverflow},
      {"/array $m,3000000000", kFaultOverflow},
      {"$x=1E308*10", kFaultOverflow},
      {"$x=2^40000", kFaultOverflow},
  };
  for (const auto& c : cases) {
    Interp in;
    Outcome o = RunCore(in, c.script);
    ASSERT_EQ(o.kind, Outcome::kFault) << c.script;
    EXPECT_EQ(o.fault, c.fault) << c.script;
  }
}

TEST(Assignment, UnknownCommandNamesTheWordAsWritten) {
  Interp in;
  Outcome o = RunCore(in, "$a=1\r\n\r\n  /Foo 1\r\n$b=2");
  ASSERT_EQ(o.kind, Outcome::kScriptError);
  EXPECT_EQ(o.message, u"/Foo という命令は存在しません。");
  EXPECT_EQ(ShownLine(in), 3);
  EXPECT_EQ(in.currentCommand, u"/foo");
  EXPECT_EQ(testing::Value(in, u"$b").number, 0);
}

TEST(VariableTable, ReservedVariablesTakeTheFirstSixSlots) {
  VariableTable vars;
  const char16_t* names[] = {u"$@rval", u"$@gval", u"$@bval", u"$@form", u"$@stat", u"$@temp"};
  // The six reserved names occupy slots 1 to 6 in this order. Slot 0 is what lookups return when
  // nothing is found.
  for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(vars.FindVariable(names[k - 1]), k);
  EXPECT_EQ(vars.NameCount(), 6);
  EXPECT_EQ(vars.SlotCount(), 6);
  EXPECT_TRUE(vars.Slot(kSlotForm).isString);
  EXPECT_TRUE(vars.Slot(kSlotTemp).isString);
  EXPECT_FALSE(vars.Slot(kSlotStat).isString);
}

TEST(VariableTable, ArrayEntryAndItsElements) {
  Interp in;
  ASSERT_EQ(RunCore(in, "$a=1\r\n/array $map,10").kind, Outcome::kEnded);
  ASSERT_EQ(in.vars.NameCount(), 8);
  // An array entry's name is its count, then its name, then "[". For `$map,10` this gives
  // "10$map[".
  EXPECT_EQ(in.vars.Entry(8).name, u"10$map[");
  const int32_t s = in.vars.Entry(8).firstSlot;
  EXPECT_EQ(s, 8);
  // The slot count is the highest slot in use. Ten elements from slot 8 end at slot 17, which is s
  // + 9.
  EXPECT_EQ(in.vars.SlotCount(), s + 9);
  // Lookups that miss return 0: index 10 or -1, the bare array name, and an index on the plain
  // `$a`. A halfway index goes to the even neighbour: 2.5 gives s+2 and 3.5 gives s+4.
  struct Case { const char16_t* reference; int32_t slot; } cases[] = {
      {u"$map[0]", s},     {u"$map[9]", s + 9},     {u"$map[10]", 0}, {u"$map[-1]", 0},
      {u"$map[2.5]", s + 2}, {u"$map[3.5]", s + 4}, {u"$map", 0},     {u"$a", 7},
      {u"$a[0]", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(in.vars.FindVariable(c.reference), c.slot) << Utf8(c.reference);
}

TEST(VariableTable, TheTenThousandAndFirstNameFails) {
  VariableTable vars;
  // Names are filled from slot 7, just after the reserved six, up to `kMaxNames`. Raising the slot
  // count first gives each new name its own slot.
  for (int32_t slot = 7; slot <= kMaxNames; ++slot) {
    vars.SetSlotCount(slot);
    vars.DeclareVariable(u"$v" + DecimalText(slot), 0);
  }
  try {
    vars.DeclareVariable(u"$over", 0);
    ADD_FAILURE() << "declared a name beyond the table";
  } catch (const ScriptErrorRaised& e) {
    EXPECT_EQ(e.message, u"変数用領域が不足しています");
  }
  // The refused declaration leaves the table at exactly `kMaxNames` names.
  EXPECT_EQ(vars.NameCount(), kMaxNames);
}

TEST(StoreValue, ResultsArriveWhole) {
  Interp in;
  ASSERT_EQ(RunCore(in, "/array $m,3\r\n$i=1").kind, Outcome::kEnded);
  StoreValue(in.vars, u"$S", ScriptValue::String(u"ab\"cd}e"), false);
  StoreValue(in.vars, u"$big", ScriptValue::Number(1e20), false);
  StoreValue(in.vars, u"$sum", ScriptValue::Number(0.1 + 0.2), false);
  StoreValue(in.vars, u"$zero", ScriptValue::Number(-0.0), false);
  // The index inside the name is evaluated, using `$i`=1, so the string lands in `$m[2]`.
  StoreValue(in.vars, u"$m[$i+1]", ScriptValue::String(u"x"), false);
  StoreValue(in.vars, u"$eq=b", ScriptValue::Number(3), false);  // the name ends at "="
  EXPECT_EQ(testing::Value(in, u"$eq").number, 3);
  // No entry is made under the whole text `$eq=b`.
  EXPECT_EQ(in.vars.FindPlain(u"$eq=b"), 0);
  // The value was stored as `$S` but is read as `$s`, since names ignore case. Quotes and braces
  // inside the string are kept.
  EXPECT_EQ(testing::Value(in, u"$s").text, u"ab\"cd}e");
  EXPECT_EQ(testing::Value(in, u"$big").number, 1e20);
  EXPECT_EQ(testing::Value(in, u"$sum").number, 0.3);
  // Negative zero is shown as "0".
  EXPECT_EQ(ValueText(testing::Value(in, u"$zero")), u"0");
  EXPECT_EQ(testing::Value(in, u"$m[2]").text, u"x");
}

TEST(StoreValue, ReservedVariablesNeedTheFlag) {
  Interp in;
  // Without the flag, storing to a reserved name raises a script error. With the flag it succeeds,
  // and `StoreReserved` writes by slot number instead of by name.
  EXPECT_THROW(StoreValue(in.vars, u"$@rval", ScriptValue::Number(1), false), ScriptErrorRaised);
  StoreValue(in.vars, u"$@rval", ScriptValue::Number(7), true);
  EXPECT_EQ(testing::Value(in, u"$@rval").number, 7);
  StoreReserved(in, kSlotStat, ScriptValue::Number(6));
  EXPECT_EQ(testing::Value(in, u"$@stat").number, 6);
}

TEST(StoreValue, TheVariableArgumentMustStartWithDollar) {
  // The `$` must be the very first character, so a leading space or an empty argument is refused.
  for (const char16_t* raw : {u"x", u" $x", u""}) {
    try {
      RequireVariable(raw);
      ADD_FAILURE() << Utf8(raw);
    } catch (const ScriptErrorRaised& e) {
      EXPECT_EQ(e.message, u"変数を指定して下さい。");
    }
  }
  EXPECT_NO_THROW(RequireVariable(u"$x"));
}

}  // namespace
}  // namespace quorel
