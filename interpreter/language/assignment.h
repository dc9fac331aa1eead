// Assignment statements ($x = expression) and the storing of command results.
#pragma once
#include <memory>

#include "language/expression.h"

namespace quorel {

// The target of an assignment: "$name" or "$name[index expression]...".
struct Target {
  bool malformed = false;       // a "[" without a "]" after it: fault 5
  bool reservedName = false;    // the name begins with "$@"
  Text name;                    // spaces removed, lower-cased (element: text before "[")
  bool element = false;
  Text key;                     // element: "$name["
  std::shared_ptr<Expr> index;  // element: the index expression, or
  Text longIndex;               // an index text too long to keep compiled
  Text rest;                    // element: the text from the "]" on
  mutable int32_t slot = 0;     // its slot once found; element: the array's entry
};

struct Assignment {
  bool hasEquals = false;
  Target target;
  std::shared_ptr<Expr> value;  // the value expression, or
  Text longValue;               // a value text too long to keep compiled
  bool direct = false;          // no reserved name, both sides compiled: the fast paths apply
  bool append = false;          // "$t=$t+X+...": X... appended to $t's text in place
  bool plainNumeric = false;    // a plain target and a value of several number operands
};

Target CompileTarget(TextView text);
std::shared_ptr<Assignment> CompileAssignment(TextView text);

// Runs a compiled assignment; `reserved` allows writing existing "$@" variables.
void ExecuteAssignment(VariableTable& vars, const Assignment& a, bool reserved);
// Compiles and runs an assignment text.
void ExecuteAssignment(VariableTable& vars, TextView text, bool reserved);

// Where a command's result goes: the slot of its target, found or created as a
// store finds or creates it and with a store's errors, before the value is put
// there; the element's index value is kept for the trace.
struct ResultPlace {
  int32_t slot = 0;
  ScriptValue index;
};
ResultPlace PlaceResult(VariableTable& vars, const Target& target, bool reserved);
// Tells the table's watcher, if any, what the place holds now.
void ReportResult(const VariableTable& vars, const Target& target, const ResultPlace& place);

// Stores a value that a command computed into the variable its argument names.
// The value arrives whole: a string unchanged, a number rounded to 15 digits.
void StoreValue(VariableTable& vars, const Target& target, ScriptValue value, bool reserved);
void StoreValue(VariableTable& vars, TextView targetText, ScriptValue value, bool reserved);

}  // namespace quorel
