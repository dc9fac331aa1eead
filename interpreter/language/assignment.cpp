#include "language/assignment.h"

#include "core/faults.h"

namespace quorel {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The target after its index has been evaluated (element: the index value).
using ResolvedTarget = ResultPlace;

// The target as error messages show it: an element with its evaluated index.
Text Shown(const Target& t, const ResolvedTarget& r) {
  return t.element ? t.key + ValueText(r.index) + t.rest : t.name;
}

bool IsReservedName(const Text& name) { return name.size() >= 2 && name[0] == u'$' && name[1] == u'@'; }

ResolvedTarget PrepareTarget(const VariableTable& vars, const Target& t) {
  if (t.malformed) ThrowFault(kFaultInvalidArgument);
  ResolvedTarget r;
  if (!t.element) return r;
  r.index = t.index ? Evaluate(vars, *t.index) : EvaluateOnce(vars, t.longIndex);
  return r;
}

// Runs after the value: reading the rebuilt target's index can overflow only now.
int32_t FindTarget(const VariableTable& vars, const Target& t, const ResolvedTarget& r) {
  if (t.element) {
    const ScriptValue& i = r.index;
    int32_t index = RoundToInt32(i.isString ? LeadingNumber(i.text.str() + t.rest) : NumberAsText(i.number));
    if (t.slot == 0) t.slot = vars.FindArray(t.key);
    return t.slot == 0 ? 0 : vars.ElementSlot(t.slot, index);
  }
  if (t.slot == 0) t.slot = vars.FindPlain(t.name);
  return t.slot;
}

int32_t CreateVariable(VariableTable& vars, const Target& t, const Text& shown) {
  if (shown.size() > 1 && IsDigit(shown[1]))
    throw ScriptErrorRaised{shown + u" : 変数名の最初に数字は使えません。"};
  if (t.element)
    throw ScriptErrorRaised{shown + u"は、配列変数として宣言されていないか、添え字が大きすぎます。"};
  if (vars.SlotCount() >= kMaxSlots) throw ScriptErrorRaised{u"変数用の容量をオーバーしました。"};
  if (vars.FindElement(t.name + u"[", 0) > 0)
    throw ScriptErrorRaised{shown + u"は配列変数として宣言されています。"};
  vars.SetSlotCount(vars.SlotCount() + 1);
  int32_t slot = vars.SlotCount();
  vars.DeclareVariable(t.name, 0);
  return slot;
}

// The slot a store into the target writes, created when missing.
int32_t SlotToStore(VariableTable& vars, const Target& t, const ResolvedTarget& r, bool reserved) {
  int32_t slot = FindTarget(vars, t, r);
  if (slot == 0) return CreateVariable(vars, t, Shown(t, r));
  if (!reserved && IsReservedName(t.element ? t.key : t.name))
    throw ScriptErrorRaised{u"予約された変数に値を代入することはできません。"};
  return slot;
}

void Store(VariableTable& vars, const Target& t, const ResolvedTarget& r, ScriptValue&& value,
           bool reserved) {
  int32_t slot = SlotToStore(vars, t, r, reserved);
  vars.Set(slot, std::move(value));
  if (vars.Watcher()) vars.Watcher()->Stored(Shown(t, r), vars.Slot(slot));
}

// Whether an operand reads the plain variable `name`, in an index too.
bool Reads(const Operand& o, const Text& name) {
  if (o.kind == Operand::kVariable) return o.text == name;
  if (o.kind != Operand::kElement) return false;
  for (const Term& term : o.index->terms)
    if (Reads(term.operand, name)) return true;
  return false;
}

// "$t=$t+X+Y...": every operator "+", and no X or Y reads $t, except "$t=$t+$t".
bool IsAppend(const Assignment& a) {
  const Target& t = a.target;
  if (t.element || !a.value) return false;
  const std::vector<Term>& terms = a.value->terms;
  if (terms.size() < 2 || terms[0].operand.kind != Operand::kVariable || terms[0].operand.text != t.name)
    return false;
  for (size_t k = 1; k < terms.size(); ++k) {
    if (terms[k].op != u'+') return false;
    bool self = terms[k].operand.kind == Operand::kVariable && terms[k].operand.text == t.name;
    if (self ? terms.size() != 2 : Reads(terms[k].operand, t.name)) return false;
  }
  return true;
}

// A string joined to the right of the variable's own text, which is a string.
void AppendInPlace(VariableTable& vars, int32_t slot, const Expr& value) {
  for (size_t k = 1; k < value.terms.size(); ++k) {
    const ScriptValue& r = OperandValue(vars, value.terms[k].operand);
    if (r.isString) {
      vars.AppendText(slot, r.text);
    } else {
      vars.AppendText(slot, NumberText(r.number));
    }
  }
}

// The slot of a target whose index has the number `index`; 0 when there is none.
int32_t ElementTarget(const VariableTable& vars, const Target& t, double index) {
  return vars.ElementSlot(t.slot, RoundToInt32(NumberAsText(index)));
}

// The assignments that need no ScriptValue of their own: a number into a slot that
// holds a number, one operand copied, a string appended to. Errors come in the
// general path's order; false when the general path must run.
bool RunDirect(VariableTable& vars, const Assignment& a) {
  const Target& t = a.target;
  if (t.slot == 0) return false;
  double index = 0;
  if (t.element && !EvaluateNumber(vars, *t.index, index)) return false;
  const Expr& value = *a.value;
  if (value.terms.size() == 1) {
    const ScriptValue& v = OperandValue(vars, value.terms[0].operand);
    int32_t slot = t.element ? ElementTarget(vars, t, index) : t.slot;
    if (slot == 0) return false;
    vars.Assign(slot, v);
    return true;
  }
  if (!t.element && a.append && vars.Slot(t.slot).isString) {
    AppendInPlace(vars, t.slot, value);
    return true;
  }
  double n;
  if (!EvaluateNumber(vars, value, n)) return false;
  int32_t slot = t.element ? ElementTarget(vars, t, index) : t.slot;
  if (slot == 0 || vars.Slot(slot).isString) return false;
  vars.SetNumber(slot, n);
  return true;
}

}  // namespace

Target CompileTarget(TextView text) {
  Target t;
  // A command's variable argument names the variable up to its first "=", as the
  // assignment text "$v=value" would split it.
  Text name = LowerCase(StripSpaces(text.substr(0, text.find(u'='))));
  t.reservedName = IsReservedName(name);
  size_t open = name.find(u'[');
  if (open == Text::npos) {
    t.name = std::move(name);
    return t;
  }
  size_t close = name.find(u']');
  t.element = true;
  if (close == Text::npos || close < open) {
    t.malformed = true;
    return t;
  }
  t.name = name.substr(0, open);
  t.key = name.substr(0, open + 1);
  TextView index = TextView(name).substr(open + 1, close - open - 1);
  if (index.size() > kMaxCompiledLength) {
    t.longIndex = Text(index);
  } else {
    t.index = CompileExpression(index);
  }
  t.rest = name.substr(close);
  return t;
}

std::shared_ptr<Assignment> CompileAssignment(TextView text) {
  auto a = std::make_shared<Assignment>();
  size_t eq = text.find(u'=');
  if (eq == TextView::npos) return a;
  a->hasEquals = true;
  a->target = CompileTarget(text.substr(0, eq));
  TextView value = text.substr(eq + 1);
  if (value.size() > kMaxCompiledLength) {
    a->longValue = Text(value);
  } else {
    a->value = CompileExpression(value);
  }
  const Target& t = a->target;
  a->direct = a->value && !t.malformed && !t.reservedName && (!t.element || t.index);
  a->append = a->direct && IsAppend(*a);
  a->plainNumeric = a->direct && !t.element && a->value->terms.size() > 1 && !a->value->numeric.empty();
  return a;
}

namespace {

[[gnu::noinline]] void RunGeneral(VariableTable& vars, const Assignment& a, bool reserved) {
  if (!a.hasEquals) ThrowFault(kFaultInvalidArgument);
  ResolvedTarget r = PrepareTarget(vars, a.target);
  ScriptValue value = a.value ? Evaluate(vars, *a.value) : EvaluateOnce(vars, a.longValue);
  Store(vars, a.target, r, std::move(value), reserved);
}

}  // namespace

void ExecuteAssignment(VariableTable& vars, const Assignment& a, bool reserved) {
  // A watched table sees every store through the general path.
  if (!a.direct || vars.Watcher() || !RunDirect(vars, a)) RunGeneral(vars, a, reserved);
}

void ExecuteAssignment(VariableTable& vars, TextView text, bool reserved) {
  ExecuteAssignment(vars, *CompileAssignment(text), reserved);
}

ResultPlace PlaceResult(VariableTable& vars, const Target& target, bool reserved) {
  // A plain variable found before is its own place.
  if (!target.element && target.slot != 0 && (reserved || !target.reservedName)) return {target.slot, {}};
  ResultPlace place = PrepareTarget(vars, target);
  place.slot = SlotToStore(vars, target, place, reserved);
  return place;
}

void ReportResult(const VariableTable& vars, const Target& target, const ResultPlace& place) {
  if (vars.Watcher()) vars.Watcher()->Stored(Shown(target, place), vars.Slot(place.slot));
}

void StoreValue(VariableTable& vars, const Target& target, ScriptValue value, bool reserved) {
  if (!value.isString) value.number = NumberAsText(value.number);
  ResultPlace place = PlaceResult(vars, target, reserved);
  vars.Set(place.slot, std::move(value));
  ReportResult(vars, target, place);
}

void StoreValue(VariableTable& vars, TextView targetText, ScriptValue value, bool reserved) {
  StoreValue(vars, CompileTarget(targetText), std::move(value), reserved);
}

}  // namespace quorel
