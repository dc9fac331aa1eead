/*
 * Compiles expression texts into Expr records of terms, each an operator and an operand, and
 * evaluates them strictly left to right with no precedence. Operands are string literals, numbers,
 * variables or array elements; a bad number or malformed element becomes a fault operand that
 * throws only when read. EvaluateOnce works straight from text term by term; Evaluate keeps a
 * plain double until a string turns up and then switches to ScriptValue arithmetic;
 * EvaluateSeveralNumberTerms runs a threaded dispatch over the NumberTerm list and returns false
 * whenever a term needs the general path. Operands and number terms cache the slots they find in
 * their slot fields, so later evaluations skip the lookup.
 */
#include "language/expression.h"

#include <array>
#include <cmath>

#include "core/faults.h"
#include "language/arithmetic.h"

namespace quorel {

namespace {

// Looked up for every character of every expression compiled: a table of the ASCII
// characters in place of a search of kOperators.
constexpr auto kIsOperator = [] {
  std::array<bool, 128> table{};
  for (char16_t op : kOperators) table[op] = true;
  return table;
}();
// Characters at or above 128 are never operators.
bool IsOperator(char16_t c) { return c < kIsOperator.size() && kIsOperator[c]; }

// A fault from LeadingNumber is kept in the operand and thrown only when the operand is read.
Operand NumberOperand(TextView text) {
  Operand o;
  try {
    o.constant = ScriptValue::Number(LeadingNumber(text));
  } catch (const RuntimeFault& f) {
    o.kind = Operand::kFault;
    o.fault = f.number;
  }
  return o;
}

// The index is the text between the first "[" and the first "]"; the text is kept as "$name[" and
// the rest from "]" on.
Operand VariableOperand(TextView text) {
  Operand o;
  Text name = LowerCase(text);
  size_t open = name.find(u'[');
  if (open == Text::npos) {
    o.kind = Operand::kVariable;
    o.text = std::move(name);
    return o;
  }
  size_t close = name.find(u']');
  if (close == Text::npos || close < open) {
    o.kind = Operand::kFault;
    o.fault = kFaultInvalidArgument;
    return o;
  }
  o.kind = Operand::kElement;
  o.text = name.substr(0, open + 1);
  o.index = CompileExpression(TextView(name).substr(open + 1, close - open - 1));
  // A one-variable index is noted so that a read can take the index from that variable directly.
  if (o.index->terms.size() == 1 && o.index->terms[0].operand.kind == Operand::kVariable)
    o.indexVariable = &o.index->terms[0].operand;
  o.rest = name.substr(close);
  return o;
}

// A literal runs to the next quote, or to the end when unclosed; text after the closing quote
// inside the operand is dropped, so "ab"c gives ab. Anything not starting with "$" or a quote is
// read as a number.
Operand CompileOperand(TextView text) {
  if (!text.empty() && text[0] == u'$') return VariableOperand(text);
  if (!text.empty() && text[0] == u'"') {
    Operand o;
    size_t close = text.find(u'"', 1);
    o.constant = ScriptValue::String(text.substr(1, close == TextView::npos ? TextView::npos : close - 1));
    return o;
  }
  return NumberOperand(text);
}

// What a read of a plain variable that is not found gives back.
const ScriptValue kUnassigned{};

}  // namespace

void ThrowDivisionByZero() { throw ScriptErrorRaised{u"0で除算しようとしました。"}; }

// An exponent of 0 or below gives 1; otherwise the exponent is rounded to 16 bits and each product
// is rounded to int32, stopping once it reaches 0. Power(3, 4) steps through 3, 9, 27, 81.
double Power(double base, double exponent) {
  double p = 1;
  if (exponent > 0) {
    int n = RoundToInt16(exponent);
    for (int k = 0; k < n && p != 0; ++k) p = RoundToInt32(p * base);
  }
  return p;
}


// Returns a reference to the operand's constant or to a table slot; the slot is cached in the
// operand only once it is found.
const ScriptValue& OperandValue(const VariableTable& vars, const Operand& o) {
  switch (o.kind) {
    case Operand::kConstant:
      return o.constant;
    case Operand::kFault:
      ThrowFault(o.fault);
    case Operand::kVariable: {
      if (o.slot == 0) {
        o.slot = vars.FindPlain(o.text);
        if (o.slot == 0) {
          // "$@" anywhere in the name, not only at its start, makes a missing variable an error.
          if (o.text.find(u"$@") != Text::npos)
            throw ScriptErrorRaised{o.text + u"は、存在しない特殊変数です。"};
          return kUnassigned;
        }
      }
      return vars.Slot(o.slot);
    }
    case Operand::kElement: {
      if (const ScriptValue* v = ElementByVariable(vars, o)) return *v;
      double number;
      // The number path is tried first; otherwise the index value goes through the general
      // evaluation and its int32 conversion.
      int32_t index = EvaluateNumber(vars, *o.index, number) ? RoundToInt32(number)
                                                             : ValueToInt32Direct(Evaluate(vars, *o.index));
      if (o.slot == 0) o.slot = vars.FindArray(o.text);
      int32_t slot = o.slot == 0 ? 0 : vars.ElementSlot(o.slot, index);
      // The message shows the evaluated index in place of its expression.
      if (slot == 0)
        throw ScriptErrorRaised{o.text + DecimalText(index) + o.rest +
                                u"は、配列が宣言されていないか、添え字が大きすぎます。"};
      return vars.Slot(slot);
    }
  }
  return kUnassigned;
}

namespace {

// "+" with a string on either side; the left side grows in place, so that a long
// chain of "+" stays linear.
void Join(ScriptValue& acc, const ScriptValue& r) {
  // A number accumulator becomes its number text first: 1 + "a" gives "1a". The length limit is
  // checked before anything is appended.
  if (!acc.isString) acc = ScriptValue::String(NumberText(acc.number));
  Text number;
  TextView right = r.isString ? r.text.view() : TextView(number = NumberText(r.number));
  if (acc.text.size() + right.size() > kMaxStringLength) ThrowFault(kFaultOutOfMemory);
  acc.text.append(right);
}

// Only "+" with a string on either side joins; every other case works on the numbers both sides
// read as, and a string accumulator becomes a number.
void Apply(ScriptValue& acc, char16_t op, const ScriptValue& r) {
  if (op == u'+' && (acc.isString || r.isString)) {
    Join(acc, r);
    return;
  }
  double result = op == u'+' ? Checked(acc.number + r.number)
                             : ApplyNumbers(ValueNumber(acc), op, ValueNumber(r));
  if (acc.isString) {
    acc.isString = false;
    acc.text.clear();
  }
  acc.number = result;
}

}  // namespace

namespace {

// Cuts a text without blanks into its operands and calls emit(op, operand) for each.
template <typename Emit>
void EmitTerms(TextView text, Emit& emit) {
  // Operators inside quotes do not cut; the first operand gets operator 0, and a text ending in an
  // operator yields one last empty operand, which goes to NumberOperand.
  size_t pos = 0;
  char16_t op = 0;
  for (;;) {
    size_t start = pos;
    bool inString = false;
    while (pos < text.size()) {
      char16_t c = text[pos];
      if (c == u'"') {
        inString = !inString;
      } else if (!inString && IsOperator(c)) {
        break;
      }
      ++pos;
    }
    emit(op, CompileOperand(text.substr(start, pos - start)));
    if (pos >= text.size()) break;
    op = text[pos++];
  }
}

// Cuts a prepared text into its operands and calls emit(op, operand) for each.
template <typename Emit>
void ForEachTerm(TextView source, Emit emit) {
  // Spaces are stripped first, and everything from the first "}" on is left out.
  WithSpacesStripped(source, [&](TextView text) { EmitTerms(text.substr(0, text.find(u'}')), emit); });
}

}  // namespace

namespace {

// Any string constant leaves numeric empty, which turns every numeric path off for this
// expression.
void CompileNumeric(Expr& expr) {
  expr.numeric.reserve(expr.terms.size());
  for (const Term& t : expr.terms) {
    const Operand& o = t.operand;
    if (o.kind == Operand::kConstant && o.constant.isString) {
      // No room kept either: a read of the empty form fails at once in every build.
      expr.numeric = {};
      return;
    }
    NumberTerm n{0, NumberTerm::kOther, false, 0, 0, &o, nullptr};
    // The first term keeps operator 0, which ApplyOperator treats as "+"; the first term is read
    // apart anyway.
    if (t.op != 0) n.op = static_cast<uint8_t>(kOperators.find(t.op));
    if (o.kind == Operand::kConstant) {
      n.source = NumberTerm::kConstant;
      n.constant = o.constant.number;
      // Exact means the constant already is its own 15-digit form, so ApplyOperator can skip
      // rounding it.
      n.exact = IsSmallWhole(n.constant) && n.constant == NumberAsText(n.constant);
    } else if (o.kind == Operand::kVariable) {
      n.source = NumberTerm::kVariable;
    } else if (o.kind == Operand::kElement && o.index->terms.size() == 1 &&
               o.index->terms[0].operand.kind == Operand::kVariable) {
      n.source = NumberTerm::kElementByVariable;
      n.index = &o.index->terms[0].operand;
    }
    NumberTerm::Read read = n.source == NumberTerm::kConstant  ? (n.exact ? NumberTerm::kReadExact : NumberTerm::kReadConstant)
                            : n.source == NumberTerm::kVariable ? NumberTerm::kReadVariable
                            : n.source == NumberTerm::kElementByVariable ? NumberTerm::kReadElement
                                                                         : NumberTerm::kReadOther;
    // The code picks a step in EvaluateSeveralNumberTerms: "*" (place 2) with a variable read (2)
    // and five read kinds gives 2*5+2 = 12.
    n.code = static_cast<uint8_t>(n.op * NumberTerm::kReads + read);
    expr.numeric.push_back(n);
  }
  if (expr.numeric.size() == 1 && expr.numeric[0].source == NumberTerm::kConstant) {
    expr.isConstant = true;
    expr.constant = expr.numeric[0].constant;
  }
}

}  // namespace

std::shared_ptr<Expr> CompileExpression(TextView source) {
  auto expr = std::make_shared<Expr>();
  size_t operators = 0;  // at least the operators outside strings: room for the terms at once
  for (char16_t c : source) operators += IsOperator(c);
  expr->terms.reserve(operators + 1);
  ForEachTerm(source, [&](char16_t op, Operand&& o) { expr->terms.push_back({op, std::move(o)}); });
  CompileNumeric(*expr);
  return expr;
}

// The operands are temporaries, so no found slot survives the call; each call finds its variables
// again.
ScriptValue EvaluateOnce(const VariableTable& vars, TextView text) {
  ScriptValue acc;
  ForEachTerm(text, [&](char16_t op, Operand&& o) {
    if (op == 0) {
      acc = OperandValue(vars, o);
    } else {
      Apply(acc, op, OperandValue(vars, o));
    }
  });
  return acc;
}

// A compiled Expr always has at least one term, since EmitTerms emits before it looks for an
// operator, so reading the first term is sound.
ScriptValue Evaluate(const VariableTable& vars, const Expr& expr) {
  const Term* term = expr.terms.data();
  const Term* end = term + expr.terms.size();
  // While every operand is a number the accumulator stays a plain double.
  const ScriptValue* first = &OperandValue(vars, term->operand);
  double number = first->number;
  bool numeric = !first->isString;
  for (++term; numeric && term != end; ++term) {
    const ScriptValue& r = OperandValue(vars, term->operand);
    if (r.isString) {
      ScriptValue acc = ScriptValue::Number(number);
      Apply(acc, term->op, r);
      for (++term; term != end; ++term) Apply(acc, term->op, OperandValue(vars, term->operand));
      return acc;
    }
    number = ApplyNumbers(number, term->op, r.number);
  }
  if (numeric) return ScriptValue::Number(number);
  // A string first term: the whole chain runs on a copy of it through Apply.
  ScriptValue acc = *first;
  for (; term != end; ++term) Apply(acc, term->op, OperandValue(vars, term->operand));
  return acc;
}

namespace {

// An element whose index is an expression.
[[gnu::noinline]] bool OtherNumber(const VariableTable& vars, const Operand& o, double& n) {
  // Only elements whose array slot is already cached, with a number index in range; anything else
  // returns false and leaves the error to the general path.
  double index;
  if (o.kind != Operand::kElement || o.slot == 0 || !EvaluateNumber(vars, *o.index, index)) return false;
  int32_t slot = vars.ElementSlot(o.slot, RoundToInt32(index));
  if (slot == 0) return false;
  const ScriptValue& v = vars.Slot(slot);
  n = v.number;
  return !v.isString;
}

// A slot copied into a term from its operand, which finds it on the general path.
[[gnu::always_inline]] inline int32_t CachedSlot(int32_t& cached, const Operand& o) {
  // A zero slot means not found yet, so the operand is checked again on the next call until the
  // general path finds it.
  if (cached == 0) cached = o.slot;
  return cached;
}


// The number an operand reads when it reads one from a known place; false when it
// reads a string or needs the general path (a variable not found yet, an error).
[[gnu::always_inline]] inline bool TermNumber(const VariableTable& vars, const NumberTerm& t, double& n) {
  const ScriptValue* v;
  switch (t.source) {
    case NumberTerm::kConstant:
      n = t.constant;
      return true;
    case NumberTerm::kVariable: {
      int32_t slot = CachedSlot(t.slot, *t.operand);
      if (slot == 0) return false;
      v = &vars.Slot(slot);
      break;
    }
    case NumberTerm::kElementByVariable: {
      int32_t slot = ElementSlotAt(vars, CachedSlot(t.slot, *t.operand), CachedSlot(t.indexSlot, *t.index));
      if (slot == 0) return false;
      v = &vars.Slot(slot);
      break;
    }
    default:
      return OtherNumber(vars, *t.operand, n);
  }
  n = v->number;
  return !v->isString;
}

// A term's number read as `read` says; false when it is a string or needs the general path.
template <int read>
[[gnu::always_inline]] inline bool ReadTerm(const VariableTable& vars, const NumberTerm& t, double& r) {
  // Exact and plain constants read alike; they differ only in the ApplyOperator<read == 0> call of
  // their step.
  if constexpr (read == NumberTerm::kReadExact || read == NumberTerm::kReadConstant) {
    r = t.constant;
    return true;
  } else if constexpr (read == NumberTerm::kReadVariable) {
    int32_t slot = CachedSlot(t.slot, *t.operand);
    if (slot == 0) return false;
    const ScriptValue& v = vars.Slot(slot);
    r = v.number;
    return !v.isString;
  } else if constexpr (read == NumberTerm::kReadElement) {
    int32_t slot = ElementSlotAt(vars, CachedSlot(t.slot, *t.operand), CachedSlot(t.indexSlot, *t.index));
    if (slot == 0) return false;
    const ScriptValue& v = vars.Slot(slot);
    r = v.number;
    return !v.isString;
  } else {
    double value;
    if (!TermNumber(vars, t, value)) return false;
    r = value;
    return true;
  }
}

}  // namespace

// The terms after the first are threaded: each step ends in its own jump to the
// next term's step, chosen by the term's code (operator and way of reading).
bool EvaluateSeveralNumberTerms(const VariableTable& vars, const NumberTerm* t, const NumberTerm* end, double& out) {
// Uses the GNU labels-as-values extension: the table holds each step's label address in the order
// of the terms' codes, operator times five plus read kind.
#define QUOREL_STEP_ADDRESSES(op) &&step##op##_0, &&step##op##_1, &&step##op##_2, &&step##op##_3, &&step##op##_4,
  static constexpr void* kSteps[] = {
      QUOREL_STEP_ADDRESSES(0) QUOREL_STEP_ADDRESSES(1) QUOREL_STEP_ADDRESSES(2)
      QUOREL_STEP_ADDRESSES(3) QUOREL_STEP_ADDRESSES(4) QUOREL_STEP_ADDRESSES(5)
      QUOREL_STEP_ADDRESSES(6) QUOREL_STEP_ADDRESSES(7) QUOREL_STEP_ADDRESSES(8)
  };
  static_assert(sizeof kSteps / sizeof kSteps[0] == 9 * NumberTerm::kReads);
  static_assert(NumberTerm::kReadExact == 0 && NumberTerm::kReadConstant == 1 && NumberTerm::kReadVariable == 2 &&
                NumberTerm::kReadElement == 3 && NumberTerm::kReadOther == 4);
#undef QUOREL_STEP_ADDRESSES
  // The first term has no operator to apply, so it is read through TermNumber rather than a step.
  double first;  // read apart, so that the accumulator can stay in a register
  if (t == end || !TermNumber(vars, *t, first)) return false;
  double acc = first;
  if (++t == end) goto done;
  goto* kSteps[t->code];
// Each step reads its term, applies its operator to the accumulator and jumps by the next term's
// code; any read that fails abandons the whole evaluation with false.
#define QUOREL_STEP(op, read)                         \
  step##op##_##read : {                               \
    double r;                                         \
    if (!ReadTerm<read>(vars, *t, r)) return false;   \
    acc = ApplyOperator<read == 0>(acc, op, r);       \
    if (++t == end) goto done;                        \
    goto* kSteps[t->code];                            \
  }
#define QUOREL_STEPS(op) \
  QUOREL_STEP(op, 0) QUOREL_STEP(op, 1) QUOREL_STEP(op, 2) QUOREL_STEP(op, 3) QUOREL_STEP(op, 4)
  QUOREL_STEPS(0) QUOREL_STEPS(1) QUOREL_STEPS(2) QUOREL_STEPS(3) QUOREL_STEPS(4)
  QUOREL_STEPS(5) QUOREL_STEPS(6) QUOREL_STEPS(7) QUOREL_STEPS(8)
#undef QUOREL_STEPS
#undef QUOREL_STEP
done:
  out = acc;
  return true;
}

// The returned reference is either the operand's own value or scratch, so scratch must outlive its
// use.
const ScriptValue& EvaluateInPlace(const VariableTable& vars, const Expr& expr, ScriptValue& scratch) {
  if (expr.terms.size() == 1) return OperandValue(vars, expr.terms[0].operand);
  scratch = Evaluate(vars, expr);
  return scratch;
}

ScriptValue Evaluate(const VariableTable& vars, TextView text) { return EvaluateOnce(vars, text); }

// The reference is compiled on every call and its found slot is discarded with the temporary
// operand.
ScriptValue ReadVariable(const VariableTable& vars, TextView reference) {
  return OperandValue(vars, VariableOperand(reference));
}

}  // namespace quorel
