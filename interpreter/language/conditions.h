// The conditions of /if: one comparison, or two joined by "&&" or "||".
#pragma once
#include <cstring>
#include <memory>

#include "language/expression.h"

namespace quorel {

// One side of a comparison: compiled, or kept as text when it is too long for that.
struct ConditionSide {
  std::shared_ptr<Expr> expr;
  Text text;
};

struct Comparison {
  enum Op : uint8_t { kEqual, kDiffer, kLess, kGreater, kNotLess, kNotGreater, kUnknown };
  bool incomplete = false;  // a side or the sign is missing
  Text sign;
  Op op = kUnknown;
  bool numeric = false;     // both sides may be numbers alone: try the numeric path
  bool againstText = false; // "=" or "<>" between one operand and a string literal
  TextView literal;          // againstText: the literal's characters (in `right`)
  const Operand* leftOperand = nullptr;   // the sides when each is one operand
  const Operand* rightOperand = nullptr;
  ConditionSide left, right;
  // numeric: each side's number terms (in its expr), read without going through it.
  const NumberTerm* leftTerms = nullptr;
  const NumberTerm* leftEnd = nullptr;
  const NumberTerm* rightTerms = nullptr;
  const NumberTerm* rightEnd = nullptr;
};

struct Condition {
  enum Join : uint8_t { kSingle, kAnd, kOr };
  Join join = kSingle;
  Comparison first, second;
};

// A condition text without blanks, the text of /if before its "{".
Condition CompileCondition(TextView text);
Comparison CompileComparison(TextView text);

// Evaluates both comparisons of a pair, the first one first; raises the script
// errors for a missing side or sign and for an unknown sign.
bool Holds(const VariableTable& vars, const Comparison& comparison);
bool HoldsBoth(const VariableTable& vars, const Condition& condition);

// The order of two numbers: negative, zero or positive.
inline int Order(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }
// Whether an order stands in a comparison's relation.
[[gnu::always_inline]] inline bool Test(Comparison::Op op, int order) {
  switch (op) {
    case Comparison::kEqual: return order == 0;
    case Comparison::kDiffer: return order != 0;
    case Comparison::kLess: return order < 0;
    case Comparison::kGreater: return order > 0;
    case Comparison::kNotLess: return order >= 0;
    case Comparison::kNotGreater: return order <= 0;
    case Comparison::kUnknown: break;
  }
  return false;
}

// Equal texts, compared four characters at a time.
inline bool SameText(TextView a, TextView b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char16_t* p = a.data();
  const char16_t* q = b.data();
  for (; n >= 4; n -= 4, p += 4, q += 4) {
    uint64_t x, y;
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&y, q, sizeof y);
    if (x != y) return false;
  }
  for (; n > 0; --n)
    if (*p++ != *q++) return false;
  return true;
}

// A string literal against one operand, or numbers on both sides, read in place:
// true with `holds` set, false when Holds must work the comparison out.
[[gnu::always_inline]] inline bool HoldsQuickly(const VariableTable& vars, const Comparison& c, bool& holds) {
  if (c.againstText) {
    const ScriptValue* left = PlacedValue(vars, *c.leftOperand);
    if (!left) return false;
    holds = (left->isString && SameText(left->text, c.literal)) == (c.op == Comparison::kEqual);
    return true;
  }
  double l, r;
  if (!c.numeric || !EvaluateNumberTerms(vars, c.leftTerms, c.leftEnd, l) ||
      !EvaluateNumberTerms(vars, c.rightTerms, c.rightEnd, r))
    return false;
  holds = Test(c.op, Order(l, r));
  return true;
}

[[gnu::always_inline]] inline bool Holds(const VariableTable& vars, const Condition& condition) {
  if (condition.join != Condition::kSingle) return HoldsBoth(vars, condition);
  bool holds;
  return HoldsQuickly(vars, condition.first, holds) ? holds : Holds(vars, condition.first);
}
// Compiles and evaluates one comparison text.
bool EvaluateCondition(const VariableTable& vars, TextView comparison);

// The order of two values: a number is less than any string, numbers by value,
// strings by their characters' codes. Negative, zero or positive.
int CompareValues(const ScriptValue& a, const ScriptValue& b);

}  // namespace quorel
