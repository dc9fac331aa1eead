#include "core/check_variables.h"

#include "core/arity.h"

namespace quorel {

namespace {

// A variable's name runs to the first operator, comparison sign, index bracket,
// quote or brace; blanks are gone before it is looked at, as the evaluator has them.
bool EndsName(char16_t c) { return TextView(u"+-*/%^&|~=<>![]\"{}").find(c) != TextView::npos; }

// The plain variables an expression (or condition) reads; quoted text is passed over,
// and an element's index is read while the element itself is not a plain variable.
void AddReads(TextView text, std::vector<Text>& reads) {
  Text s = StripSpaces(text);
  bool quoted = false;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == u'"') quoted = !quoted;
    if (quoted || s[i] != u'$') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < s.size() && !EndsName(s[end])) ++end;
    Text name = LowerCase(TextView(s).substr(i, end - i));
    bool element = end < s.size() && s[end] == u'[';
    if (!element && name.size() > 1 && name.compare(0, 2, u"$@") != 0) reads.push_back(std::move(name));
    i = end;
  }
}

// The variable a result argument names: its text up to an index bracket.
void AddStore(TextView text, VariableUses& uses) {
  Text s = LowerCase(StripSpaces(text));
  size_t open = s.find(u'[');
  if (open != Text::npos) {
    AddReads(TextView(s).substr(open), uses.reads);
    s.resize(open);
  }
  if (!s.empty() && s[0] == u'$') uses.stores.push_back(std::move(s));
}

}  // namespace

void AddAssignmentUses(TextView statement, VariableUses& uses) {
  size_t eq = statement.find(u'=');
  AddStore(statement.substr(0, eq), uses);
  if (eq != TextView::npos) AddReads(statement.substr(eq + 1), uses.reads);
}

void AddCommandUses(TextView word, const std::vector<TextView>& args, VariableUses& uses) {
  if (word == u"/go" || word == u"/gosub") return;  // a label, not an expression
  unsigned results = ResultArguments(word);
  for (size_t k = 0; k < args.size(); ++k) {
    if (k < 32 && (results >> k & 1u)) AddStore(args[k], uses);
    else AddReads(args[k], uses.reads);
  }
}

}  // namespace quorel
