/*
 * Compiles /if condition texts into Comparison and Condition records and evaluates them against
 * the variable table. CompileComparison cuts a text at its first sign character, compiles each
 * side (or keeps it as text when too long) and works out shortcuts: one-operand sides, a
 * string-literal test, and pointers to each side's number terms. Holds tries the inline quick
 * paths first, then reads one-operand sides directly, and only then works each side into a scratch
 * value. The raw pointers point into the sides' heap-held Expr objects, so they stay valid when a
 * Comparison is copied.
 */
#include "language/conditions.h"

#include <cstring>

#include "core/run.h"

namespace quorel {

namespace {

// A sign starts at the first of these characters and runs over every following one of kSignRest:
// in "$a!=3" the sign is "!=", and "!" counts only as the first character.
constexpr TextView kSignStart = u"=<>!";
constexpr TextView kSignRest = u"=<>";

// A side kept as text is compiled again by EvaluateOnce on every evaluation.
ConditionSide CompileSide(TextView text) {
  if (text.size() > kMaxCompiledLength) return {nullptr, Text(text)};
  return {CompileExpression(text), {}};
}

// The value of a side, read in place where it is one operand.
const ScriptValue& SideValue(const VariableTable& vars, const ConditionSide& side, ScriptValue& scratch) {
  // A one-term side comes back as a reference to its operand's value, with no copy into scratch.
  if (side.expr) return EvaluateInPlace(vars, *side.expr, scratch);
  scratch = EvaluateOnce(vars, side.text);
  return scratch;
}

// "=>" and "=<" are accepted like ">=" and "<="; any other sign becomes kUnknown, which raises
// only when the comparison is decided.
Comparison::Op OpOfSign(TextView sign) {
  if (sign == u"=" || sign == u"==") return Comparison::kEqual;
  if (sign == u"<>" || sign == u"!=") return Comparison::kDiffer;
  if (sign == u"<") return Comparison::kLess;
  if (sign == u">") return Comparison::kGreater;
  if (sign == u">=" || sign == u"=>") return Comparison::kNotLess;
  if (sign == u"<=" || sign == u"=<") return Comparison::kNotGreater;
  return Comparison::kUnknown;
}

// An operand's value, read here when it is a constant or a variable already found.
inline const ScriptValue& QuickValue(const VariableTable& vars, const Operand& o) {
  // Constants and variables with a cached slot skip OperandValue; anything else goes there to be
  // found, cached or raised.
  if (o.kind == Operand::kConstant) return o.constant;
  if (o.kind == Operand::kVariable && o.slot != 0) return vars.Slot(o.slot);
  return OperandValue(vars, o);
}

// A number never equals a string, and strings must match character for character.
inline bool Equal(const ScriptValue& a, const ScriptValue& b) {
  if (a.isString != b.isString) return false;
  if (!a.isString) return a.number == b.number;
  return SameText(a.text, b.text);
}

[[noreturn, gnu::noinline]] void UnknownSign(const Comparison& c) {
  RaiseScriptError(u"[" + c.sign + u"] 判断記号が不適切です。");
}

// Both sides are already evaluated when this runs, so their errors come before the unknown-sign
// error.
[[gnu::always_inline]] inline bool Decide(const Comparison& c, const ScriptValue& left, const ScriptValue& right) {
  if (c.op == Comparison::kEqual) return Equal(left, right);
  if (c.op == Comparison::kDiffer) return !Equal(left, right);
  if (c.op == Comparison::kUnknown) UnknownSign(c);
  return Test(c.op, CompareValues(left, right));
}

}  // namespace

// For "$x>=10": start is 2, end runs to 4, the left side is "$x", the right "10" and the sign
// ">=".
Comparison CompileComparison(TextView text) {
  Comparison c;
  size_t start = text.find_first_of(kSignStart);
  size_t end = start == TextView::npos ? text.size() : start + 1;
  while (end < text.size() && kSignRest.find(text[end]) != TextView::npos) ++end;
  TextView left = text.substr(0, start == TextView::npos ? text.size() : start);
  TextView right = text.substr(end);
  if (start != TextView::npos) c.sign = Text(text.substr(start, end - start));
  // With no sign, the left side is the whole text and the right is empty, so this catches it too;
  // the error waits until Holds.
  if (left.empty() || right.empty()) {
    c.incomplete = true;
    return c;
  }
  c.op = OpOfSign(c.sign);
  c.left = CompileSide(left);
  c.right = CompileSide(right);
  if (c.left.expr && c.left.expr->terms.size() == 1) c.leftOperand = &c.left.expr->terms[0].operand;
  if (c.right.expr && c.right.expr->terms.size() == 1) c.rightOperand = &c.right.expr->terms[0].operand;
  c.numeric = c.op != Comparison::kUnknown && c.left.expr && c.right.expr && !c.left.expr->numeric.empty() &&
              !c.right.expr->numeric.empty();
  // Only "=" and "<>" qualify, with one operand on the left and a string constant alone on the
  // right.
  c.againstText = (c.op == Comparison::kEqual || c.op == Comparison::kDiffer) && c.leftOperand && c.rightOperand &&
                  c.rightOperand->kind == Operand::kConstant && c.rightOperand->constant.isString;
  if (c.againstText) c.literal = c.rightOperand->constant.text.view();
  // The numeric path later walks these ranges without touching the Expr.
  if (c.numeric) {
    const std::vector<NumberTerm>& l = c.left.expr->numeric;
    const std::vector<NumberTerm>& r = c.right.expr->numeric;
    c.leftTerms = l.data();
    c.leftEnd = l.data() + l.size();
    c.rightTerms = r.data();
    c.rightEnd = r.data() + r.size();
  }
  return c;
}

// "&&" is looked for first and the text is split at its first occurrence only; the second part is
// compiled as one comparison, with no further splitting at a join.
Condition CompileCondition(TextView text) {
  Condition c;
  size_t at = text.find(u"&&");
  c.join = Condition::kAnd;
  if (at == TextView::npos) {
    at = text.find(u"||");
    c.join = Condition::kOr;
  }
  if (at == TextView::npos) {
    c.join = Condition::kSingle;
    c.first = CompileComparison(text);
    return c;
  }
  c.first = CompileComparison(text.substr(0, at));
  c.second = CompileComparison(text.substr(at + 2));
  return c;
}

// Mixed kinds order the string side above the number side.
int CompareValues(const ScriptValue& a, const ScriptValue& b) {
  if (a.isString != b.isString) return a.isString ? 1 : -1;
  if (a.isString) return a.text.compare(b.text);
  return Order(a.number, b.number);
}

namespace {

[[noreturn, gnu::noinline]] void IncompleteCondition() { RaiseScriptError(u"条件文が不適当です。"); }

// A side that is not one operand: worked out into a value of its own.
[[gnu::noinline]] bool HoldsGeneral(const VariableTable& vars, const Comparison& c) {
  ScriptValue leftScratch, rightScratch;
  const ScriptValue& left = SideValue(vars, c.left, leftScratch);
  return Decide(c, left, SideValue(vars, c.right, rightScratch));
}

}  // namespace

bool Holds(const VariableTable& vars, const Comparison& c) {
  if (c.incomplete) IncompleteCondition();
  bool holds;
  if (HoldsQuickly(vars, c, holds)) return holds;
  if (c.leftOperand && c.rightOperand) {
    const ScriptValue& left = QuickValue(vars, *c.leftOperand);
    return Decide(c, left, QuickValue(vars, *c.rightOperand));
  }
  return HoldsGeneral(vars, c);
}

// Both comparisons are always evaluated, so an error in the second is raised even when the first
// already decides the result.
bool HoldsBoth(const VariableTable& vars, const Condition& c) {
  bool first = Holds(vars, c.first);
  bool second = Holds(vars, c.second);
  return c.join == Condition::kAnd ? first && second : first || second;
}

// Nothing is cached: the text is compiled again on every call.
bool EvaluateCondition(const VariableTable& vars, TextView comparison) {
  return Holds(vars, CompileComparison(comparison));
}

}  // namespace quorel
