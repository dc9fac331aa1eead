// Expressions: operands joined by the nine operators, worked strictly left to right.
// A text is compiled once into an Expr and can then be evaluated many times.
#pragma once
#include <memory>
#include <vector>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "language/arithmetic.h"
#include "language/value.h"
#include "language/variables.h"

namespace quorel {

struct Expr;

struct Operand {
  enum Kind : uint8_t { kConstant, kVariable, kElement, kFault };
  Kind kind = kConstant;
  int fault = 0;                 // kFault: the fault number to raise
  ScriptValue constant;          // kConstant: a number or a string literal
  Text text;                     // kVariable: the name; kElement: "$x["
  std::shared_ptr<Expr> index;   // kElement: the index expression
  const Operand* indexVariable = nullptr;  // kElement: the index when it is one plain variable
  Text rest;                     // kElement: the text from the "]" on
  mutable int32_t slot = 0;      // kVariable: the slot once found; kElement: the array's entry
};

struct Term {
  char16_t op;  // 0 for the first operand
  Operand operand;
};

// A term as the numeric path reads it: the operator's place in kOperators, and
// where the operand's number comes from.
struct NumberTerm {
  enum Source : uint8_t { kConstant, kVariable, kElementByVariable, kOther };
  // The ways a term's number is read, with an exact constant apart, and the
  // code that joins one of them to the operator for the evaluator's one switch.
  enum Read : uint8_t { kReadExact, kReadConstant, kReadVariable, kReadElement, kReadOther, kReads };
  uint8_t op;
  Source source;
  bool exact;              // kConstant: the number is its own 15-digit text form
  uint8_t code = 0;        // op * kReads + the way it is read
  double constant;         // kConstant: the number
  const Operand* operand;  // kVariable: its slot once found; kElementByVariable: the
                           // array's entry once found; kOther: the operand
  const Operand* index;    // kElementByVariable: the plain variable that is the index
  // The operand's slot (kElementByVariable: the array's entry) and the index
  // variable's slot, copied here once the operand has found them.
  mutable int32_t slot = 0;
  mutable int32_t indexSlot = 0;
};

struct Expr {
  std::vector<Term> terms;
  std::vector<NumberTerm> numeric;  // the same terms, or empty when one is a string literal
  bool isConstant = false;          // one number operand: its value is `constant`
  double constant = 0;
};

constexpr TextView kOperators = u"+-*/%^&|~";

std::shared_ptr<Expr> CompileExpression(TextView text);
ScriptValue Evaluate(const VariableTable& vars, const Expr& expr);
// The value when every operand is a number, without building a ScriptValue;
// false when the general Evaluate must work it out (it raises what this would).
// Whether a value is a whole number in the 32-bit range: then it is its own rounding.
[[gnu::always_inline]] inline bool WholeIndex(double d, int32_t& index) {
#if defined(__x86_64__)
  // The processor's truncation gives INT32_MIN for a number outside the range and
  // for NaN, which then differs from d (INT32_MIN itself is a whole number in range).
  index = _mm_cvttsd_si32(_mm_set_sd(d));
#else
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
  index = static_cast<int32_t>(d);
#endif
  return d == index;
}
[[gnu::always_inline]] inline bool WholeIndex(const ScriptValue& i, int32_t& index) {
  return !i.isString && WholeIndex(i.number, index);
}
// The slot of the element of the array at `entry` whose index is the whole number
// that the slot `indexSlot` holds; 0 when either is not found yet, the index is not
// such a number or it is outside the array.
[[gnu::always_inline]] inline int32_t ElementSlotAt(const VariableTable& vars, int32_t entry, int32_t indexSlot) {
  int32_t at;
  if (entry == 0 || indexSlot == 0 || !WholeIndex(vars.Slot(indexSlot), at)) return 0;
  return vars.ElementSlot(entry, at);
}
bool EvaluateSeveralNumberTerms(const VariableTable& vars, const NumberTerm* t, const NumberTerm* end, double& out);
// The value of a variable already found, or of an element indexed by one; null
// when the term reads from elsewhere or its places are not found yet.
[[gnu::always_inline]] inline const ScriptValue* FoundValue(const VariableTable& vars, const NumberTerm& t) {
  int32_t slot = t.source == NumberTerm::kVariable          ? t.slot
                 : t.source == NumberTerm::kElementByVariable ? ElementSlotAt(vars, t.slot, t.indexSlot)
                                                               : 0;
  return slot != 0 ? &vars.Slot(slot) : nullptr;
}
// One constant, one variable or element already found, or such a variable and an
// exact constant, a variable or an element, are worked out here; the rest there.
[[gnu::always_inline]] inline bool EvaluateNumberTerms(const VariableTable& vars, const NumberTerm* t,
                                                     const NumberTerm* end, double& out) {
  // No terms (an expression with a string literal) or more than two go there.
  if (t == end || t + 2 < end) return EvaluateSeveralNumberTerms(vars, t, end, out);
  bool oneTerm = t + 1 == end;
  if (t->source == NumberTerm::kVariable && t->slot != 0) {
    const ScriptValue& v = vars.Slot(t->slot);
    if (v.isString) return false;
    if (oneTerm) {
      out = v.number;
      return true;
    }
    const NumberTerm& second = t[1];
    if (second.exact) {
      out = ApplyOperator<true>(v.number, second.op, second.constant);
      return true;
    }
    const ScriptValue* r = FoundValue(vars, second);
    if (r && !r->isString) {
      out = ApplyOperator(v.number, second.op, r->number);
      return true;
    }
  } else if (oneTerm && t->source == NumberTerm::kConstant) {
    out = t->constant;
    return true;
  } else if (oneTerm && t->source == NumberTerm::kElementByVariable) {
    int32_t slot = ElementSlotAt(vars, t->slot, t->indexSlot);
    if (slot != 0) {
      const ScriptValue& v = vars.Slot(slot);
      out = v.number;
      return !v.isString;
    }
  }
  return EvaluateSeveralNumberTerms(vars, t, end, out);
}
inline bool EvaluateNumberTerms(const VariableTable& vars, const Expr& expr, double& out) {
  return EvaluateNumberTerms(vars, expr.numeric.data(), expr.numeric.data() + expr.numeric.size(), out);
}
inline bool EvaluateNumber(const VariableTable& vars, const Expr& expr, double& out) {
  if (!expr.isConstant) return EvaluateNumberTerms(vars, expr, out);
  out = expr.constant;
  return true;
}
// The value, read in place when the expression is one operand, else put in scratch.
const ScriptValue& EvaluateInPlace(const VariableTable& vars, const Expr& expr, ScriptValue& scratch);
// The value of one compiled operand, in place.
const ScriptValue& OperandValue(const VariableTable& vars, const Operand& operand);
// An element whose index is one variable already found holding a whole number in
// range, read without evaluating the index; null when the general path must read it.
[[gnu::always_inline]] inline const ScriptValue* ElementByVariable(const VariableTable& vars, const Operand& o) {
  if (!o.indexVariable) return nullptr;
  int32_t slot = ElementSlotAt(vars, o.slot, o.indexVariable->slot);
  return slot == 0 ? nullptr : &vars.Slot(slot);
}
// The value of a constant, of a variable already found, or of an element indexed by
// one, read in place; null when OperandValue must work it out.
[[gnu::always_inline]] inline const ScriptValue* PlacedValue(const VariableTable& vars, const Operand& o) {
  if (o.kind == Operand::kConstant) return &o.constant;
  if (o.kind == Operand::kVariable) return o.slot != 0 ? &vars.Slot(o.slot) : nullptr;
  if (o.kind == Operand::kElement) return ElementByVariable(vars, o);
  return nullptr;
}
// Evaluates a text as it reads, operand by operand, without a compiled Expr (any
// length, constant memory): the plain reading that the compiled form must agree with.
ScriptValue Evaluate(const VariableTable& vars, TextView text);
ScriptValue EvaluateOnce(const VariableTable& vars, TextView text);
// Texts longer than this are evaluated without being compiled and kept, so the
// compiled forms of all pieces together stay small.
constexpr size_t kMaxCompiledLength = 256;
// The value of one "$" operand, as a reference text with letters lower-cased.
ScriptValue ReadVariable(const VariableTable& vars, TextView reference);

}  // namespace quorel
