// Expressions, assignments and conditions, each worked out two ways: through the
// compiled form that a piece keeps, evaluated twice as a piece run twice is, and
// by a plain reading of the text that compiles nothing ahead. Both ways must give
// the same value and leave the same variables, or fail with the same error.
#include <cstddef>
#include <cstdint>

#include "cp932.h"
#include "language/assignment.h"
#include "language/conditions.h"
#include "outcome.h"
#include "seed_kinds.h"

namespace quorel::fuzz {
namespace {

// Runs the text as an assignment on the table, so each seeded variable gets its value.
void Declare(VariableTable& vars, const char16_t* text) { ExecuteAssignment(vars, TextView(text), true); }

// Grows the slot count by `count` in all, one slot before the name is declared and `count` − 1
// after; for "$arr" with 4 that is four slots.
void DeclareArray(VariableTable& vars, const Text& name, int32_t count) {
  vars.SetSlotCount(vars.SlotCount() + 1);
  vars.DeclareVariable(name, count);
  for (int32_t e = 1; e < count; ++e) vars.SetSlotCount(vars.SlotCount() + 1);
}

// The same few variables in both tables before every input.
void Prepare(VariableTable& vars) {
  // Drops what the previous input left, so both tables start every input alike.
  vars.ResetToReserved();
  Declare(vars, u"$@rval=7");
  Declare(vars, u"$@form=\"/tmp/\"");
  Declare(vars, u"$a=5");
  Declare(vars, u"$b=-2.5");
  Declare(vars, u"$s=\"ab\"");
  Declare(vars, u"$t=\"12x\"");
  Declare(vars, u"$big=1E+300");
  DeclareArray(vars, u"$arr", 4);
  Declare(vars, u"$arr[0]=1");
  Declare(vars, u"$arr[1]=\"x\"");
  Declare(vars, u"$arr[2]=3.5");
  Declare(vars, u"$arr[3]=\"-7\"");
}

void RequireSameTables(const Text& input, const VariableTable& a, const VariableTable& b) {
  // Names are compared in order, and slot values through Outcome's equality, so slots match by the
  // same rule as RequireSame uses for results.
  bool same = a.NameCount() == b.NameCount() && a.SlotCount() == b.SlotCount();
  for (int32_t i = 1; same && i <= a.NameCount(); ++i) same = a.Entry(i).name == b.Entry(i).name;
  for (int32_t s = 1; same && s <= a.SlotCount(); ++s) {
    Outcome x, y;
    x.value = a.Slot(s);
    y.value = b.Slot(s);
    same = x == y;
  }
  if (same) return;
  std::fprintf(stderr, "the variables after \"%s\" differ\n", cp932::toUtf8(input).c_str());
  // The abort makes libFuzzer keep the input as a crash.
  std::abort();
}

// ---- plain readings ----

// The assignment with its index and value kept as text, evaluated as they are read.
Assignment PlainAssignment(const Text& text) {
  Assignment a;
  size_t eq = text.find(u'=');
  // Without "=" the default Assignment is returned, with hasEquals false, for ExecuteAssignment to
  // refuse as it refuses the compiled one.
  if (eq == Text::npos) return a;
  a.hasEquals = true;
  a.target = CompileTarget(TextView(text).substr(0, eq));
  if (a.target.index) {
    Text name = LowerCase(StripSpaces(TextView(text).substr(0, eq)));
    size_t open = name.find(u'[');
    // The index is cut out as text between "[" and "]" of the lowered name: "$ARR[1]=x" gives
    // longIndex "1" and longValue "x".
    a.target.longIndex = name.substr(open + 1, name.find(u']') - open - 1);
    a.target.index = nullptr;
  }
  a.longValue = text.substr(eq + 1);
  return a;
}

bool PlainComparison(const VariableTable& vars, TextView text) {
  // The sign starts at the first of "=<>!" and runs over any following "=<>": "$a>=3" gives "$a",
  // ">=", "3". Without a sign the right side is empty and the error below is raised.
  size_t start = text.find_first_of(u"=<>!");
  size_t end = start == TextView::npos ? text.size() : start + 1;
  while (end < text.size() && TextView(u"=<>").find(text[end]) != TextView::npos) ++end;
  TextView left = text.substr(0, std::min(start, text.size()));
  TextView right = text.substr(end);
  Text sign = start == TextView::npos ? Text() : Text(text.substr(start, end - start));
  if (left.empty() || right.empty()) throw ScriptErrorRaised{u"条件文が不適当です。"};
  int order = CompareValues(EvaluateOnce(vars, left), EvaluateOnce(vars, right));
  if (sign == u"=" || sign == u"==") return order == 0;
  if (sign == u"<>" || sign == u"!=") return order != 0;
  if (sign == u"<") return order < 0;
  if (sign == u">") return order > 0;
  if (sign == u">=" || sign == u"=>") return order >= 0;
  if (sign == u"<=" || sign == u"=<") return order <= 0;
  // A sign matching none of the forms above, such as "!" or "<<", gets the error naming it.
  throw ScriptErrorRaised{u"[" + sign + u"] 判断記号が不適切です。"};
}

bool PlainCondition(const VariableTable& vars, TextView text) {
  // The text is split at the first "&&" if there is one, else at the first "||". Both sides are
  // evaluated before they are combined, so an error on the right is raised even when the left
  // already decides.
  size_t at = text.find(u"&&");
  bool both = at != TextView::npos;
  if (!both) at = text.find(u"||");
  if (at == TextView::npos) return PlainComparison(vars, text);
  bool first = PlainComparison(vars, text.substr(0, at));
  bool second = PlainComparison(vars, text.substr(at + 2));
  return both ? first && second : first || second;
}

// A condition's result becomes the number 1 or 0, so it is compared through the same Outcome as a
// value.
ScriptValue Truth(bool b) { return ScriptValue::Number(b ? 1 : 0); }

// ---- the three kinds ----

void CheckExpression(const VariableTable& vars, const Text& text) {
  // Compiled once, then evaluated twice on the same table, as a kept piece is run again.
  auto compiled = CompileExpression(text);
  Outcome first = Try([&] { return Evaluate(vars, *compiled); });
  Outcome again = Try([&] { return Evaluate(vars, *compiled); });
  Outcome plain = Try([&] { return EvaluateOnce(vars, text); });
  RequireSame("a compiled expression run twice", text, first, again);
  RequireSame("an expression compiled and read plainly", text, first, plain);
}

// The compiled form runs on table `a`, the plain form on `b`. Two rounds catch state that the
// compiled form keeps: "$a=$a+1" must leave 6 and then 7 in both tables.
void CheckAssignment(VariableTable& a, VariableTable& b, const Text& text) {
  auto compiled = CompileAssignment(text);
  Assignment plain = PlainAssignment(text);
  for (int round = 0; round < 2; ++round) {
    Outcome x = Try([&] { ExecuteAssignment(a, *compiled, false); return ScriptValue{}; });
    Outcome y = Try([&] { ExecuteAssignment(b, plain, false); return ScriptValue{}; });
    RequireSame("an assignment compiled and read plainly", text, x, y);
    RequireSameTables(text, a, b);
  }
}

void CheckCondition(const VariableTable& vars, const Text& raw) {
  // Spaces are stripped before both compiling and the plain reading, so both ways read the same
  // text.
  Text text = StripSpaces(raw);
  Condition compiled = CompileCondition(text);
  Outcome first = Try([&] { return Truth(Holds(vars, compiled)); });
  Outcome again = Try([&] { return Truth(Holds(vars, compiled)); });
  Outcome plain = Try([&] { return Truth(PlainCondition(vars, text)); });
  RequireSame("a compiled condition run twice", text, first, again);
  RequireSame("a condition compiled and read plainly", text, first, plain);
}

}  // namespace
}  // namespace quorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorel;
  using namespace quorel::fuzz;
  // The first byte picks the kind, so an empty input has nothing to check.
  if (size == 0) return 0;
  // Static, so the tables keep their room between inputs; Prepare resets their contents.
  static VariableTable a, b;
  Prepare(a);
  Prepare(b);
  Text text = cp932::decode({reinterpret_cast<const char*>(data) + 1, size - 1});
  // The case labels are reduced by the same modulus, so a seed's kind number always lands on its
  // branch; any other byte checks an expression. Table `b` is used only by assignments.
  switch (data[0] % fuzzseed::kExpressionKinds) {
    case fuzzseed::kCondition % fuzzseed::kExpressionKinds: CheckCondition(a, text); break;
    case fuzzseed::kAssignment % fuzzseed::kExpressionKinds: CheckAssignment(a, b, text); break;
    default: CheckExpression(a, text); break;
  }
  return 0;
}
